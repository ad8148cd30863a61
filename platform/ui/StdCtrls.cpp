/*
 * Implements the standard controls on top of TWinControl and TGraphicControl: labels, edits and
 * memos, buttons, check boxes, radio buttons, group boxes, combo boxes and list boxes. It also
 * holds the enumeration tables and class infos that publish their properties with defaults. Edits
 * keep their text, selection start and selection length in bytes. Typed text goes through
 * TypeText, which offers each byte to the form's and then the control's KeyPress before InsertChar
 * edits the text and SetText raises the change. Memos, combo boxes and list boxes own a TStrings
 * whose observer keeps the text, the chosen index or the selection flags in step with the list.
 */
#include "platform/ui/StdCtrls.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <map>

#include "platform/rtl/CodePages.h"
#include "platform/ui/Forms.h"
#include "platform/os/Environment.h"

namespace ui {

const rtl::EnumInfo& TextLayoutEnum() {
    // The names follow the order of the enumeration's values, so the registered Layout default 0
    // means tlTop.
    static const rtl::EnumInfo info{"TTextLayout", {"tlTop", "tlCenter", "tlBottom"}};
    return info;
}

// ---- Labels ----------------------------------------------------------------------------------

const rtl::ClassInfo& TCustomLabel::StaticClassInfo() {
    // Alignment and Layout register index 0 as their default; AutoSize registers true, as the
    // constructor sets it.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCustomLabel>("TCustomLabel", &TGraphicControl::StaticClassInfo())
            .Str("Caption", &TCustomLabel::Caption, &TCustomLabel::SetCaption)
            .Enum("Alignment", AlignmentEnum(), &TCustomLabel::Alignment, &TCustomLabel::SetAlignment, 0)
            .Bool("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize, true)
            .Object<TWinControl>("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl)
            .Enum("Layout", TextLayoutEnum(), &TCustomLabel::Layout, &TCustomLabel::SetLayout, 0)
            .Bool("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar, true)
            .Bool("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent, false)
            .Bool("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap, false)
            .Build();
    return info;
}

// A label starts 65 by 17 with AutoSize on; its size is not fitted to any text here.
TCustomLabel::TCustomLabel(rtl::TComponent* owner) : TGraphicControl(owner) {
    SetBoundsDirect(0, 0, 65, 17);
    autoSize_ = true;
}

// Drops the free notification on the focus control, so that control no longer reports back to this
// label.
void TCustomLabel::Destroy() {
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = nullptr;
    TGraphicControl::Destroy();
}

// Moves the free notification to the new control, so Notification can clear the pointer if that
// control is freed first.
void TCustomLabel::SetFocusControl(TWinControl* c) {
    if (c == focusControl_) return;
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = c;
    if (c) c->FreeNotification(this);
}

void TCustomLabel::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && component == focusControl_) focusControl_ = nullptr;
}

// Wrapping decides whether the width is kept, so an auto-sized label is fitted again.
void TCustomLabel::SetWordWrap(bool v) {
    wordWrap_ = v;
    if (autoSize_) AdjustSize();
}

void TCustomLabel::SetShowAccelChar(bool v) {
    showAccelChar_ = v;
    if (autoSize_) AdjustSize();
}

// With ShowAccelChar on, the caption passes through StripAccelChars, and that result is what
// AdjustSize measures.
std::string TCustomLabel::DisplayText() const {
    const std::string t = GetText();
    return showAccelChar_ ? StripAccelChars(t) : t;
}

// Skipped while loading, so streamed bounds stay. The height is one line of the font either way.
// With WordWrap the width stays; otherwise it becomes the text width, so a 40-pixel caption in a
// 13-pixel font gives 40 by 13.
void TCustomLabel::AdjustSize() {
    if (!autoSize_ || IsLoading()) return;
    const std::string text = DisplayText();
    const int h = TextHeight(*Font());
    if (wordWrap_) {
        SetBounds(Left(), Top(), Width(), h);
    } else {
        SetBounds(Left(), Top(), TextWidth(*Font(), text), h);
    }
}

const rtl::ClassInfo& TLabel::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TLabel>("TLabel", &TCustomLabel::StaticClassInfo()).Build();
    return info;
}

// ---- Edits -----------------------------------------------------------------------------------

const rtl::ClassInfo& TCustomEdit::StaticClassInfo() {
    // The MaxLength default 0 means no limit, because InsertChar checks the limit only when it is
    // above 0.
    static const rtl::ClassInfo info = rtl::ClassBuilder<TCustomEdit>("TCustomEdit", &TWinControl::StaticClassInfo())
                                      .Str("Text", &TCustomEdit::Text, &TCustomEdit::SetTextProp)
                                      .Bool("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect, true)
                                      .Int("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, 0)
                                      .Char("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar, '\0')
                                      .Bool("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, false)
                                      .Event("OnChange", &TCustomEdit::OnChange)
                                      .Build();
    return info;
}

// An edit starts 121 by 21, in the window colour, with a tab stop.
TCustomEdit::TCustomEdit(rtl::TComponent* owner) : TWinControl(owner) {
    SetBoundsDirect(0, 0, 121, 21);
    SetColor(clWindow);
    SetTabStop(true);
}

// Keeps the selection inside the new text before Change is raised. With "abcdef", start 4 and
// length 2, a new text "abc" gives start 3 and length 0.
void TCustomEdit::TextChanged() {
    const int len = static_cast<int>(text_.size());
    selStart_ = std::min(selStart_, len);
    selLength_ = std::min(selLength_, len - selStart_);
    Change();
}

// Clamped to 0 through the byte length, and the selection collapses to a caret.
void TCustomEdit::SetSelStart(int v) {
    selStart_ = std::clamp(v, 0, static_cast<int>(text_.size()));
    selLength_ = 0;
}

// Clamped so the selection ends inside the text: with 5 bytes and start 3, a length of 10 becomes
// 2.
void TCustomEdit::SetSelLength(int v) { selLength_ = std::clamp(v, 0, static_cast<int>(text_.size()) - selStart_); }

void TCustomEdit::SelectAll() {
    selStart_ = 0;
    selLength_ = static_cast<int>(text_.size());
}

// Edits one byte at a time. Backspace deletes the selection, or else the whole UTF-8 character
// before the caret. Any other byte replaces the selection and is inserted in its place. The
// MaxLength check comes after the selection is removed, so typing over a selection works at the
// limit. A refused byte leaves the text and the selection as they were, since only the copy was
// changed.
void TCustomEdit::InsertChar(char c) {
    if (readOnly_) return;
    std::string t = text_;
    const size_t start = static_cast<size_t>(std::min(selStart_, static_cast<int>(t.size())));
    if (c == '\b') {
        if (selLength_ > 0) {
            t.erase(start, static_cast<size_t>(selLength_));
            selLength_ = 0;
            selStart_ = static_cast<int>(start);
        } else if (start > 0) {
            // Back over one whole character, however many bytes it takes.
            const size_t p = rtl::Utf8PriorCharStart(t, start);
            t.erase(p, start - p);
            selStart_ = static_cast<int>(p);
        }
    } else {
        t.erase(start, static_cast<size_t>(selLength_));
        if (maxLength_ > 0 && static_cast<int>(t.size()) >= maxLength_) return;
        t.insert(start, 1, c);
        selStart_ = static_cast<int>(start) + 1;
        selLength_ = 0;
    }
    // SetText is virtual and may lay the text out anew, so the caret is saved first and afterwards
    // kept within the resulting length.
    const int caret = selStart_;
    SetText(t);
    selStart_ = std::min(caret, static_cast<int>(text_.size()));
}

// Each byte goes first to the form's KeyPress when KeyPreview is on, then to the control's own.
// Either may change the byte or claim it, and only an unclaimed byte reaches InsertChar, so a
// multi-byte character is typed as several bytes.
void TCustomEdit::TypeText(const std::string& text) {
    for (char c : text) {
        char ch = c;
        const bool consumed = [&] {
            TCustomForm* form = GetParentForm(this);
            if (form && form->KeyPreview() && form->KeyPress(ch)) return true;
            return KeyPress(ch);
        }();
        if (!consumed) InsertChar(ch);
    }
}

const rtl::ClassInfo& TEdit::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TEdit>("TEdit", &TCustomEdit::StaticClassInfo()).Build();
    return info;
}

// ---- Buttons ---------------------------------------------------------------------------------

const rtl::ClassInfo& TButtonControl::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TButtonControl>("TButtonControl", &TWinControl::StaticClassInfo()).Build();
    return info;
}

TButtonControl::TButtonControl(rtl::TComponent* owner) : TWinControl(owner) { SetTabStop(true); }

const rtl::ClassInfo& TButton::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TButton>("TButton", &TButtonControl::StaticClassInfo())
                                      .Str("Caption", &TButton::Caption, &TButton::SetCaption)
                                      .Bool("Cancel", &TButton::Cancel, &TButton::SetCancel, false)
                                      .Bool("Default", &TButton::Default, &TButton::SetDefault, false)
                                      .Int("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, 0)
                                      .Build();
    return info;
}

// A button starts 75 by 25.
TButton::TButton(rtl::TComponent* owner) : TButtonControl(owner) { SetBoundsDirect(0, 0, 75, 25); }

// The button's ModalResult is handed to the parent form before the base Click runs, even when it
// is 0.
void TButton::Click() {
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

// ---- Shared enumerations ------------------------------------------------------------------------

const rtl::EnumInfo& ControlBorderStyleEnum() {
    // Listed in enumeration order; the list box registers BorderStyle default 1, bsSingle.
    static const rtl::EnumInfo info{"TBorderStyle", {"bsNone", "bsSingle"}};
    return info;
}

// Index 3, imDontCare, is the ImeMode default that memos, combo boxes and list boxes register.
const rtl::EnumInfo& ImeModeEnum() {
    static const rtl::EnumInfo info{"TImeMode",
                               {"imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha", "imHira", "imSKata",
                                "imKata", "imChinese", "imSHanguel", "imHanguel"}};
    return info;
}

const rtl::EnumInfo& ScrollStyleEnum() {
    static const rtl::EnumInfo info{"TScrollStyle", {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}};
    return info;
}

// Index 1, taRightJustify, is the Alignment default that check boxes and radio buttons register.
const rtl::EnumInfo& LeftRightEnum() {
    static const rtl::EnumInfo info{"TLeftRight", {"taLeftJustify", "taRightJustify"}};
    return info;
}


// ---- Check boxes -------------------------------------------------------------------------------

const rtl::EnumInfo& CheckBoxStateEnum() {
    // The State default 0 is cbUnchecked.
    static const rtl::EnumInfo info{"TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"}};
    return info;
}

const rtl::ClassInfo& TCustomCheckBox::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCustomCheckBox>("TCustomCheckBox", &TButtonControl::StaticClassInfo())
            .Enum("Alignment", LeftRightEnum(), &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment, 1)
            .Bool("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed, false)
            .Str("Caption", &TCustomCheckBox::Caption, &TCustomCheckBox::SetCaption)
            .Bool("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked, false)
            .Enum("State", CheckBoxStateEnum(), &TCustomCheckBox::State, &TCustomCheckBox::SetState, 0)
            .Build();
    return info;
}

// A check box starts 97 by 17, with a tab stop.
TCustomCheckBox::TCustomCheckBox(rtl::TComponent* owner) : TButtonControl(owner) {
    SetBoundsDirect(0, 0, 97, 17);
    SetTabStop(true);
}

// Setting the current state does nothing. A real change raises Click unless clicksDisabled_ is
// set, so code that sets the state also runs the click handler.
void TCustomCheckBox::SetState(TCheckBoxState v) {
    if (v == state_) return;
    state_ = v;
    if (!clicksDisabled_) Click();
}

// Cycles from unchecked to grayed when AllowGrayed is on, then to checked, then back to unchecked.
// Without AllowGrayed it alternates between unchecked and checked.
void TCustomCheckBox::Toggle() {
    switch (state_) {
        case TCheckBoxState::cbUnchecked:
            SetState(allowGrayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
            break;
        case TCheckBoxState::cbChecked: SetState(TCheckBoxState::cbUnchecked); break;
        case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbChecked); break;
    }
}

// A disabled box ignores the click. The focus moves only when the box is on a form and can take
// it.
void TCustomCheckBox::UserClick() {
    if (!Enabled()) return;
    if (GetParentForm(this) && CanFocus()) SetFocus();
    Toggle();
}

// Space toggles on release. A key the base class already handled is reported as handled and does
// not toggle; a toggle itself reports false.
bool TCustomCheckBox::KeyUp(uint16_t& key, TShiftState shift) {
    if (TButtonControl::KeyUp(key, shift)) return true;
    if (key == VK_SPACE && Enabled()) Toggle();
    return false;
}

const rtl::ClassInfo& TCheckBox::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TCheckBox>("TCheckBox", &TCustomCheckBox::StaticClassInfo()).Build();
    return info;
}

// ---- Radio buttons -----------------------------------------------------------------------------

const rtl::ClassInfo& TRadioButton::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TRadioButton>("TRadioButton", &TButtonControl::StaticClassInfo())
            .Enum("Alignment", LeftRightEnum(), &TRadioButton::Alignment, &TRadioButton::SetAlignment, 1)
            .Str("Caption", &TRadioButton::Caption, &TRadioButton::SetCaption)
            .Bool("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked, false)
            .Build();
    return info;
}

TRadioButton::TRadioButton(rtl::TComponent* owner) : TButtonControl(owner) {
    SetBoundsDirect(0, 0, 113, 17);
    SetTabStop(false);  // the checked button of a group holds the group's tab stop
}

// The tab stop follows the checked state. Only checking acts on the group: every other checked
// radio button with the same parent is unchecked and loses its tab stop without a click, and then
// this button's Click is raised. Unchecking raises no Click.
void TRadioButton::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    SetTabStop(v);
    if (!v) return;
    if (TWinControl* p = Parent()) {
        // A copy: a sibling's click handler may change the parent's children.
        const std::vector<TControl*> siblings = p->ControlList();
        for (TControl* c : siblings) {
            if (auto* r = dynamic_cast<TRadioButton*>(c); r && r != this) r->SetChecked(false);
        }
    }
    Click();
}

// Clicking a button that is already checked changes nothing, because SetChecked returns early.
void TRadioButton::UserClick() {
    if (!Enabled()) return;
    if (GetParentForm(this) && CanFocus()) SetFocus();
    SetChecked(true);
}

// Space on release checks the button as a click does, but without moving the focus.
bool TRadioButton::KeyUp(uint16_t& key, TShiftState shift) {
    if (TButtonControl::KeyUp(key, shift)) return true;
    if (key == VK_SPACE && Enabled()) SetChecked(true);
    return false;
}

// ---- Group boxes -------------------------------------------------------------------------------

const rtl::ClassInfo& TCustomGroupBox::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TCustomGroupBox>("TCustomGroupBox", &TWinControl::StaticClassInfo())
                                      .Str("Caption", &TCustomGroupBox::Caption, &TCustomGroupBox::SetCaption)
                                      .Bool("Ctl3D", &TCustomGroupBox::Ctl3D, &TCustomGroupBox::SetCtl3D, true)
                                      .Build();
    return info;
}

// A group box starts 185 by 105.
TCustomGroupBox::TCustomGroupBox(rtl::TComponent* owner) : TWinControl(owner) { SetBoundsDirect(0, 0, 185, 105); }

// The frame width in AdjustClientRect depends on Ctl3D, so the children are placed again.
void TCustomGroupBox::SetCtl3D(bool v) {
    if (v == ctl3D_) return;
    ctl3D_ = v;
    Realign();
}

// Children sit below a caption one font line high, inside a frame 2 pixels wide with Ctl3D or 1
// without. A 185 by 105 client with a 13-pixel font gives left 2, top 15, right 183 and bottom
// 103.
TRect TCustomGroupBox::AdjustClientRect() const {
    TRect r = ClientRect();
    r.Top += TextHeight(*Font());
    const int frame = ctl3D_ ? 2 : 1;
    r.Left += frame;
    r.Top += frame;
    r.Right -= frame;
    r.Bottom -= frame;
    return r;
}

const rtl::ClassInfo& TGroupBox::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TGroupBox>("TGroupBox", &TCustomGroupBox::StaticClassInfo()).Build();
    return info;
}

// ---- Memos -------------------------------------------------------------------------------------

const rtl::ClassInfo& TCustomMemo::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCustomMemo>("TCustomMemo", &TCustomEdit::StaticClassInfo())
            .Enum("Alignment", AlignmentEnum(), &TCustomMemo::Alignment, &TCustomMemo::SetAlignment, 0)
            .Enum("ImeMode", ImeModeEnum(), &TCustomMemo::ImeMode, &TCustomMemo::SetImeMode, 3)
            .Str("ImeName", &TCustomMemo::ImeName, &TCustomMemo::SetImeName)
            .Object<rtl::TStrings>("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines)
            .Enum("ScrollBars", ScrollStyleEnum(), &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars, 0)
            .Bool("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns, true)
            .Bool("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs, false)
            .Bool("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap, true)
            .Build();
    return info;
}

// Every change to the owned lines rebuilds the text through the observer.
TCustomMemo::TCustomMemo(rtl::TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<rtl::TStrings>()) {
    SetBoundsDirect(0, 0, 185, 89);
    lines_->Observer = [this](rtl::TStringsChange, int) { LinesChanged(); };
}

TCustomMemo::~TCustomMemo() = default;

// Copies the given lines into the owned list; the memo keeps its own TStrings.
void TCustomMemo::SetLines(rtl::TStrings* v) { lines_->Assign(v); }

// Joins the lines with CR LF after each one, the last included: "a" and "b" give "a\r\nb\r\n", and
// no lines give an empty text. syncing_ stops TextChanged from splitting this text back into the
// lines, and it is reset before an exception leaves.
void TCustomMemo::LinesChanged() {
    if (syncing_) return;
    std::string text;
    for (int i = 0; i < lines_->Count(); ++i) text.append((*lines_)[i]).append("\r\n");
    syncing_ = true;
    try {
        SetText(text);
    } catch (...) {
        syncing_ = false;
        throw;
    }
    syncing_ = false;
}

// Text set directly is split into the lines, guarded by syncing_ so that LinesChanged does not
// rebuild the text. The base then clamps the selection and raises Change.
void TCustomMemo::TextChanged() {
    if (!syncing_) {
        syncing_ = true;
        try {
            lines_->SetText(text_);
        } catch (...) {
            syncing_ = false;
            throw;
        }
        syncing_ = false;
    }
    TCustomEdit::TextChanged();
}

// With WantReturns or WantTabs set, the memo reports Return or Tab as handled; otherwise such a
// key is reported unhandled.
bool TCustomMemo::KeyDown(uint16_t& key, TShiftState shift) {
    if (TCustomEdit::KeyDown(key, shift)) return true;
    if (key == VK_RETURN && wantReturns_) return true;
    if (key == VK_TAB && wantTabs_) return true;
    return false;
}

// A CR or LF alone inserts a full CR LF pair in place of the selection, with the caret behind it.
// MaxLength counts both bytes, so at a limit of 10 a text of 9 bytes refuses the break. A Tab is
// dropped unless WantTabs is set.
void TCustomMemo::InsertChar(char c) {
    if (c == '\r' || c == '\n') {
        // Enter breaks the line with CR LF; without WantReturns it belongs to the form.
        if (!wantReturns_ || ReadOnly()) return;
        std::string t = Text();
        const size_t start = static_cast<size_t>(std::min(SelStart(), static_cast<int>(t.size())));
        t.erase(start, static_cast<size_t>(SelLength()));
        if (MaxLength() > 0 && static_cast<int>(t.size()) + 2 > MaxLength()) return;
        t.insert(start, "\r\n");
        SetText(t);
        SetSelStart(static_cast<int>(start) + 2);
        return;
    }
    if (c == '\t' && !wantTabs_) return;
    TCustomEdit::InsertChar(c);
}

const rtl::ClassInfo& TMemo::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TMemo>("TMemo", &TCustomMemo::StaticClassInfo()).Build();
    return info;
}

// ---- Combo boxes -------------------------------------------------------------------------------

const rtl::EnumInfo& ComboBoxStyleEnum() {
    // The Style default 0 is csDropDown.
    static const rtl::EnumInfo info{"TComboBoxStyle",
                               {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"}};
    return info;
}

const rtl::ClassInfo& TCustomComboBox::StaticClassInfo() {
    // ItemIndex registers -1, no choice, as its default.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCustomComboBox>("TCustomComboBox", &TWinControl::StaticClassInfo())
            .Enum("Style", ComboBoxStyleEnum(), &TCustomComboBox::Style, &TCustomComboBox::SetStyle, 0)
            .Bool("AutoComplete", &TCustomComboBox::AutoComplete, &TCustomComboBox::SetAutoComplete, true)
            .Bool("AutoDropDown", &TCustomComboBox::AutoDropDown, &TCustomComboBox::SetAutoDropDown, false)
            .Int("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount, 8)
            .Enum("ImeMode", ImeModeEnum(), &TCustomComboBox::ImeMode, &TCustomComboBox::SetImeMode, 3)
            .Str("ImeName", &TCustomComboBox::ImeName, &TCustomComboBox::SetImeName)
            .Int("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight, 16)
            .Int("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex, -1)
            .Int("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength, 0)
            .Bool("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted, false)
            .Str("Text", &TCustomComboBox::Text, &TCustomComboBox::SetTextProp)
            .Event("OnChange", &TCustomComboBox::OnChange)
            .Event("OnCloseUp", &TCustomComboBox::OnCloseUp)
            .Event("OnDropDown", &TCustomComboBox::OnDropDown)
            .Event("OnSelect", &TCustomComboBox::OnSelect)
            .Object<rtl::TStrings>("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems)
            .Build();
    return info;
}

// Changes to the owned items reach ItemsChanged, so the chosen index keeps pointing at the same
// item.
TCustomComboBox::TCustomComboBox(rtl::TComponent* owner) : TWinControl(owner), items_(std::make_unique<rtl::TStrings>()) {
    SetBoundsDirect(0, 0, 145, 21);
    SetColor(clWindow);
    SetTabStop(true);
    items_->Observer = [this](rtl::TStringsChange change, int index) { ItemsChanged(change, index); };
}

TCustomComboBox::~TCustomComboBox() = default;

void TCustomComboBox::SetItems(rtl::TStrings* v) { items_->Assign(v); }

// Goes through TControl::SetText, which bypasses this class's SetText; that one would look the
// text up or clear the index.
void TCustomComboBox::ShowSelection() {
    // The edit shows the selected item; the selection itself stays.
    TControl::SetText(itemIndex_ >= 0 ? (*items_)[itemIndex_] : std::string());
}

// Moves the chosen index with the list. With item 3 chosen, inserting at 1 makes it 4 and deleting
// 1 makes it 2. Deleting or replacing the chosen item, clearing or resetting drops the choice.
// Only a drop-down list shows the new text, since its text comes from the choice.
void TCustomComboBox::ItemsChanged(rtl::TStringsChange change, int index) {
    const int old = itemIndex_;
    switch (change) {
        case rtl::TStringsChange::Inserted:
            if (itemIndex_ >= 0 && index <= itemIndex_) ++itemIndex_;
            break;
        case rtl::TStringsChange::Deleted:
        case rtl::TStringsChange::Replaced:
            if (index == itemIndex_) {
                itemIndex_ = -1;
            } else if (change == rtl::TStringsChange::Deleted && itemIndex_ > index) {
                --itemIndex_;
            }
            break;
        case rtl::TStringsChange::Cleared:
        case rtl::TStringsChange::Reset: itemIndex_ = -1; break;
    }
    // A list without a choice shows no text; an edit keeps what it holds.
    if (old != itemIndex_ && style_ == TComboBoxStyle::csDropDownList) ShowSelection();
}

// A drop-down list has no text of its own: it reads the chosen item, or an empty string without
// one.
std::string TCustomComboBox::GetText() const {
    if (style_ == TComboBoxStyle::csDropDownList) return itemIndex_ >= 0 ? (*items_)[itemIndex_] : std::string();
    return TWinControl::GetText();
}

// In a drop-down list, only a text that IndexOf finds among the items selects; other text is
// ignored. In the edit styles, an equal text changes nothing. Otherwise the choice is dropped
// while the list is closed; while it is open, the first item that begins with the text, ignoring
// case, is chosen. With items "Bean", "Apricot" and "Apple", "ap" picks "Apricot".
void TCustomComboBox::SetText(const std::string& v) {
    if (style_ == TComboBoxStyle::csDropDownList) {
        const int i = items_->IndexOf(v);
        if (i < 0) return;
        itemIndex_ = i;
        ShowSelection();
        return;
    }
    if (v == TWinControl::GetText()) return;
    // A new text in the edit clears the list's choice while the list is closed; while it is
    // open the list follows the first item that begins with the text.
    int match = -1;
    if (droppedDown_ && !v.empty()) {
        for (int i = 0; i < items_->Count(); ++i) {
            if (rtl::AnsiLowerCase((*items_)[i]).rfind(rtl::AnsiLowerCase(v), 0) == 0) {
                match = i;
                break;
            }
        }
    }
    itemIndex_ = match;
    TWinControl::SetText(v);
}

// An index outside the items becomes -1. Every style shows the chosen text, so in the edit styles
// the edit text is replaced, or emptied for -1.
void TCustomComboBox::SetItemIndex(int v) {
    if (v == itemIndex_) return;
    itemIndex_ = v >= 0 && v < items_->Count() ? v : -1;
    ShowSelection();
}

// The text is read with the old style first. Leaving the drop-down list puts the chosen item's
// text into the edit; entering it shows the choice from then on.
void TCustomComboBox::SetStyle(TComboBoxStyle v) {
    if (v == style_) return;
    const std::string shown = GetText();
    style_ = v;
    if (v != TComboBoxStyle::csDropDownList) TControl::SetText(shown);
}

// The same index is chosen after sorting, so the item may differ: with "b", "a" and index 0
// chosen, sorting gives "a", "b" and shows "a". The index is saved first in case sorting reports a
// change that clears it.
void TCustomComboBox::SetSorted(bool v) {
    if (v == items_->Sorted()) return;
    // Rebuilt as the window is: the same index is selected again, whatever item now stands there.
    const int keep = itemIndex_;
    items_->SetSorted(v);
    if (keep >= 0) SetItemIndex(keep);
}

// Only a real change raises OnDropDown or OnCloseUp.
void TCustomComboBox::SetDroppedDown(bool v) {
    if (v == droppedDown_) return;
    droppedDown_ = v;
    if (v) {
        OnDropDown(this);
    } else {
        OnCloseUp(this);
    }
}

// Without an OnSelect handler, Change is raised instead.
void TCustomComboBox::Select() {
    if (OnSelect) {
        OnSelect(this);
    } else {
        Change();
    }
}

// A choice made by the user. It is ignored when the box is disabled or the index is out of range.
// Otherwise it focuses the box on a form, shows the item, then raises Click and the select event,
// in that order.
void TCustomComboBox::SelectItem(int index) {
    if (!Enabled() || index < 0 || index >= items_->Count()) return;
    if (GetParentForm(this) && CanFocus() && !Focused()) SetFocus();
    itemIndex_ = index;
    ShowSelection();
    Click();
    Select();
}

void TCustomComboBox::TypeText(const std::string& text) {
    for (char c : text) {
        char ch = c;
        TCustomForm* form = GetParentForm(this);
        if (form && form->KeyPreview() && form->KeyPress(ch)) continue;
        if (KeyPress(ch)) continue;
        if (style_ == TComboBoxStyle::csDropDownList) {
            // The next item that begins with the character, after the selected one, wrapping.
            const int count = items_->Count();
            const std::string key = rtl::AnsiLowerCase(std::string(1, ch));
            // Searches from the item after the choice, around to the choice itself; the first byte
            // typed is matched against each item's start, ignoring case. Adding count keeps the
            // index non-negative. With 3 items and none chosen, the order is 0, 1, 2; with item 1
            // chosen, it is 2, 0, 1. An empty list searches nothing, and a match on the chosen
            // item changes nothing.
            for (int k = 1; k <= count; ++k) {
                const int i = (itemIndex_ + k + count) % count;
                if (rtl::AnsiLowerCase((*items_)[i]).rfind(key, 0) == 0) {
                    if (i != itemIndex_) SelectItem(i);
                    break;
                }
            }
            continue;
        }
        // The edit styles type at the end of the text, wherever the caret is. Backspace removes
        // the last UTF-8 character, other control bytes are dropped, and MaxLength counts bytes.
        // Any change drops the choice and raises Change.
        std::string t = TWinControl::GetText();
        if (ch == '\b') {
            if (t.empty()) continue;
            t.erase(rtl::Utf8PriorCharStart(t, t.size()));
        } else if (static_cast<unsigned char>(ch) >= 0x20 || (ch & 0x80)) {
            if (maxLength_ > 0 && static_cast<int>(t.size()) >= maxLength_) continue;
            t.push_back(ch);
        } else {
            continue;
        }
        itemIndex_ = -1;
        TControl::SetText(t);
        Change();
    }
}

const rtl::ClassInfo& TComboBox::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TComboBox>("TComboBox", &TCustomComboBox::StaticClassInfo()).Build();
    return info;
}

// ---- List boxes --------------------------------------------------------------------------------

const rtl::EnumInfo& ListBoxStyleEnum() {
    // The Style default 0 is lbStandard.
    static const rtl::EnumInfo info{"TListBoxStyle",
                               {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual", "lbVirtualOwnerDraw"}};
    return info;
}

const rtl::ClassInfo& TCustomListBox::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCustomListBox>("TCustomListBox", &TWinControl::StaticClassInfo())
            .Enum("Style", ListBoxStyleEnum(), &TCustomListBox::Style, &TCustomListBox::SetStyle, 0)
            .Bool("AutoComplete", &TCustomListBox::AutoComplete, &TCustomListBox::SetAutoComplete, true)
            .Enum("BorderStyle", ControlBorderStyleEnum(), &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle, 1)
            .Int("Columns", &TCustomListBox::Columns, &TCustomListBox::SetColumns, 0)
            .Bool("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect, true)
            .Enum("ImeMode", ImeModeEnum(), &TCustomListBox::ImeMode, &TCustomListBox::SetImeMode, 3)
            .Str("ImeName", &TCustomListBox::ImeName, &TCustomListBox::SetImeName)
            .Bool("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight, false)
            .Int("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight, 16)
            .Object<rtl::TStrings>("Items", &TCustomListBox::Items, &TCustomListBox::SetItems)
            .Bool("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect, false)
            .Int("ScrollWidth", &TCustomListBox::ScrollWidth, &TCustomListBox::SetScrollWidth, 0)
            .Bool("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted, false)
            .Int("TabWidth", &TCustomListBox::TabWidth, &TCustomListBox::SetTabWidth, 0)
            .Build();
    return info;
}

// The observer keeps the selection flags, the chosen index and the anchor in line with the items.
TCustomListBox::TCustomListBox(rtl::TComponent* owner) : TWinControl(owner), items_(std::make_unique<rtl::TStrings>()) {
    SetBoundsDirect(0, 0, 121, 97);
    SetColor(clWindow);
    SetTabStop(true);
    items_->Observer = [this](rtl::TStringsChange change, int index) { ItemsChanged(change, index); };
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::SetItems(rtl::TStrings* v) { items_->Assign(v); }

// selected_ holds one flag per item and grows or shrinks with each insert and delete. itemIndex_
// and anchor_ shift as item indexes do, and become -1 when their item is deleted. A replaced item
// loses its flag; in single-select the choice on it is dropped, while in multi-select the index
// stays. Clearing or resetting unselects everything and sizes the flags to the new count.
void TCustomListBox::ItemsChanged(rtl::TStringsChange change, int index) {
    switch (change) {
        case rtl::TStringsChange::Inserted:
            selected_.insert(selected_.begin() + index, false);
            if (itemIndex_ >= 0 && index <= itemIndex_) ++itemIndex_;
            if (anchor_ >= 0 && index <= anchor_) ++anchor_;
            break;
        case rtl::TStringsChange::Deleted:
            selected_.erase(selected_.begin() + index);
            if (index == itemIndex_) {
                itemIndex_ = -1;
            } else if (itemIndex_ > index) {
                --itemIndex_;
            }
            if (index == anchor_) {
                anchor_ = -1;
            } else if (anchor_ > index) {
                --anchor_;
            }
            break;
        case rtl::TStringsChange::Replaced:
            // Replaced as deleted and inserted again: the item loses its selection.
            selected_[static_cast<size_t>(index)] = false;
            if (index == itemIndex_ && !multiSelect_) itemIndex_ = -1;
            break;
        case rtl::TStringsChange::Cleared:
        case rtl::TStringsChange::Reset:
            selected_.assign(static_cast<size_t>(items_->Count()), false);
            itemIndex_ = -1;
            anchor_ = -1;
            break;
    }
}

// Values out of range become -1. In multi-select a -1 is ignored and the old index is kept.
void TCustomListBox::SetItemIndex(int v) {
    if (v < 0 || v >= items_->Count()) v = -1;
    if (!multiSelect_ || v >= 0) itemIndex_ = v;
}

// Switching mode unselects every item. Leaving multi-select also drops the index, while entering
// it keeps the index.
void TCustomListBox::SetMultiSelect(bool v) {
    if (v == multiSelect_) return;
    multiSelect_ = v;
    selected_.assign(static_cast<size_t>(items_->Count()), false);
    if (!v) itemIndex_ = -1;
}

// Throws EListError for a bad index. In single-select the answer is whether the item is the chosen
// one.
bool TCustomListBox::Selected(int i) const {
    if (i < 0 || i >= items_->Count()) throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {i}));
    return multiSelect_ ? static_cast<bool>(selected_[static_cast<size_t>(i)]) : i == itemIndex_;
}

void TCustomListBox::SetSelected(int i, bool v) {
    if (i < 0 || i >= items_->Count()) throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {i}));
    if (multiSelect_) {
        selected_[static_cast<size_t>(i)] = v;
    } else if (v) {
        itemIndex_ = i;
    } else if (itemIndex_ == i) {
        itemIndex_ = -1;
    }
}

// -1 marks single-select, where no flags are counted.
int TCustomListBox::SelCount() const {
    if (!multiSelect_) return -1;
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void TCustomListBox::ClearSelection() {
    if (multiSelect_) {
        selected_.assign(static_cast<size_t>(items_->Count()), false);
    } else {
        itemIndex_ = -1;
    }
}

// Has no effect in single-select.
void TCustomListBox::SelectAll() {
    if (multiSelect_) selected_.assign(static_cast<size_t>(items_->Count()), true);
}

void TCustomListBox::SetSorted(bool v) {
    if (v == items_->Sorted()) return;
    items_->SetSorted(v);
}

// Single-select just chooses the item. Multi-select without ExtendedSelect toggles it. With
// ExtendedSelect, Shift selects from the anchor to the item, clearing the rest unless Ctrl is
// held, and keeps the anchor: anchor 2 and a Shift click on 5 select 2 through 5. Without an
// anchor, only the item is selected. Ctrl alone toggles the item and moves the anchor to it; a
// plain click selects just the item and anchors there. Click is raised after each of these.
void TCustomListBox::SelectItem(int index, TShiftState shift) {
    if (!Enabled() || index < 0 || index >= items_->Count()) return;
    if (GetParentForm(this) && CanFocus() && !Focused()) SetFocus();
    if (!multiSelect_) {
        itemIndex_ = index;
    } else if (!extendedSelect_) {
        selected_[static_cast<size_t>(index)] = !selected_[static_cast<size_t>(index)];
        itemIndex_ = index;
    } else if (shift & ssShift) {
        const int from = anchor_ >= 0 ? anchor_ : index;
        if (!(shift & ssCtrl)) selected_.assign(selected_.size(), false);
        for (int i = std::min(from, index); i <= std::max(from, index); ++i) selected_[static_cast<size_t>(i)] = true;
        itemIndex_ = index;
    } else if (shift & ssCtrl) {
        selected_[static_cast<size_t>(index)] = !selected_[static_cast<size_t>(index)];
        itemIndex_ = anchor_ = index;
    } else {
        selected_.assign(selected_.size(), false);
        selected_[static_cast<size_t>(index)] = true;
        itemIndex_ = anchor_ = index;
    }
    Click();
}

const rtl::ClassInfo& TListBox::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TListBox>("TListBox", &TCustomListBox::StaticClassInfo()).Build();
    return info;
}

}  // namespace ui
