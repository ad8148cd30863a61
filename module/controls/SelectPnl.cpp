/*
 * Offers a selection either as a range (two masked edits with lookup buttons) or as a list (a list
 * view with lookup, delete and clear buttons), or lets a check box choose between the two.
 * TVelListView keeps its items mirrored from a TSelectRows model: each model change reaches
 * RowsChanged, and EnsureSync rebuilds the model when the items were edited directly. TSelectPanel
 * creates every inner control in its constructor, routes their events to its own handlers, and
 * raises them as panel events only while Live. Layout places panels and controls for the current
 * style, with layoutLock_ stopping re-entry. ValueText and SetValueText carry the style together
 * with the range texts or the list text.
 */
#include "module/controls/SelectPnl.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowSystem.h"

using namespace ui;

// ---- Inner controls ----------------------------------------------------------------------------

const rtl::ClassInfo& TVelMaskEdit::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TVelMaskEdit>("TVelMaskEdit", &TMaskEdit::StaticClassInfo()).Build();
    return info;
}

// suppressChange_ silences the change event; SetEditMask sets it while it swaps edBegin's text
// temporarily.
void TVelMaskEdit::Change() {
    if (!suppressChange_) TMaskEdit::Change();
}

const rtl::ClassInfo& TVelCheckBox::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TVelCheckBox>("TVelCheckBox", &TBitCheckBox::StaticClassInfo()).Build();
    return info;
}

const rtl::ClassInfo& TVelListView::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TVelListView>("TVelListView", &TListView::StaticClassInfo())
                                      .Bool("ColumnsAutoSize", &TVelListView::ColumnsAutoSize, &TVelListView::SetColumnsAutoSize, true)
                                      .Build();
    return info;
}

TVelListView::TVelListView(rtl::TComponent* owner) : TListView(owner) {
    // Each change to rows_ is mirrored into Items by RowsChanged. The destructor clears this
    // observer, so the model cannot call back into the view while the view is being torn down.
    rows_.Observer = [this](TSelectRows::TChange change, int index) { RowsChanged(change, index); };
}

TVelListView::~TVelListView() { rows_.Observer = nullptr; }

void TVelListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == TMouseButton::mbLeft) {
        // A left click first takes the focus. When the focus cannot be taken, the click is
        // dropped, so an unfocused list never changes its selection.
        if (CanFocus() && !Focused()) SetFocus();
        if (!Focused()) return;
    }
    TListView::MouseDown(button, shift, x, y);
}

void TVelListView::FillItem(TListItem* item, int row) {
    const auto& cells = rows_.Cells(row);
    // The first cell becomes the caption and the rest become sub-items. AddRow refuses a row with
    // no cells.
    item->SetCaption(cells[0]);
    rtl::TStrings* sub = item->SubItems();
    sub->BeginUpdate();
    for (size_t k = 1; k < cells.size(); ++k) sub->Add(cells[k]);
    sub->EndUpdate();
}

void TVelListView::PadItems() {
    // Each item is padded with blank sub-items up to CellCount − 1. For example, with CellCount 4,
    // an item with 1 sub-item gains 2 blanks.
    const int subCells = rows_.CellCount() - 1;
    for (int i = 0; i < Items()->Count(); ++i) {
        rtl::TStrings* sub = Items()->Item(i)->SubItems();
        if (sub->Count() >= subCells) continue;
        sub->BeginUpdate();
        while (sub->Count() < subCells) sub->Add("");
        sub->EndUpdate();
    }
}

void TVelListView::Rebuild() {
    Items()->BeginUpdate();
    Items()->Clear();
    for (int i = 0; i < rows_.Count(); ++i) {
        TListItem* item = Items()->Add();
        // The tag ties each row to its item; Reorder ranks the items through these tags.
        rows_.SetTag(i, item);
        FillItem(item, i);
    }
    Items()->EndUpdate();
}

void TVelListView::Reorder() {
    // The items take the places their rows took: the list's own sort, ranked by the rows.
    std::unordered_map<const TListItem*, int> rank;
    rank.reserve(static_cast<size_t>(rows_.Count()));
    // Maps each item to the new index of its row. An item no row points to ranks −1 and sorts
    // first. For example, rows now ordered C, A, B give their items ranks 0, 1, 2.
    for (int i = 0; i < rows_.Count(); ++i) rank.emplace(static_cast<const TListItem*>(rows_.Tag(i)), i);
    const auto rankOf = [&rank](const TListItem* item) {
        auto it = rank.find(item);
        return it == rank.end() ? -1 : it->second;
    };
    // The compare handler is replaced only for the length of AlphaSort and is restored on both
    // paths. The lambda refers to rankOf by reference, so it is valid only during this call.
    const TLVCompareEvent saved = OnCompare;
    OnCompare = TLVCompareEvent::Lambda(
        [&rankOf](rtl::TObject*, TListItem* a, TListItem* b, int, int& result) { result = rankOf(a) - rankOf(b); }, this);
    try {
        AlphaSort();
    } catch (...) {
        OnCompare = saved;
        throw;
    }
    OnCompare = saved;
}

void TVelListView::RowsChanged(TSelectRows::TChange change, int index) {
    // muted_ is set while EnsureSync loads the model from the items, which already hold those
    // rows.
    if (muted_) return;
    switch (change) {
        case TSelectRows::TChange::Inserted: {
            // The item is inserted at the row's index and tagged before it is filled, so rows and
            // items keep the same order.
            TListItem* item = Items()->Insert(index);
            rows_.SetTag(index, item);
            FillItem(item, index);
            break;
        }
        case TSelectRows::TChange::Deleted: Items()->Delete(index); break;
        case TSelectRows::TChange::Padded: PadItems(); break;
        case TSelectRows::TChange::Reordered: Reorder(); break;
        case TSelectRows::TChange::Reset: Rebuild(); break;
    }
}

void TVelListView::EnsureSync() {
    // Only the counts are compared, so a direct edit that keeps the count leaves the model as it
    // was.
    if (Items()->Count() == rows_.Count()) return;
    // Someone changed the items directly: take the rows from them as they stand.
    std::vector<std::vector<std::string>> rows;
    rows.reserve(static_cast<size_t>(Items()->Count()));
    for (int i = 0; i < Items()->Count(); ++i) {
        const TListItem* item = Items()->Item(i);
        std::vector<std::string> cells{item->Caption()};
        for (int k = 0; k < item->SubItems()->Count(); ++k) cells.push_back((*item->SubItems())[k]);
        rows.push_back(std::move(cells));
    }
    // Muting stops the Reset from rebuilding the items that the rows were just read from. The tags
    // are then relinked by index.
    muted_ = true;
    rows_.Assign(std::move(rows));
    muted_ = false;
    for (int i = 0; i < rows_.Count(); ++i) rows_.SetTag(i, Items()->Item(i));
}

void TVelListView::AddColumnsFor(size_t cells) {
    // Adds columns until there is one per cell; each is captioned by the new count. For example, 0
    // columns and 3 cells give Data1, Data2, Data3.
    while (static_cast<int>(cells) > Columns()->Count()) {
        TListColumn* column = Columns()->Add();
        column->SetCaption("Data" + rtl::IntToStr(Columns()->Count()));
    }
}

bool TVelListView::AddRow(const std::vector<std::string>& cells) {
    if (cells.empty()) return false;
    // Any std::exception on the way becomes a false return.
    try {
        EnsureSync();
        AddColumnsFor(cells.size());
        rows_.Add(cells);
        if (columnsAutoSize_) AutoSizeColumns();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TVelListView::ClearRows() { rows_.Clear(); }

void TVelListView::DeleteSelectedRows() {
    EnsureSync();
    int i = 0;
    while (i < Items()->Count()) {
        if (Items()->Item(i)->Selected()) {
            // Deleting row i also deletes item i through the observer, so the next item moves into
            // place i. For example, with a and c selected in [a, b, c]: a goes, b is kept at index
            // 0, and c goes from index 1, leaving [b].
            rows_.Delete(i);
        } else {
            ++i;
        }
    }
}

void TVelListView::AutoSizeColumns() {
    // The width of "W" times the longest text in characters. For example, a "W" of 9 pixels and a
    // longest text of 12 give a width of 108.
    const int letter = TextWidth(*Font(), "W");
    for (int k = 0; k < Columns()->Count(); ++k) {
        TListColumn* column = Columns()->Items(k);
        const int longest = std::max(TSelectRows::TextLength(column->Caption()), rows_.MaxCellLength(k));
        column->SetWidth(letter * longest);
    }
}

std::string TVelListView::ListText() {
    EnsureSync();
    return rows_.ListText();
}

bool TVelListView::LoadListText(std::string_view text) {
    try {
        EnsureSync();
        rows_.Clear();
        // Empty text leaves the list empty and counts as success.
        if (text.empty()) return true;
        auto rows = TSelectRows::SplitListText(text);
        size_t most = 0;
        // The columns are added for the widest row before any row is added.
        for (const auto& r : rows) most = std::max(most, r.size());
        AddColumnsFor(most);
        const bool ok = rows_.AddRows(std::move(rows));
        if (columnsAutoSize_) AutoSizeColumns();
        return ok;
    } catch (const std::exception&) {
        return false;
    }
}

void TVelListView::SetCheckDuplicate(TCheckDuplicate v) {
    EnsureSync();
    rows_.SetCheckDuplicate(v);
}

void TVelListView::RemoveDuplicateRows() {
    EnsureSync();
    rows_.RemoveDuplicates();
}

void TVelListView::SetRowsSorted(bool v) {
    EnsureSync();
    rows_.SetSorted(v);
}

// Only records the order; SortRows applies it.
void TVelListView::SetSortOrder(int column, bool ascending) { rows_.SetSortOrder(column, ascending); }

void TVelListView::SortRows() {
    EnsureSync();
    rows_.Sort();
}

// ---- The panel ---------------------------------------------------------------------------------

namespace {

// The entry a layout reads; a list of one entry serves both layouts.
std::string WordOf(const rtl::TStrings& words, int index) {
    // For example, {"a","b"} at index 1 gives "b", {"a"} at index 1 gives "a", and an empty list
    // gives "".
    if (index < words.Count()) return words[index];
    return words.Count() > 0 ? words[0] : std::string();
}

// A label sized to its text, as its auto-size does (which waits while the form loads).
void FitLabel(TLabel* label, const std::string& text, int left, int top) {
    label->SetCaption(text);
    // The label is measured directly, so it has its size even while the form is loading.
    label->SetBounds(left, top, TextWidth(*label->Font(), label->DisplayText()), TextHeight(*label->Font()));
}

// Walks the whole control tree, descending into every window control.
void SetTreeEnabled(TWinControl* parent, bool v) {
    for (TControl* c : parent->ControlList()) {
        c->SetEnabled(v);
        if (auto* w = dynamic_cast<TWinControl*>(c)) SetTreeEnabled(w, v);
    }
}

int Right(const TControl* c) { return c->Left() + c->Width(); }

}  // namespace

const rtl::ClassInfo& TSelectPanel::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TSelectPanel>("TSelectPanel", &TCustomGroupBox::StaticClassInfo())
            .Bool("AutoChangeDateSite", &TSelectPanel::AutoChangeDateSite, &TSelectPanel::SetAutoChangeDateSite, true)
            .Object<rtl::TStrings>("BeginWords", &TSelectPanel::BeginWords, &TSelectPanel::SetBeginWords)
            .Bool("ColumnsAutoSize", &TSelectPanel::ColumnsAutoSize, &TSelectPanel::SetColumnsAutoSize, true)
            .Bool("CanOpenWin", &TSelectPanel::CanOpenWin, &TSelectPanel::SetCanOpenWin, true)
            .Enum("CheckDuplicate", CheckDuplicateEnum(), &TSelectPanel::CheckDuplicate, &TSelectPanel::SetCheckDuplicate, cd_None)
            .Object<rtl::TStrings>("ChildHints", &TSelectPanel::ChildHints, &TSelectPanel::SetChildHints)
            .Object<rtl::TStrings>("ColumnCaptions", &TSelectPanel::ColumnCaptions, &TSelectPanel::SetColumnCaptions)
            .Object<TListColumns>("Columns", &TSelectPanel::Columns, &TSelectPanel::SetColumns)
            .Enum("DateType", DateTypeEnum(), &TSelectPanel::DateType, &TSelectPanel::SetDateType, dt_NoneCare)
            .Str("DateSign", &TSelectPanel::DateSign, &TSelectPanel::SetDateSign)
            .Str("Discard", &TSelectPanel::Discard, &TSelectPanel::SetDiscard)
            .Str("EditMask", &TSelectPanel::EditMask, &TSelectPanel::SetEditMask)
            .Object<rtl::TStrings>("FinalWords", &TSelectPanel::FinalWords, &TSelectPanel::SetFinalWords)
            .Int("GlyphIndex", &TSelectPanel::GlyphIndex, &TSelectPanel::SetGlyphIndex, 8)
            .Str("HintWord", &TSelectPanel::HintWord, &TSelectPanel::SetHintWord)
            .Bool("HideSelection", &TSelectPanel::HideSelection, &TSelectPanel::SetHideSelection, false)
            .Object<TListItems>("Items", &TSelectPanel::Items, &TSelectPanel::SetItems)
            .Int("OtherHeight", &TSelectPanel::OtherHeight, &TSelectPanel::SetOtherHeight, 105)
            .Int("OtherWidth", &TSelectPanel::OtherWidth, &TSelectPanel::SetOtherWidth, 200)
            .Bool("ShowColumnHeader", &TSelectPanel::ShowColumnHeader, &TSelectPanel::SetShowColumnHeader, false)
            .Bool("SortListBox", &TSelectPanel::SortListBox, &TSelectPanel::SetSortListBox, false)
            .Enum("Style", SelectStyleEnum(), &TSelectPanel::Style, &TSelectPanel::SetStyle, sp_Range)
            .Bool("UseDiscard", &TSelectPanel::UseDiscard, &TSelectPanel::SetUseDiscard, false)
            .Bool("UserChoice", &TSelectPanel::UserChoice, &TSelectPanel::SetUserChoice, true)
            .Bool("UseVertical", &TSelectPanel::UseVertical, &TSelectPanel::SetUseVertical, false)
            .Enum("ValueType", ValueTypeEnum(), &TSelectPanel::ValueType, &TSelectPanel::SetValueType, vt_String)
            .Event("OnOpenWinClick", &TSelectPanel::OnOpenWinClick)
            .Event("OnClearClick", &TSelectPanel::OnClearClick)
            .Event("OnDeleteClick", &TSelectPanel::OnDeleteClick)
            .Event("OnTypeClick", &TSelectPanel::OnTypeClick)
            .Event("OnStyleChanging", &TSelectPanel::OnStyleChanging)
            .Event("OnStyleChange", &TSelectPanel::OnStyleChange)
            .Event("OnItemSelect", &TSelectPanel::OnItemSelect)
            .Event("OnItemChange", &TSelectPanel::OnItemChange)
            .Event("OnItemChanging", &TSelectPanel::OnItemChanging)
            .Build();
    return info;
}

TSelectPanel::TSelectPanel(rtl::TComponent* owner)
    : TCustomGroupBox(owner),
      beginWords_(std::make_unique<rtl::TStrings>()),
      finalWords_(std::make_unique<rtl::TStrings>()),
      childHints_(std::make_unique<rtl::TStrings>()),
      columnCaptions_(std::make_unique<rtl::TStrings>()) {
    // The default size is 353×45.
    SetBoundsDirect(0, 0, 353, 45);
    // Each words list holds two entries: index 0 is read by the horizontal layout and index 1 by
    // the vertical one.
    beginWords_->Add("起");
    beginWords_->Add("起");
    finalWords_->Add("止");
    finalWords_->Add("止");
    // The hints follow the order of the targets in ApplyHints, starting with TypeCheck.
    for (const char* hint : {"用户自定输入方式", "区间选择-起始信息", "区间选择-起始信息开窗", "区间选择-截止信息",
                             "区间选择-截止信息开窗", "多选-己选择的信息", "多选-信息开窗", "多选-删除一笔信息",
                             "多选-删除己选信息"}) {
        childHints_->Add(hint);
    }

    // The panel owns every inner control, so Notification hears of each one's removal. Some
    // controls are parented to an inner panel instead.
    const auto named = [](auto* control, const char* name, TWinControl* parent) {
        control->SetName(name);
        control->SetParent(parent);
        return control;
    };
    const auto plainPanel = [](TPanel* p) {
        p->SetBevelOuter(TBevelCut::bvNone);
        p->SetBevelInner(TBevelCut::bvNone);
        p->SetBorderStyle(TBorderStyle::bsNone);
        p->SetCaption(" ");
    };
    const auto flatButton = [](TGSpeedButton* b, int glyph, int images) {
        b->SetFlat(true);
        b->SetBounds(0, 0, 23, 23);
        b->SetGlyphIndex(glyph);
        b->SetNumGlyphs(images);
    };

    TypeCheck = named(new TVelCheckBox(this), "TypeCheck", this);
    TypeCheck->SetCaption(hintWord_);
    TypeCheck->SetChecked(true);
    TypeCheck->SetVisible(false);

    RangePanel = named(new TPanel(this), "RangePanel", this);
    plainPanel(RangePanel);
    BeginLabel = named(new TLabel(this), "BeginLabel", RangePanel);
    edBegin = named(new TVelMaskEdit(this), "edBegin", RangePanel);
    edBegin->SetHeight(24);
    // No F2Control is bound, so AlignToControl does nothing here. The layout places the button,
    // and LookupClick handles its click.
    BeginButton = named(new TF2Button(this), "BeginButton", RangePanel);
    flatButton(BeginButton, glyphIndex_, 1);
    BeginButton->SetAutoAlign(true);
    FinalLabel = named(new TLabel(this), "FinalLabel", RangePanel);
    edFinal = named(new TVelMaskEdit(this), "edFinal", RangePanel);
    edFinal->SetHeight(edBegin->Height());
    FinalButton = named(new TF2Button(this), "FinalButton", RangePanel);
    flatButton(FinalButton, glyphIndex_, 1);
    FinalButton->SetAutoAlign(true);

    ListPanel = named(new TPanel(this), "ListPanel", this);
    plainPanel(ListPanel);
    ListBox = named(new TVelListView(this), "ListBox", ListPanel);
    ListBox->SetViewStyle(TViewStyle::vsReport);
    ListBox->SetMultiSelect(true);
    ListBox->SetRowSelect(true);
    ListBox->SetReadOnly(true);
    ListBox->SetSortType(TSortType::stNone);
    ListBox->SetShowColumnHeaders(false);
    ListBox->SetHideSelection(false);
    ListBox->SetCursor(crHandPoint);
    ListButton = named(new TF2Button(this), "ListButton", ListPanel);
    flatButton(ListButton, glyphIndex_, 1);
    ListButton->SetAutoAlign(false);
    DeleteButton = named(new TGSpeedButton(this), "DeleteButton", ListPanel);
    flatButton(DeleteButton, 47, 1);
    ClearButton = named(new TGSpeedButton(this), "ClearButton", ListPanel);
    flatButton(ClearButton, 4, 2);

    // The panel handles its buttons itself and speaks for its inner controls.
    TypeCheck->OnClick = rtl::TNotifyEvent(this, &TSelectPanel::TypeCheckClick);
    // All three lookup buttons share LookupClick, which tells them apart by sender.
    for (TControl* b : std::initializer_list<TControl*>{BeginButton, FinalButton, ListButton}) {
        b->OnClick = rtl::TNotifyEvent(this, &TSelectPanel::LookupClick);
    }
    DeleteButton->OnClick = rtl::TNotifyEvent(this, &TSelectPanel::DeleteClick);
    ClearButton->OnClick = rtl::TNotifyEvent(this, &TSelectPanel::ClearClick);
    for (TControl* c : std::initializer_list<TControl*>{RangePanel, ListPanel, BeginLabel, FinalLabel, edBegin, edFinal, ListBox}) {
        c->OnClick = rtl::TNotifyEvent(this, &TSelectPanel::InnerClick);
    }
    for (TControl* c :
         std::initializer_list<TControl*>{TypeCheck, RangePanel, ListPanel, BeginLabel, FinalLabel, edBegin, edFinal, ListBox}) {
        c->OnDblClick = rtl::TNotifyEvent(this, &TSelectPanel::InnerDblClick);
    }
    for (TControl* c : std::initializer_list<TControl*>{TypeCheck, RangePanel, ListPanel, BeginLabel, FinalLabel, edBegin, edFinal,
                                                        ListBox, BeginButton, FinalButton, ListButton, DeleteButton, ClearButton}) {
        c->OnMouseDown = TMouseEvent(this, &TSelectPanel::InnerMouseDown);
        c->OnMouseUp = TMouseEvent(this, &TSelectPanel::InnerMouseUp);
    }
    for (TWinControl* w : std::initializer_list<TWinControl*>{TypeCheck, edBegin, edFinal, ListBox}) {
        w->OnKeyDown = TKeyEvent(this, &TSelectPanel::InnerKeyDown);
        w->OnKeyUp = TKeyEvent(this, &TSelectPanel::InnerKeyUp);
        w->OnKeyPress = TKeyPressEvent(this, &TSelectPanel::InnerKeyPress);
    }
    ListBox->OnSelectItem = TLVSelectItemEvent(this, &TSelectPanel::ListSelectItem);
    ListBox->OnChange = TLVChangeEvent(this, &TSelectPanel::ListChange);
    ListBox->OnChanging = TLVChangingEvent(this, &TSelectPanel::ListChanging);
    ListBox->OnColumnClick = TLVColumnClickEvent(this, &TSelectPanel::ColumnClick);

    beginWords_->OnChange = rtl::TNotifyEvent(this, &TSelectPanel::WordsChanged);
    finalWords_->OnChange = rtl::TNotifyEvent(this, &TSelectPanel::WordsChanged);
    childHints_->OnChange = rtl::TNotifyEvent(this, &TSelectPanel::HintsChanged);
    columnCaptions_->OnChange = rtl::TNotifyEvent(this, &TSelectPanel::CaptionsChanged);

    // built_ is set only after every control exists. Before that, Layout, Live and TypeCheckClick
    // do nothing.
    ApplyHints();
    built_ = true;
    ShowFor(style_);
    Layout();
}

TSelectPanel::~TSelectPanel() = default;

void TSelectPanel::Destroy() {
    // built_ is cleared first, so layouts and events triggered while the children are destroyed
    // are skipped.
    built_ = false;
    TCustomGroupBox::Destroy();
}

void TSelectPanel::Loaded() {
    TCustomGroupBox::Loaded();
    Layout();
}

void TSelectPanel::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TCustomGroupBox::Notification(component, operation);
    if (operation != rtl::TOperation::opRemove || !component) return;
    // Nulls whichever inner-control field held the removed component. Complete and the null checks
    // elsewhere then see it as gone.
    const auto forget = [component](auto*& p) {
        if (p && static_cast<rtl::TComponent*>(p) == component) p = nullptr;
    };
    forget(TypeCheck);
    forget(RangePanel);
    forget(BeginLabel);
    forget(edBegin);
    forget(BeginButton);
    forget(FinalLabel);
    forget(edFinal);
    forget(FinalButton);
    forget(ListPanel);
    forget(ListBox);
    forget(ListButton);
    forget(DeleteButton);
    forget(ClearButton);
}

bool TSelectPanel::Live() const {
    // Panel events are raised only when this holds: after construction, and not while destroying,
    // loading or designing.
    return built_ && !IsDestroying() && !IsLoading() && (ComponentState() & rtl::csDesigning) == 0;
}

bool TSelectPanel::Complete() const {
    return TypeCheck && RangePanel && BeginLabel && edBegin && BeginButton && FinalLabel && edFinal && FinalButton &&
           ListPanel && ListBox && ListButton && DeleteButton && ClearButton;
}

// ---- Properties ----------------------------------------------------------------------------------

void TSelectPanel::SetBeginWords(rtl::TStrings* v) { AssignWords(*beginWords_, v); }

void TSelectPanel::SetFinalWords(rtl::TStrings* v) { AssignWords(*finalWords_, v); }

// A words list keeps its first two entries; the layout follows once.
void TSelectPanel::AssignWords(rtl::TStrings& words, const rtl::TStrings* v) {
    std::vector<std::string> entries;
    // At most the first two entries are kept; a null list leaves the words empty.
    for (int i = 0; v && i < v->Count() && i < 2; ++i) entries.push_back((*v)[i]);
    // settingWords_ keeps WordsChanged from laying out during the Clear and Add steps; Layout runs
    // once at the end.
    settingWords_ = true;
    words.BeginUpdate();
    words.Clear();
    for (const auto& e : entries) words.Add(e);
    words.EndUpdate();
    settingWords_ = false;
    Layout();
}

void TSelectPanel::WordsChanged(rtl::TObject* sender) {
    if (settingWords_) return;
    const auto* words = dynamic_cast<const rtl::TStrings*>(sender);
    // A direct edit lays out only once the list has both entries.
    if (words && words->Count() >= 2) Layout();
}

void TSelectPanel::SetChildHints(rtl::TStrings* v) {
    // Assigning the list to itself is skipped, but the hints are still applied.
    if (v != childHints_.get()) childHints_->Assign(v);
    ApplyHints();
}

void TSelectPanel::HintsChanged(rtl::TObject*) { ApplyHints(); }

void TSelectPanel::ApplyHints() {
    TControl* const targets[] = {TypeCheck, edBegin, BeginButton, edFinal, FinalButton, ListBox, ListButton, DeleteButton, ClearButton};
    // Hints beyond the nine targets are ignored. With fewer hints, the remaining controls keep the
    // hints they had.
    const int count = std::min(childHints_->Count(), static_cast<int>(std::size(targets)));
    for (int i = 0; i < count; ++i) {
        if (targets[i]) targets[i]->SetHint((*childHints_)[i]);
    }
}

bool TSelectPanel::ColumnsAutoSize() const { return ListBox ? ListBox->ColumnsAutoSize() : true; }

void TSelectPanel::SetColumnsAutoSize(bool v) {
    if (ListBox) ListBox->SetColumnsAutoSize(v);
}

rtl::TStrings* TSelectPanel::ColumnCaptions() const {
    // The getter refills the list from the real columns. readingCaptions_ keeps CaptionsChanged
    // from applying them straight back.
    readingCaptions_ = true;
    columnCaptions_->BeginUpdate();
    columnCaptions_->Clear();
    if (ListBox) {
        for (int i = 0; i < ListBox->Columns()->Count(); ++i) columnCaptions_->Add(ListBox->Column(i)->Caption());
    }
    columnCaptions_->EndUpdate();
    readingCaptions_ = false;
    return columnCaptions_.get();
}

void TSelectPanel::SetColumnCaptions(rtl::TStrings* v) {
    if (v != columnCaptions_.get()) {
        readingCaptions_ = true;
        columnCaptions_->Assign(v);
        readingCaptions_ = false;
    }
    ApplyColumnCaptions();
}

void TSelectPanel::CaptionsChanged(rtl::TObject*) {
    if (!readingCaptions_) ApplyColumnCaptions();
}

void TSelectPanel::ApplyColumnCaptions() {
    if (!ListBox) return;
    TListColumns* columns = ListBox->Columns();
    columns->BeginUpdate();
    columns->Clear();
    // The columns are recreated from the captions, each one ColumnHeaderWidth wide.
    for (int i = 0; i < columnCaptions_->Count(); ++i) {
        TListColumn* column = columns->Add();
        column->SetCaption((*columnCaptions_)[i]);
        column->SetWidth(ColumnHeaderWidth);
    }
    columns->EndUpdate();
}

TListColumns* TSelectPanel::Columns() const { return ListBox ? ListBox->Columns() : nullptr; }

TListItems* TSelectPanel::Items() const { return ListBox ? ListBox->Items() : nullptr; }

bool TSelectPanel::HideSelection() const { return ListBox ? ListBox->HideSelection() : false; }

void TSelectPanel::SetHideSelection(bool v) {
    if (ListBox) ListBox->SetHideSelection(v);
}

bool TSelectPanel::ShowColumnHeader() const { return ListBox ? ListBox->ShowColumnHeaders() : false; }

void TSelectPanel::SetShowColumnHeader(bool v) {
    if (ListBox) ListBox->SetShowColumnHeaders(v);
}

void TSelectPanel::SetCanOpenWin(bool v) {
    if (v == canOpenWin_) return;
    canOpenWin_ = v;
    // Layout follows, so the edits take up the room the hidden buttons leave.
    for (TControl* b : std::initializer_list<TControl*>{BeginButton, FinalButton, ListButton}) {
        if (b) b->SetVisible(v);
    }
    Layout();
}

void TSelectPanel::SetCheckDuplicate(TCheckDuplicate v) {
    checkDuplicate_ = v;
    if (!ListBox) return;
    ListBox->SetCheckDuplicate(v);
    if (v == cd_None) return;
    // Duplicates are found among neighbours only: the list must be sorted.
    SetSortListBox(true);
    if (!IsRangeActive()) ListBox->RemoveDuplicateRows();
}

void TSelectPanel::SetSortListBox(bool v) {
    sortListBox_ = v;
    if (ListBox) ListBox->SetRowsSorted(v);
}

void TSelectPanel::SetEditMask(const std::string& v) {
    editMask_ = v;
    if (!edBegin || !edFinal) return;
    // Change events are silenced on edBegin only. Its text is cleared so that blankText_ reads the
    // new mask's empty text, and then the kept text is put back.
    edBegin->SetSuppressChange(true);
    try {
        const std::string kept = edBegin->Text();
        edBegin->SetText("");
        edBegin->SetEditMask(v);
        edFinal->SetEditMask(v);
        blankText_ = edBegin->Text();
        edBegin->SetText(kept);
    } catch (...) {
        edBegin->SetSuppressChange(false);
        throw;
    }
    edBegin->SetSuppressChange(false);
}

void TSelectPanel::SetGlyphIndex(int v) {
    if (v == glyphIndex_ || !BeginButton || !FinalButton || !ListButton) return;
    try {
        BeginButton->SetGlyphIndex(v);
        // The index BeginButton ends up holding is copied to the other two. glyphIndex_ changes
        // only when all three calls return. On an exception all three are reset to 0, and
        // glyphIndex_ keeps its old value.
        const int held = BeginButton->GlyphIndex();
        FinalButton->SetGlyphIndex(held);
        ListButton->SetGlyphIndex(held);
        glyphIndex_ = v;
    } catch (const std::exception&) {
        for (TGSpeedButton* b : {static_cast<TGSpeedButton*>(BeginButton), static_cast<TGSpeedButton*>(FinalButton),
                                 static_cast<TGSpeedButton*>(ListButton)}) {
            try {
                b->SetGlyphIndex(0);
            } catch (const std::exception&) {
            }
        }
    }
}

void TSelectPanel::SetHintWord(const std::string& v) {
    hintWord_ = v;
    if (TypeCheck) TypeCheck->SetCaption(v);
    Layout();
}

bool TSelectPanel::IsRangeActive() const {
    // The range is active in sp_Range, or in sp_UserChoice while the check box is checked.
    return style_ == sp_Range || (style_ == sp_UserChoice && TypeCheck && TypeCheck->Checked());
}

void TSelectPanel::ShowFor(TSelectStyle style) {
    if (!Complete()) return;
    TypeCheck->SetVisible(style == sp_UserChoice);
    const bool range = style == sp_Range || (style == sp_UserChoice && TypeCheck->Checked());
    RangePanel->SetVisible(range);
    ListPanel->SetVisible(!range);
}

void TSelectPanel::SwapSize() {
    // Trades the current size for the stored one. For example, 353×45 with 200×105 stored becomes
    // 200×105 with 353×45 stored. layoutLock_ keeps AlignControls from laying out in the middle of
    // the swap.
    const int w = Width(), h = Height();
    ++layoutLock_;
    try {
        SetBounds(Left(), Top(), otherWidth_, otherHeight_);
    } catch (...) {
        --layoutLock_;
        throw;
    }
    --layoutLock_;
    otherWidth_ = w;
    otherHeight_ = h;
}

void TSelectPanel::SetStyle(TSelectStyle v) {
    // Before all inner controls exist, only the style is stored.
    if (!Complete()) {
        style_ = v;
        return;
    }
    bool accept = true;
    // A handler can veto the change by clearing accept. style_ still holds the old style in both
    // handlers, so they receive the old and new styles.
    if (Live()) OnStyleChanging(this, style_, v, accept);
    if (!accept) return;
    ShowFor(v);
    // The size is swapped only when moving into or out of sp_Range with the horizontal layout. For
    // example, Range to Discrete swaps; Discrete to UserChoice does not.
    if (v != style_ && (v == sp_Range || style_ == sp_Range) && !useVertical_ && !IsLoading()) SwapSize();
    // The new style is passed explicitly, because style_ is set only at the end.
    LayoutFor(v);
    if (Live()) OnStyleChange(this, style_, v);
    style_ = v;
}

void TSelectPanel::SetUserChoice(bool v) {
    if (style_ != sp_UserChoice || !TypeCheck) return;
    // settingChoice_ keeps TypeCheckClick from also calling ChoiceChanged, which then runs exactly
    // once.
    settingChoice_ = true;
    try {
        TypeCheck->SetChecked(v);
    } catch (...) {
        settingChoice_ = false;
        throw;
    }
    settingChoice_ = false;
    ChoiceChanged();
}

void TSelectPanel::TypeCheckClick(rtl::TObject*) {
    if (settingChoice_ || !built_ || style_ != sp_UserChoice) return;
    ChoiceChanged();
}

void TSelectPanel::ChoiceChanged() {
    userChoice_ = TypeCheck->Checked();
    // Skipped while a layout is in progress, since LayoutFor places the user-choice controls
    // itself.
    if (Complete() && layoutLock_ == 0) PlaceUserChoice();
    ShowFor(style_);
    if (Live()) OnTypeClick(this);
}

void TSelectPanel::SetUseVertical(bool v) {
    // Only takes effect in sp_Range.
    if (style_ != sp_Range || v == useVertical_) return;
    useVertical_ = v;
    // The vertical arrangement uses the stored other size.
    if (!IsLoading()) SwapSize();
    Layout();
}

// ---- Layout --------------------------------------------------------------------------------------

void TSelectPanel::AlignControls(TControl* moved) {
    // Any realignment of a child re-runs Layout; layoutLock_ stops the SetBounds calls inside it
    // from recursing.
    TCustomGroupBox::AlignControls(moved);
    Layout();
}

void TSelectPanel::FontChanged() {
    SyncInnerFonts();
    TCustomGroupBox::FontChanged();
}

void TSelectPanel::SyncInnerFonts() {
    // The inner controls take the new font only after this notification; the layout measures
    // their texts, so they take it first.
    for (TControl* c : ControlList()) {
        if (!c->ParentFont()) continue;
        // Turning ParentFont off and on again makes the control take the panel's font now.
        c->SetParentFont(false);
        c->SetParentFont(true);
    }
}

void TSelectPanel::Layout() { LayoutFor(style_); }

void TSelectPanel::LayoutFor(TSelectStyle style) {
    if (!built_ || layoutLock_ > 0 || !Complete()) return;
    ++layoutLock_;
    try {
        const TFont& font = *TypeCheck->Font();
        // The check box is sized to its caption, plus 24 pixels for the box and 2 pixels of
        // height.
        TypeCheck->SetBounds(TypeCheck->Left(), TypeCheck->Top(), TextWidth(font, TypeCheck->Caption()) + 24, TextHeight(font) + 2);
        switch (style) {
            case sp_Range:
                TypeCheck->Hide();
                PlacePanels(RangePanel, ListPanel);
                if (useVertical_) {
                    LayoutVertical();
                } else {
                    LayoutHorizontal();
                }
                break;
            case sp_Discrete:
                TypeCheck->Hide();
                PlacePanels(ListPanel, RangePanel);
                LayoutList();
                break;
            case sp_UserChoice:
                TypeCheck->Show();
                PlaceUserChoice();
                LayoutVertical();
                LayoutList();
                break;
        }
    } catch (...) {
        --layoutLock_;
        throw;
    }
    --layoutLock_;
}

void TSelectPanel::PlacePanels(TControl* front, TControl* back) {
    front->BringToFront();
    TypeCheck->SendToBack();
    back->SendToBack();
    const int top = TextHeight(*Font()) + 3, left = 2;
    const int bevel = RangePanel->BevelWidth();
    // Fits the panels below the group box caption. For example, Width 353, Height 45, bevel 1 and
    // text height 13 give top 16 and a 348×26 panel.
    const int width = std::max(0, Width() - left - bevel - 2), height = std::max(0, Height() - top - bevel - 2);
    front->SetBounds(left, top, width, height);
    back->SetBounds(left, top, width, height);
}

void TSelectPanel::PlaceUserChoice() {
    TypeCheck->BringToFront();
    // The check box sits at left 16 on the caption line; the panels start below it.
    TypeCheck->SetBounds(16, TextHeight(*Font()) + 1, TypeCheck->Width(), TypeCheck->Height());
    // The checked box shows the range panel, the unchecked one the list panel; both get the same
    // bounds.
    TControl* chosen = userChoice_ ? static_cast<TControl*>(RangePanel) : ListPanel;
    TControl* other = userChoice_ ? static_cast<TControl*>(ListPanel) : RangePanel;
    chosen->BringToFront();
    const int top = TypeCheck->Top() + TextHeight(*TypeCheck->Font()) + 2, left = 2;
    const int width = std::max(0, Width() - left - 2), height = std::max(0, Height() - top - 2);
    chosen->SetBounds(left, top, width, height);
    other->SendToBack();
    other->SetBounds(left, top, width, height);
}

void TSelectPanel::LayoutHorizontal() {
    const int pw = RangePanel->ClientWidth(), ph = RangePanel->ClientHeight();
    // Centres the edits vertically in the range panel.
    const int top = (ph - edBegin->Height()) / 2;
    FitLabel(BeginLabel, WordOf(*beginWords_, 0), 2, top);
    // FinalLabel is only sized here; its left is set further down, once edBegin is placed.
    FitLabel(FinalLabel, WordOf(*finalWords_, 0), FinalLabel->Left(), top);
    const int fixed = pw - BeginLabel->Left() - BeginLabel->Width() - FinalLabel->Width();
    int finalLeft = 0;
    if (canOpenWin_) {
        // Both edits share the space left after the labels, buttons and 8 pixels of gaps. For
        // example, pw 348 with two 12-pixel labels gives fixed 322, and two 23-pixel buttons give
        // w = (322 − 46 − 8) / 2 = 134.
        const int w = (fixed - BeginButton->Width() - FinalButton->Width() - 8) / 2;
        edBegin->SetBounds(Right(BeginLabel) + 1, top, std::max(0, w), edBegin->Height());
        BeginButton->SetBounds(Right(edBegin) + 2, top, BeginButton->Width(), BeginButton->Height());
        finalLeft = Right(BeginButton) + 2;
    } else {
        const int w = (fixed - 4) / 2;
        edBegin->SetBounds(Right(BeginLabel) + 1, top, std::max(0, w), edBegin->Height());
        finalLeft = Right(edBegin) + 4;
    }
    FinalLabel->SetBounds(finalLeft, top, FinalLabel->Width(), FinalLabel->Height());
    edFinal->SetBounds(Right(FinalLabel) + 2, top, edBegin->Width(), edFinal->Height());
    FinalButton->SetBounds(Right(edFinal) + 2, top, FinalButton->Width(), FinalButton->Height());
}

void TSelectPanel::LayoutVertical() {
    const int pw = RangePanel->ClientWidth(), ph = RangePanel->ClientHeight();
    // The spare height is split in three: above, between and below the edits. For example, ph 60
    // and two 24-pixel edits give a gap of 4.
    const int gap = (ph - edBegin->Height() - edFinal->Height()) / 3;
    FitLabel(BeginLabel, WordOf(*beginWords_, 1), 2, gap);
    const int fixed = pw - BeginLabel->Left() - BeginLabel->Width();
    const int w = canOpenWin_ ? fixed - BeginButton->Width() - 4 : fixed - 2;
    edBegin->SetBounds(Right(BeginLabel) + 2, gap, std::max(0, w), edBegin->Height());
    if (canOpenWin_) BeginButton->SetBounds(Right(edBegin) + 1, gap, BeginButton->Width(), BeginButton->Height());
    // Continuing the example: finalTop = 4 + 4 + 24 = 32.
    const int finalTop = gap + BeginLabel->Top() + edBegin->Height();
    FitLabel(FinalLabel, WordOf(*finalWords_, 1), BeginLabel->Left(), finalTop);
    edFinal->SetBounds(edBegin->Left(), finalTop, edBegin->Width(), edFinal->Height());
    FinalButton->SetBounds(BeginButton->Left(), finalTop, FinalButton->Width(), FinalButton->Height());
}

void TSelectPanel::LayoutList() {
    const int lw = ListPanel->ClientWidth(), lh = ListPanel->ClientHeight();
    // The list fills the panel's height and leaves room on its right, where the three buttons
    // stack from the top.
    ListBox->SetBounds(ListBox->Left(), 0, std::max(0, lw - ListBox->Left() - ListButton->Width() - 3), std::max(0, lh));
    ListButton->SetBounds(ListBox->Width() + 2, ListBox->Top(), ListButton->Width(), ListButton->Height());
    DeleteButton->SetBounds(ListButton->Left(), ListButton->Top() + ListButton->Height(), DeleteButton->Width(), DeleteButton->Height());
    ClearButton->SetBounds(ListButton->Left(), DeleteButton->Top() + DeleteButton->Height(), ClearButton->Width(), ClearButton->Height());
}

// ---- Range, value text, focus --------------------------------------------------------------------

TRangeRules TSelectPanel::RangeRules() const {
    TRangeRules r = rules_;
    r.BlankText = blankText_;
    // The mask is read from edBegin when it exists, otherwise from the stored value.
    r.EditMask = edBegin ? edBegin->EditMask() : editMask_;
    return r;
}

void TSelectPanel::OrderRangeTexts() {
    if (!edBegin || !edFinal) return;
    const std::string oldBegin = edBegin->Text(), oldEnd = edFinal->Text();
    std::string b = oldBegin, e = oldEnd;
    // OrderRange may rewrite either text; each edit is written back only where its text differs.
    OrderRange(RangeRules(), b, e);
    if (b != oldBegin) edBegin->SetText(b);
    if (e != oldEnd) edFinal->SetText(e);
}

void TSelectPanel::WndProc(TMessage& m) {
    // Leaving the panel orders the range texts before OnExit. The message does not reach the base
    // WndProc.
    if (m.Msg == CM_EXIT) {
        if (built_ && !IsDestroying()) OrderRangeTexts();
        if (Live()) DoExit();
        return;
    }
    TCustomGroupBox::WndProc(m);
}

std::string TSelectPanel::ValueText() const {
    TPanelValue v;
    v.Style = style_;
    v.UserChoice = userChoice_;
    // Uses userChoice_, the value ChoiceChanged last read from the check box.
    const bool range = style_ == sp_Range || (style_ == sp_UserChoice && userChoice_);
    if (range) {
        if (edBegin) v.BeginText = edBegin->Text();
        if (edFinal) v.EndText = edFinal->Text();
    } else if (ListBox) {
        v.ListText = ListBox->ListText();
    }
    return PanelValueText(v);
}

bool TSelectPanel::SetValueText(std::string_view text) {
    TPanelValue v;
    if (!ReadPanelValueText(text, v)) return false;
    SetStyle(v.Style);
    // OnStyleChanging can veto the style, and then the text is refused.
    if (style_ != v.Style) return false;
    if (v.Style == sp_UserChoice) SetUserChoice(v.UserChoice);
    if (v.Style == sp_Range || (v.Style == sp_UserChoice && v.UserChoice)) {
        if (edBegin) edBegin->SetText(v.BeginText);
        if (edFinal) edFinal->SetText(v.EndText);
        return true;
    }
    // The list case succeeds only when LoadListText does.
    return ListBox && ListBox->LoadListText(v.ListText);
}

void TSelectPanel::SetEnabled(bool v) {
    enabledSet_ = v;
    TCustomGroupBox::SetEnabled(v);
    // The inner controls are enabled or disabled explicitly, through the whole tree.
    if (built_) SetTreeEnabled(this, v);
}

void TSelectPanel::SetFocus() {
    // When the list is shown and can take the focus, it receives the focus instead of the group
    // box.
    if (ListBox && !IsRangeActive() && ListBox->CanFocus()) {
        ListBox->SetFocus();
        return;
    }
    TCustomGroupBox::SetFocus();
}

// ---- Buttons -------------------------------------------------------------------------------------

void TSelectPanel::SendLookup(TWinControl* target) {
    auto* window = dynamic_cast<TWinControl*>(Owner());
    // The owner's window is used when the owner is a window control; otherwise the parent form is
    // used.
    if (!window) window = GetParentForm(this);
    if (!window) return;
    WindowSystem().SendMessage(window->Handle(), WM_OPENLOOKUP, 0, reinterpret_cast<intptr_t>(target));
}

void TSelectPanel::LookupClick(rtl::TObject* sender) {
    TWinControl* target = nullptr;
    if (sender == BeginButton) {
        target = edBegin;
    } else if (sender == FinalButton) {
        target = edFinal;
    } else if (sender == ListButton) {
        target = ListBox;
    }
    if (!target) return;
    // The target is focused before the request is sent, so the receiving form sees it as the
    // focused control.
    if (target->CanFocus()) target->SetFocus();
    SendLookup(target);
    if (Live()) OnOpenWinClick(this, target);
}

void TSelectPanel::DeleteClick(rtl::TObject*) {
    bool accept = true;
    // OnDeleteClick gets DeleteButton as sender and can keep the rows by clearing accept.
    if (Live()) OnDeleteClick(DeleteButton, accept);
    if (accept && ListBox) ListBox->DeleteSelectedRows();
}

void TSelectPanel::ClearClick(rtl::TObject*) {
    if (!ListBox) return;
    ListBox->ClearRows();
    if (ListBox->CanFocus()) ListBox->SetFocus();
    if (Live()) OnClearClick(ClearButton);
}

void TSelectPanel::ColumnClick(rtl::TObject*, TListColumn* column) {
    // The headers take clicks only where they are shown.
    if (!column || !ListBox || !ListBox->ShowColumnHeaders()) return;
    const int index = column->Index();
    // Clicking the same column again reverses the order; a new column starts ascending.
    if (index == sortColumn_) {
        sortAscending_ = !sortAscending_;
    } else {
        sortColumn_ = index;
        sortAscending_ = true;
    }
    ListBox->SetSortOrder(sortColumn_, sortAscending_);
    ListBox->SortRows();
}

// ---- Events of the inner controls ----------------------------------------------------------------

bool TSelectPanel::KeepsSender(const rtl::TObject* sender) const {
    // The edits and the list are reported as themselves; any other inner control is reported as
    // the panel.
    return sender && (sender == edBegin || sender == edFinal || sender == ListBox);
}

rtl::TObject* TSelectPanel::ClickSender(rtl::TObject* sender) { return KeepsSender(sender) ? sender : this; }

void TSelectPanel::ToPanel(rtl::TObject* sender, int& x, int& y) const {
    // Adds the offset of each control up to the panel. For example, a label at (2,2) in RangePanel
    // at (2,16), clicked at (5,3), gives (9,21).
    for (const TControl* c = dynamic_cast<const TControl*>(sender); c && c != this; c = c->Parent()) {
        x += c->Left();
        y += c->Top();
    }
}

void TSelectPanel::InnerClick(rtl::TObject* sender) {
    if (Live()) OnClick(ClickSender(sender));
}

void TSelectPanel::InnerDblClick(rtl::TObject* sender) {
    if (Live()) OnDblClick(ClickSender(sender));
}

void TSelectPanel::InnerMouseDown(rtl::TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    if (!Live()) return;
    if (!KeepsSender(sender)) ToPanel(sender, x, y);
    OnMouseDown(ClickSender(sender), button, shift, x, y);
}

void TSelectPanel::InnerMouseUp(rtl::TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    if (!Live()) return;
    if (!KeepsSender(sender)) ToPanel(sender, x, y);
    OnMouseUp(ClickSender(sender), button, shift, x, y);
}

void TSelectPanel::InnerKeyDown(rtl::TObject* sender, uint16_t& key, TShiftState shift) {
    // Key events keep the inner control as sender, whatever KeepsSender says.
    if (Live()) OnKeyDown(sender, key, shift);
}

void TSelectPanel::InnerKeyUp(rtl::TObject* sender, uint16_t& key, TShiftState shift) {
    if (Live()) OnKeyUp(sender, key, shift);
}

void TSelectPanel::InnerKeyPress(rtl::TObject* sender, char& key) {
    if (Live()) OnKeyPress(sender, key);
}

void TSelectPanel::ListSelectItem(rtl::TObject* sender, TListItem* item, bool selected) {
    // The item's index is passed along, or −1 when there is no item.
    if (Live()) OnItemSelect(sender, item, item ? item->Index() : -1, selected);
}

void TSelectPanel::ListChange(rtl::TObject* sender, TListItem* item, TItemChange change) {
    if (Live()) OnItemChange(sender, item, change);
}

void TSelectPanel::ListChanging(rtl::TObject* sender, TListItem* item, TItemChange change, bool& allow) {
    if (Live()) OnItemChanging(sender, item, change, allow);
}
