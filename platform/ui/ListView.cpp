// The list view: its columns, its items, and TCustomListView with its selection, editing and sorting.
#include "platform/ui/ComCtrls.h"

#include <algorithm>

#include "platform/rtl/CodePages.h"
#include "platform/ui/Forms.h"

namespace ui {

// ---- List columns and items --------------------------------------------------------------------

const rtl::EnumInfo& ViewStyleEnum() {
    // Names are listed by ordinal; the ViewStyle default 0 registered below refers to the first.
    static const rtl::EnumInfo info{"TViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}};
    return info;
}

const rtl::EnumInfo& SortTypeEnum() {
    static const rtl::EnumInfo info{"TSortType", {"stNone", "stData", "stText", "stBoth"}};
    return info;
}

const rtl::ClassInfo& TListColumn::StaticClassInfo() {
    // Published defaults: Width 50, ImageIndex -1, no width limits and no auto sizing.
    static const rtl::ClassInfo info = rtl::ClassBuilder<TListColumn>("TListColumn", &TCollectionItem::StaticClassInfo())
                                      .Enum("Alignment", AlignmentEnum(), &TListColumn::Alignment, &TListColumn::SetAlignment, 0)
                                      .Bool("AutoSize", &TListColumn::AutoSize, &TListColumn::SetAutoSize, false)
                                      .Str("Caption", &TListColumn::Caption, &TListColumn::SetCaption)
                                      .Int("ImageIndex", &TListColumn::ImageIndex, &TListColumn::SetImageIndex, -1)
                                      .Int("MaxWidth", &TListColumn::MaxWidth, &TListColumn::SetMaxWidth, 0)
                                      .Int("MinWidth", &TListColumn::MinWidth, &TListColumn::SetMinWidth, 0)
                                      .Int("Tag", &TListColumn::Tag, &TListColumn::SetTag, 0)
                                      .Int("Width", &TListColumn::Width, &TListColumn::SetWidth, 50)
                                      .Build();
    return info;
}

TCustomListView* TListColumn::ListView() const {
    // A column outside any collection has no list view, and SetWidth then cannot resolve its
    // special widths.
    auto* columns = static_cast<TListColumns*>(Collection());
    return columns ? columns->Owner() : nullptr;
}

void TListColumn::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    // Each setter returns early when the value is unchanged, so no change is reported for a no-op.
    Changed(false);
}

void TListColumn::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    Changed(false);
}

void TListColumn::SetCaption(const std::string& v) {
    if (v == caption_) return;
    caption_ = v;
    Changed(false);
}

void TListColumn::SetImageIndex(int v) {
    if (v == imageIndex_) return;
    imageIndex_ = v;
    Changed(false);
}

void TListColumn::SetMaxWidth(int v) {
    if (v == maxWidth_) return;
    // The comparison is with the unclamped value, and negatives are stored as 0, which
    // ResizeColumns reads as no limit.
    maxWidth_ = std::max(v, 0);
    Changed(false);
}

void TListColumn::SetMinWidth(int v) {
    if (v == minWidth_) return;
    minWidth_ = std::max(v, 0);
    Changed(false);
}

void TListColumn::SetWidth(int v) {
    // The requested value, special or not, is kept before it is resolved into a pixel width.
    widthType_ = v;
    if (v == ColumnTextWidth || v == ColumnHeaderWidth) {
        TCustomListView* lv = ListView();
        if (!lv) return;
        const int index = Index();
        int w = lv->ContentWidth(index, v == ColumnHeaderWidth);
        // Only the last column stretches to fill the client area: client 200, earlier columns 50
        // and 60, content 40 gives max(40, 90) = 90.
        if (v == ColumnHeaderWidth && index == Collection()->Count() - 1) {
            int used = 0;
            for (int i = 0; i < index; ++i) used += static_cast<TListColumn*>(Collection()->Item(i))->width_;
            w = std::max(w, lv->ClientWidth() - used);
        }
        v = w;
    }
    if (v == width_) return;
    width_ = v;
    Changed(false);
}

const rtl::ClassInfo& TListColumns::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TListColumns>("TListColumns", &TCollection::StaticClassInfo()).Build();
    return info;
}

TListColumn* TListColumns::Add() {
    auto* c = new TListColumn();
    InsertItem(c);
    return c;
}

// Any column change re-shares the widths of auto-sized columns.
void TListColumns::Update(TCollectionItem*) { owner_->ColumnsChanged(); }

const rtl::ClassInfo& TListItem::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TListItem>("TListItem", &rtl::TObject::StaticClassInfo()).Build();
    return info;
}

TListItem::TListItem(TListItems* owner) : owner_(owner), subItems_(std::make_unique<rtl::TStrings>()) {}

TListItem::~TListItem() = default;

TCustomListView* TListItem::ListView() const { return owner_ ? owner_->Owner() : nullptr; }

int TListItem::Index() const { return owner_ ? owner_->IndexOf(this) : -1; }

void TListItem::SetCaption(const std::string& v) {
    // Going through the list view lets OnChanging veto the edit and re-sorts a text-sorted list; a
    // detached item just stores the text.
    if (TCustomListView* lv = ListView()) {
        lv->ChangeText(this, v);
    } else {
        caption_ = v;
    }
}

void TListItem::SetImageIndex(int v) {
    if (TCustomListView* lv = ListView()) {
        lv->ChangeImage(this, v);
    } else {
        imageIndex_ = v;
    }
}

void TListItem::SetSelected(bool v) {
    // A detached item cannot be selected or focused; the call does nothing.
    if (TCustomListView* lv = ListView()) lv->SelectOne(this, v);
}

void TListItem::SetFocused(bool v) {
    if (TCustomListView* lv = ListView()) lv->FocusOne(this, v);
}

void TListItem::Delete() {
    // The item is deleted during this call, so it must not be used afterwards.
    if (owner_) owner_->Delete(Index());
}

const rtl::ClassInfo& TListItems::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TListItems>("TListItems", &rtl::TObject::StaticClassInfo()).Build();
    return info;
}

TListItems::~TListItems() {
    // Items are deleted without OnDeletion here; Clear is the path that reports each one.
    for (TListItem* item : items_) delete item;
}

TListItem* TListItems::Item(int i) const {
    if (i < 0 || i >= Count()) rtl::ListIndexError(i);
    return items_[static_cast<size_t>(i)];
}

int TListItems::IndexOf(const TListItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int index) {
    // Index may equal Count to append; OnInsert runs once the item is already in the list.
    if (index < 0 || index > Count()) rtl::ListIndexError(index);
    auto* item = new TListItem(this);
    items_.insert(items_.begin() + index, item);
    owner_->OnInsert(owner_, item);
    return item;
}

void TListItems::Delete(int index) {
    // OnDeletion sees the item still in the list; ItemRemoved then drops focus and the Shift
    // anchor and detaches the item before it is freed.
    TListItem* item = Item(index);
    owner_->OnDeletion(owner_, item);
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    owner_->ItemRemoved(item);
    delete item;
}

void TListItems::Clear() {
    if (items_.empty()) return;
    BeginUpdate();
    // A copy is kept so every item can be reported to OnDeletion while the list is still whole,
    // and freed after it is emptied.
    const std::vector<TListItem*> items = items_;
    for (TListItem* item : items) owner_->OnDeletion(owner_, item);
    items_.clear();
    for (TListItem* item : items) {
        owner_->ItemRemoved(item);
        delete item;
    }
    EndUpdate();
}

// ---- TCustomListView ---------------------------------------------------------------------------

const rtl::ClassInfo& TCustomListView::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCustomListView>("TCustomListView", &TWinControl::StaticClassInfo())
            .Int("AllocBy", &TCustomListView::AllocBy, &TCustomListView::SetAllocBy, 0)
            .Enum("BorderStyle", ControlBorderStyleEnum(), &TCustomListView::BorderStyle, &TCustomListView::SetBorderStyle, 1)
            .Bool("Checkboxes", &TCustomListView::Checkboxes, &TCustomListView::SetCheckboxes, false)
            .Object<TListColumns>("Columns", &TCustomListView::Columns, &TCustomListView::SetColumns)
            .Bool("ColumnClick", &TCustomListView::ColumnClick, &TCustomListView::SetColumnClick, true)
            .Bool("FlatScrollBars", &TCustomListView::FlatScrollBars, &TCustomListView::SetFlatScrollBars, false)
            .Bool("FullDrag", &TCustomListView::FullDrag, &TCustomListView::SetFullDrag, false)
            .Bool("GridLines", &TCustomListView::GridLines, &TCustomListView::SetGridLines, false)
            .Bool("HideSelection", &TCustomListView::HideSelection, &TCustomListView::SetHideSelection, true)
            .Bool("HotTrack", &TCustomListView::HotTrack, &TCustomListView::SetHotTrack, false)
            .Object<TListItems>("Items", &TCustomListView::Items, &TCustomListView::SetItems)
            .Object<TCustomImageList>("LargeImages", &TCustomListView::LargeImages, &TCustomListView::SetLargeImages)
            .Bool("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect, false)
            .Bool("OwnerDraw", &TCustomListView::OwnerDraw, &TCustomListView::SetOwnerDraw, false)
            .Bool("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly, false)
            .Bool("RowSelect", &TCustomListView::RowSelect, &TCustomListView::SetRowSelect, false)
            .Bool("ShowColumnHeaders", &TCustomListView::ShowColumnHeaders, &TCustomListView::SetShowColumnHeaders, true)
            .Object<TCustomImageList>("SmallImages", &TCustomListView::SmallImages, &TCustomListView::SetSmallImages)
            .Enum("SortType", SortTypeEnum(), &TCustomListView::SortType, &TCustomListView::SetSortType, 0)
            .Object<TCustomImageList>("StateImages", &TCustomListView::StateImages, &TCustomListView::SetStateImages)
            .Enum("ViewStyle", ViewStyleEnum(), &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle, 0)
            .Event("OnChange", &TCustomListView::OnChange)
            .Event("OnChanging", &TCustomListView::OnChanging)
            .Event("OnColumnClick", &TCustomListView::OnColumnClick)
            .Event("OnCompare", &TCustomListView::OnCompare)
            .Event("OnDeletion", &TCustomListView::OnDeletion)
            .Event("OnEdited", &TCustomListView::OnEdited)
            .Event("OnEditing", &TCustomListView::OnEditing)
            .Event("OnInsert", &TCustomListView::OnInsert)
            .Event("OnSelectItem", &TCustomListView::OnSelectItem)
            .Build();
    return info;
}

TCustomListView::TCustomListView(rtl::TComponent* owner)
    : TWinControl(owner), columns_(std::make_unique<TListColumns>(this)), items_(std::make_unique<TListItems>(this)) {
    // A new list view is 250 x 150, window-coloured and a tab stop.
    SetBoundsDirect(0, 0, 250, 150);
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomListView::~TCustomListView() = default;

void TCustomListView::Destroy() {
    // The items go before the control, each told to OnDeletion, as the window's are.
    items_->Clear();
    // Image lists are told to stop notifying this control, so a list freed later does not reach a
    // destroyed view.
    for (TCustomImageList* list : {smallImages_, largeImages_, stateImages_}) {
        if (list) list->RemoveFreeNotification(this);
    }
    smallImages_ = largeImages_ = stateImages_ = nullptr;
    TWinControl::Destroy();
}

void TCustomListView::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != rtl::TOperation::opRemove) return;
    // A list held in several slots is cleared from all of them.
    if (component == smallImages_) smallImages_ = nullptr;
    if (component == largeImages_) largeImages_ = nullptr;
    if (component == stateImages_) stateImages_ = nullptr;
}

// Slot is a reference to one of the three image list members, so the same code serves all three
// setters.
void TCustomListView::SetImageList(TCustomImageList*& slot, TCustomImageList* v) {
    if (v == slot) return;
    TCustomImageList* old = slot;
    slot = v;
    // Another slot may still hold the old list.
    if (old && old != smallImages_ && old != largeImages_ && old != stateImages_) old->RemoveFreeNotification(this);
    if (v) v->FreeNotification(this);
}

void TCustomListView::SetSmallImages(TCustomImageList* v) { SetImageList(smallImages_, v); }
void TCustomListView::SetLargeImages(TCustomImageList* v) { SetImageList(largeImages_, v); }
void TCustomListView::SetStateImages(TCustomImageList* v) { SetImageList(stateImages_, v); }

int TCustomListView::ClientWidth() const {
    // A single border takes 4 pixels; the result never goes below 0.
    return std::max(0, Width() - (borderStyle_ == TBorderStyle::bsSingle ? 4 : 0));
}

int TCustomListView::ClientHeight() const {
    return std::max(0, Height() - (borderStyle_ == TBorderStyle::bsSingle ? 4 : 0));
}

void TCustomListView::SetBorderStyle(TBorderStyle v) {
    if (v == borderStyle_) return;
    borderStyle_ = v;
    Realign();
}

void TCustomListView::SetViewStyle(TViewStyle v) {
    if (v == viewStyle_) return;
    viewStyle_ = v;
    // Column sharing applies only in report view, so switching into it re-shares the widths.
    ResizeColumns();
}

void TCustomListView::SetMultiSelect(bool v) { multiSelect_ = v; }

void TCustomListView::SetSortType(TSortType v) {
    if (v == sortType_) return;
    sortType_ = v;
    // Setting stNone leaves the current order as it is.
    if (v != TSortType::stNone) AlphaSort();
}

void TCustomListView::AlignControls(TControl* moved) {
    TWinControl::AlignControls(moved);
    // A new size changes the client width that auto-sized columns share.
    ResizeColumns();
}

void TCustomListView::ColumnsChanged() { ResizeColumns(); }

int TCustomListView::ContentWidth(int column, bool withHeader) const {
    int widest = 0;
    // Reads the item fields directly; items lacking the sub-item for this column add nothing.
    for (const TListItem* item : items_->items_) {
        const std::string* text = nullptr;
        if (column == 0) {
            text = &item->caption_;
        } else if (column - 1 < item->subItems_->Count()) {
            text = &(*item->subItems_)[column - 1];
        }
        if (text) widest = std::max(widest, TextWidth(*Font(), *text));
    }
    if (withHeader && column >= 0 && column < columns_->Count()) {
        widest = std::max(widest, TextWidth(*Font(), columns_->Items(column)->Caption()));
    }
    // Adds 12 pixels of padding, so a widest text of 60 gives 72.
    return widest + 12;
}

void TCustomListView::ResizeColumns() {
    // Nothing happens outside report view, or while a sharing pass is already running.
    if (viewStyle_ != TViewStyle::vsReport || resizing_) return;
    std::vector<TListColumn*> pool;
    int work = ClientWidth();
    for (int i = 0; i < columns_->Count(); ++i) {
        TListColumn* c = columns_->Items(i);
        if (c->autoSize_) {
            pool.push_back(c);
        } else {
            // Work ends as the width left for auto-sized columns after the fixed ones; it can be
            // negative.
            work -= c->width_;
        }
    }
    if (pool.empty()) return;
    resizing_ = true;
    // Shared evenly, the last taking the remainder; a column held by its MinWidth or MaxWidth
    // leaves the share to the others.
    while (!pool.empty()) {
        const int n = static_cast<int>(pool.size());
        // Example: 150 left for two columns gives 75 each; if the second has MaxWidth 60 it is
        // held at 60 and removed, and the next pass gives the other 90. With 101 and two columns,
        // the last gets 51.
        const int each = work / n, remain = work % n;
        bool held = false;
        for (int i = n - 1; i >= 0; --i) {
            TListColumn* c = pool[static_cast<size_t>(i)];
            const int w = each + (i == n - 1 ? remain : 0);
            int bounded = w;
            if (c->minWidth_ > 0 && w < c->minWidth_) bounded = c->minWidth_;
            if (c->maxWidth_ > 0 && w > c->maxWidth_) bounded = c->maxWidth_;
            if (bounded != w) {
                c->width_ = bounded;
                work -= bounded;
                pool.erase(pool.begin() + i);
                held = true;
                break;
            }
        }
        if (held) continue;
        // No column was held, so every remaining one takes its share, clamped at 0.
        for (int i = 0; i < n; ++i) pool[static_cast<size_t>(i)]->width_ = std::max(0, each + (i == n - 1 ? remain : 0));
        break;
    }
    resizing_ = false;
}

bool TCustomListView::ChangeState(TListItem* item, bool selected, bool focused) {
    // An unchanged state counts as success without firing any event.
    if (item->selected_ == selected && item->focused_ == focused) return true;
    bool allow = true;
    OnChanging(this, item, TItemChange::ctState, allow);
    // A vetoed change returns false and leaves selection, focus and focused_ untouched.
    if (!allow) return false;
    const bool selectionChanged = item->selected_ != selected;
    item->selected_ = selected;
    item->focused_ = focused;
    if (focused) {
        focused_ = item;
    } else if (focused_ == item) {
        focused_ = nullptr;
    }
    OnChange(this, item, TItemChange::ctState);
    // OnSelectItem fires only when the selected flag flipped, not for a focus-only change.
    if (selectionChanged) OnSelectItem(this, item, selected);
    return true;
}

bool TCustomListView::ChangeText(TListItem* item, const std::string& text) {
    if (item->caption_ == text) return true;
    bool allow = true;
    OnChanging(this, item, TItemChange::ctText, allow);
    if (!allow) return false;
    item->caption_ = text;
    OnChange(this, item, TItemChange::ctText);
    // The item may move to a new index after this.
    if (sortType_ == TSortType::stText || sortType_ == TSortType::stBoth) AlphaSort();
    return true;
}

bool TCustomListView::ChangeImage(TListItem* item, int imageIndex) {
    if (item->imageIndex_ == imageIndex) return true;
    bool allow = true;
    OnChanging(this, item, TItemChange::ctImage, allow);
    if (!allow) return false;
    item->imageIndex_ = imageIndex;
    OnChange(this, item, TItemChange::ctImage);
    return true;
}

void TCustomListView::SelectOne(TListItem* item, bool selected) {
    // Deselection goes first, so a veto on any other item cancels the selection of this one.
    if (selected && !multiSelect_) {
        // One selection at a time: the selected item goes first.
        const std::vector<TListItem*> all = items_->items_;
        for (TListItem* other : all) {
            if (other != item && other->selected_ && !ChangeState(other, false, other->focused_)) return;
        }
    }
    ChangeState(item, selected, item->focused_);
}

void TCustomListView::FocusOne(TListItem* item, bool focused) {
    // The old focus is dropped first; if that is vetoed, the new item is not focused.
    if (focused && focused_ && focused_ != item && !ChangeState(focused_, focused_->selected_, false)) return;
    ChangeState(item, item->selected_, focused);
}

void TCustomListView::ItemRemoved(TListItem* item) {
    if (focused_ == item) focused_ = nullptr;
    // Indexes shift after a removal, so the Shift-click anchor is reset rather than left pointing
    // at another item.
    anchor_ = -1;
    item->owner_ = nullptr;
}

TListItem* TCustomListView::Selected() const {
    // Returns the first selected item in list order, or null.
    for (TListItem* item : items_->items_) {
        if (item->selected_) return item;
    }
    return nullptr;
}

void TCustomListView::SetSelected(TListItem* item) {
    if (item) {
        item->SetSelected(true);
    } else {
        ClearSelection();
    }
}

void TCustomListView::SetItemFocused(TListItem* item) {
    if (item) {
        item->SetFocused(true);
    } else if (focused_) {
        focused_->SetFocused(false);
    }
}

int TCustomListView::ItemIndex() const {
    const TListItem* item = Selected();
    return item ? items_->IndexOf(item) : -1;
}

void TCustomListView::SetItemIndex(int v) {
    if (v == -1) {
        ClearSelection();
        return;
    }
    // Other invalid indexes go to Item's index error.
    items_->Item(v)->SetSelected(true);
}

int TCustomListView::SelCount() const {
    return static_cast<int>(std::count_if(items_->items_.begin(), items_->items_.end(), [](const TListItem* i) { return i->selected_; }));
}

void TCustomListView::ClearSelection() {
    const std::vector<TListItem*> all = items_->items_;
    for (TListItem* item : all) {
        // Items whose handlers veto stay selected.
        if (item->selected_) ChangeState(item, false, item->focused_);
    }
}

void TCustomListView::SelectAll() {
    // A single-select list ignores the request.
    if (!multiSelect_) return;
    const std::vector<TListItem*> all = items_->items_;
    for (TListItem* item : all) {
        if (!item->selected_) ChangeState(item, true, item->focused_);
    }
}

TListItem* TCustomListView::FindCaption(int startIndex, const std::string& value, bool partial, bool inclusive,
                                        bool wrap) const {
    const int count = items_->Count();
    if (count == 0) return nullptr;
    // Inclusive makes the search start at startIndex itself: startIndex 2 starts at 2, otherwise
    // at 3; -1 without inclusive starts at 0.
    if (inclusive) --startIndex;
    const std::string key = rtl::AnsiLowerCase(value);
    auto matches = [&](const TListItem* item) {
        const std::string caption = rtl::AnsiLowerCase(item->caption_);
        // Matching ignores case; partial means the caption starts with the value.
        return partial ? caption.rfind(key, 0) == 0 : caption == key;
    };
    int first = startIndex + 1;
    if (first < 0) first = 0;
    for (int i = first; i < count; ++i) {
        if (matches(items_->items_[static_cast<size_t>(i)])) return items_->items_[static_cast<size_t>(i)];
    }
    if (wrap) {
        // Wrapping searches only the items before the start, so none is checked twice.
        for (int i = 0; i < std::min(first, count); ++i) {
            if (matches(items_->items_[static_cast<size_t>(i)])) return items_->items_[static_cast<size_t>(i)];
        }
    }
    return nullptr;
}

bool TCustomListView::AlphaSort() {
    auto& items = items_->items_;
    // Stable, so items that compare equal keep their order; OnCompare, when assigned, replaces the
    // caption comparison and receives 0 as its data argument.
    std::stable_sort(items.begin(), items.end(), [this](TListItem* a, TListItem* b) {
        if (OnCompare) {
            int result = 0;
            OnCompare(this, a, b, 0, result);
            return result < 0;
        }
        return rtl::CompareLocaleText(a->caption_, b->caption_, false) < 0;
    });
    // Positions have changed, so the Shift anchor no longer means anything.
    anchor_ = -1;
    // Always reports success.
    return true;
}

void TCustomListView::SelectItem(int index, TShiftState shift) {
    if (!Enabled()) return;
    // Focus is taken only when the control sits on a form and can take it.
    if (GetParentForm(this) && CanFocus() && !Focused()) SetFocus();
    const std::vector<TListItem*> all = items_->items_;
    const int count = static_cast<int>(all.size());
    if (index < 0 || index >= count) {
        // A click beside the items clears the selection (Ctrl keeps it in a multi-select list).
        if (!(multiSelect_ && (shift & ssCtrl))) {
            for (TListItem* it : all) {
                if (it->selected_) ChangeState(it, false, it->focused_);
            }
        }
        Click();
        return;
    }
    TListItem* item = all[static_cast<size_t>(index)];
    TListItem* old = focused_ != item ? focused_ : nullptr;
    if (multiSelect_ && (shift & ssShift)) {
        // Without a valid anchor the range is the clicked item alone; Shift clicks do not move the
        // anchor, so anchor 2 then Shift-click 5 selects 2 to 5, and a later Shift-click 3 shrinks
        // it to 2 to 3.
        const int from = anchor_ >= 0 && anchor_ < count ? anchor_ : index;
        const int lo = std::min(from, index), hi = std::max(from, index);
        for (int i = 0; i < count; ++i) {
            TListItem* it = all[static_cast<size_t>(i)];
            const bool inRange = i >= lo && i <= hi;
            if (it == item) continue;
            if (inRange && !it->selected_) ChangeState(it, true, it->focused_);
            // With Ctrl held too, items outside the range keep their selection, so ranges add up.
            if (!inRange && it->selected_ && !(shift & ssCtrl)) ChangeState(it, false, it->focused_);
        }
        if (old) ChangeState(old, old->selected_, false);
        ChangeState(item, true, true);
    } else if (multiSelect_ && (shift & ssCtrl)) {
        if (old) ChangeState(old, old->selected_, false);
        // Ctrl toggles the item and makes it the new anchor.
        ChangeState(item, !item->selected_, true);
        anchor_ = index;
    } else {
        if (multiSelect_) {
            // The others are deselected first, then the old focus moves.
            for (TListItem* it : all) {
                if (it != item && it->selected_) ChangeState(it, false, it->focused_);
            }
            if (old) ChangeState(old, false, false);
        } else {
            // The old focus goes first; selecting the item then deselects the selected one.
            if (old) ChangeState(old, old->selected_, false);
            for (TListItem* it : all) {
                if (it != item && it->selected_) ChangeState(it, false, it->focused_);
            }
        }
        ChangeState(item, true, true);
        anchor_ = index;
    }
    Click();
}

void TCustomListView::DblClickItem(int index) {
    if (!Enabled()) return;
    // Selects as a plain click, without Shift or Ctrl, before the double-click is raised.
    SelectItem(index);
    DblClick();
}

void TCustomListView::ClickColumn(int index) {
    // Column clicks are ignored when the control is disabled, ColumnClick is off or the index is
    // out of range.
    if (!Enabled() || !columnClick_ || index < 0 || index >= columns_->Count()) return;
    OnColumnClick(this, columns_->Items(index));
}

bool TCustomListView::EditItemCaption(TListItem* item, const std::string& text) {
    // Rejects items of another view, a read-only or disabled view, and null.
    if (!item || item->ListView() != this || readOnly_ || !Enabled()) return false;
    bool allow = true;
    OnEditing(this, item, allow);
    if (!allow) return false;
    std::string s = text;
    // OnEdited may change the text in s before it is applied.
    OnEdited(this, item, s);
    // The handler may have deleted the item.
    if (items_->IndexOf(item) >= 0) item->SetCaption(s);
    return true;
}

const rtl::ClassInfo& TListView::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TListView>("TListView", &TCustomListView::StaticClassInfo()).Build();
    return info;
}

}  // namespace ui
