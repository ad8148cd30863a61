/*
 * Implements the spin buttons and the spin edit that embeds them. A button press checks that the
 * buttons are enabled, moves the focus, then raises OnUpClick or OnDownClick. The spin edit wires
 * these events to UpClick and DownClick, which read Value from the text, add or take Increment in
 * 64-bit arithmetic and write the result through SetValue, which clamps it with CheckValue. The Up
 * and Down keys take the same path, IsValidChar filters typed characters, and leaving the edit
 * corrects a value outside the bounds.
 */
#include "platform/ui/Spin.h"

#include <algorithm>
#include <climits>

#include "platform/ui/Forms.h"

namespace ui {

// ---- TSpinButton ---------------------------------------------------------------------------------

const rtl::ClassInfo& TSpinButton::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TSpinButton>("TSpinButton", &TWinControl::StaticClassInfo())
                                      .Object<TWinControl>("FocusControl", &TSpinButton::FocusControl, &TSpinButton::SetFocusControl)
                                      .Event("OnDownClick", &TSpinButton::OnDownClick)
                                      .Event("OnUpClick", &TSpinButton::OnUpClick)
                                      .Build();
    return info;
}

// The buttons start 20 by 18.
TSpinButton::TSpinButton(rtl::TComponent* owner) : TWinControl(owner) { SetBoundsDirect(0, 0, 20, 18); }

void TSpinButton::Destroy() {
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = nullptr;
    TWinControl::Destroy();
}

void TSpinButton::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TSpinButton::SetFocusControl(TWinControl* v) {
    if (v == focusControl_) return;
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = v;
    if (v) v->FreeNotification(this);
}

// Does nothing outside a form. The focus control is preferred when it is a tab stop that can take
// the focus and does not have it. Otherwise, including when it already has the focus, the buttons
// take the focus if they are a tab stop, can take it and lack it.
void TSpinButton::TakeFocus() {
    if (!GetParentForm(this)) return;
    if (focusControl_ && focusControl_->TabStop() && focusControl_->CanFocus() && !focusControl_->Focused()) {
        focusControl_->SetFocus();
    } else if (TabStop() && !Focused() && CanFocus()) {
        SetFocus();
    }
}

void TSpinButton::ClickUp() {
    // A disabled button neither takes the focus nor raises its event.
    if (!Enabled()) return;
    TakeFocus();
    OnUpClick(this);
}

void TSpinButton::ClickDown() {
    if (!Enabled()) return;
    TakeFocus();
    OnDownClick(this);
}

// ---- TSpinEdit -------------------------------------------------------------------------------------

const rtl::ClassInfo& TSpinEdit::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TSpinEdit>("TSpinEdit", &TCustomEdit::StaticClassInfo())
                                      .Bool("EditorEnabled", &TSpinEdit::EditorEnabled, &TSpinEdit::SetEditorEnabled, true)
                                      .Int("Increment", &TSpinEdit::Increment, &TSpinEdit::SetIncrement, 1)
                                      .Int("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue)
                                      .Int("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue)
                                      .Int("Value", &TSpinEdit::Value, &TSpinEdit::SetValue)
                                      .Build();
    return info;
}

// The buttons are owned and parented by the edit and name it as their focus control, so a press
// focuses the edit before changing its value. The text starts as "0", and AlignControls places the
// buttons at once.
TSpinEdit::TSpinEdit(rtl::TComponent* owner) : TCustomEdit(owner) {
    button_ = new TSpinButton(this);
    button_->SetBounds(0, 0, 15, 17);
    button_->SetParent(this);
    button_->SetFocusControl(this);
    button_->OnUpClick = rtl::TNotifyEvent(this, &TSpinEdit::UpClick);
    button_->OnDownClick = rtl::TNotifyEvent(this, &TSpinEdit::DownClick);
    SetText("0");
    AlignControls(nullptr);
}

void TSpinEdit::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TCustomEdit::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && component == button_) button_ = nullptr;
}

// The bounds apply only when they differ, so with the default 0 and 0 any value passes. With
// MinValue 1 and MaxValue 10, 12 gives 10 and -3 gives 1.
int32_t TSpinEdit::CheckValue(int32_t v) const {
    if (maxValue_ != minValue_) {
        if (v < minValue_) return minValue_;
        if (v > maxValue_) return maxValue_;
    }
    return v;
}

// Text that is not a whole number reads as MinValue, without clamping. With MinValue 5, "abc"
// reads 5, while "99" with MaxValue 10 reads 99.
int32_t TSpinEdit::Value() const {
    int v = 0;
    return rtl::TryStrToInt(Text(), v) ? v : minValue_;
}

void TSpinEdit::SetValue(int32_t v) { SetText(rtl::IntToStr(CheckValue(v))); }

// With a 13-pixel font: 13 + 13/4 + 2 = 18. With a 20-pixel font: 20 + 16/4 + 2 = 26.
int TSpinEdit::MinHeight() const {
    constexpr int systemFontHeight = 16;
    const int h = TextHeight(*Font());
    return h + std::min(h, systemFontHeight) / 4 + 2;
}

void TSpinEdit::SetBounds(int left, int top, int width, int height) {
    TCustomEdit::SetBounds(left, top, width, std::max(height, MinHeight()));
}

// For an edit 121 wide and 21 high with buttons 15 wide, the buttons go to x 101 and top 0, with
// height 16.
void TSpinEdit::AlignControls(TControl* moved) {
    TCustomEdit::AlignControls(moved);
    // The buttons stand at the right, inside the sunken border.
    if (button_) button_->SetBounds(Width() - button_->Width() - 5, 0, button_->Width(), Height() - 5);
}

// The decimal separator passes although Value reads only whole numbers. With EditorEnabled off,
// every printable character and backspace are refused, while other control characters such as Tab
// and Escape still pass.
bool TSpinEdit::IsValidChar(char key) const {
    const auto k = static_cast<unsigned char>(key);
    bool ok = key == rtl::FormatSettings().DecimalSeparator || key == '+' || key == '-' || (key >= '0' && key <= '9') ||
              (k < 0x20 && key != '\r');
    if (!editorEnabled_ && ok && (k >= 0x20 || key == '\b' || k == VK_DELETE)) ok = false;
    return ok;
}

// Up and Down change the value before the base class sees the key, and the key is still passed on.
bool TSpinEdit::KeyDown(uint16_t& key, TShiftState shift) {
    if (key == VK_UP) {
        UpClick(this);
    } else if (key == VK_DOWN) {
        DownClick(this);
    }
    return TCustomEdit::KeyDown(key, shift);
}

// A refused character is set to 0 and reported as handled, so the edit's TypeText does not insert
// it.
bool TSpinEdit::KeyPress(char& key) {
    if (!IsValidChar(key)) {
        key = 0;
        return true;
    }
    return TCustomEdit::KeyPress(key);
}

// A read-only edit does not change. The sum is taken in 64 bits and clamped to the 32-bit range
// before CheckValue, so a Value of 2147483647 plus 1 stays 2147483647.
void TSpinEdit::UpClick(rtl::TObject*) {
    if (ReadOnly()) return;
    SetValue(static_cast<int32_t>(std::clamp<int64_t>(int64_t{Value()} + increment_, INT32_MIN, INT32_MAX)));
}

void TSpinEdit::DownClick(rtl::TObject*) {
    if (ReadOnly()) return;
    SetValue(static_cast<int32_t>(std::clamp<int64_t>(int64_t{Value()} - increment_, INT32_MIN, INT32_MAX)));
}

// On entering with AutoSelect, the whole text is selected before the base class handles the
// message.
void TSpinEdit::WndProc(TMessage& m) {
    if (m.Msg == CM_ENTER && AutoSelect()) SelectAll();
    TCustomEdit::WndProc(m);
    // Leaving corrects a value outside the bounds (after the exit event).
    if (m.Msg == CM_EXIT && CheckValue(Value()) != Value()) SetValue(Value());
}

}  // namespace ui
