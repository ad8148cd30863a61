/*
 * A flat glyph button that is bound to one window control and sits beside it. It follows the
 * control's position through AlignToControl, and FreeNotification clears the binding when the
 * control is freed. A click focuses the control and sends WM_OPENLOOKUP to the control's owner
 * window. SetF2Control refuses a control that a sibling TF2Button under the same parent already
 * serves.
 */
#include "module/controls/F2Button.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowSystem.h"

using namespace ui;

void SendLookupRequest(TWinControl* control) {
    if (!control) return;
    auto* owner = dynamic_cast<TWinControl*>(control->Owner());
    if (!owner) return;
    // The control's pointer travels in the message's last parameter, so the receiving window knows
    // which control the lookup is for.
    WindowSystem().SendMessage(owner->Handle(), WM_OPENLOOKUP, 0, reinterpret_cast<intptr_t>(control));
}

const rtl::ClassInfo& TF2Button::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TF2Button>("TF2Button", &TGSpeedButton::StaticClassInfo())
                                      .Bool("AutoAlign", &TF2Button::AutoAlign, &TF2Button::SetAutoAlign, true)
                                      .Object<TWinControl>("F2Control", &TF2Button::F2Control, &TF2Button::SetF2Control)
                                      .Int("Gap", &TF2Button::Gap, &TF2Button::SetGap, 2)
                                      .Build();
    return info;
}

TF2Button::TF2Button(rtl::TComponent* owner) : TGSpeedButton(owner) {
    SetFlat(true);
    SetGlyphIndex(8);
}

void TF2Button::Destroy() {
    if (f2Control_) f2Control_->RemoveFreeNotification(this);
    f2Control_ = nullptr;
    TGSpeedButton::Destroy();
}

void TF2Button::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TGSpeedButton::Notification(component, operation);
    // Clears the binding when the bound control is freed, so the button never reads a freed
    // control.
    if (operation == rtl::TOperation::opRemove && component == f2Control_) f2Control_ = nullptr;
}

void TF2Button::SetF2Control(TWinControl* control) {
    if (control) {
        // The rule looks among the components the parent owns, as the class has always done;
        // without a parent there is nothing to look through.
        if (TWinControl* parent = Parent()) {
            for (rtl::TComponent* c : parent->ComponentList()) {
                auto* other = dynamic_cast<TF2Button*>(c);
                if (other && other != this && other->f2Control_ == control) {
                    MessageDlg("不能同时有两个 F2Button 指到同一个 Edit.", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                    return;
                }
            }
        }
        // A control that is already bound returns before realigning. Passing nullptr skips both
        // the sibling check and this test, and always unbinds.
        if (control == f2Control_) return;
    }
    // The notification link is moved from the old control to the new one, so only the bound
    // control can clear f2Control_.
    if (f2Control_) f2Control_->RemoveFreeNotification(this);
    f2Control_ = control;
    if (control) control->FreeNotification(this);
    AlignToControl();
}

void TF2Button::SetAutoAlign(bool v) {
    autoAlign_ = v;
    AlignToControl();
}

void TF2Button::SetGap(uint8_t v) {
    if (v == gap_) return;
    gap_ = v;
    AlignToControl();
}

void TF2Button::AlignToControl() {
    if (!f2Control_ || !autoAlign_) return;
    const int h = f2Control_->Height();
    // The button is square, with the control's height as its side. For example, a control at Left
    // 10, Top 5, Width 100, Height 24 with Gap 2 puts the button at (112, 5), 24×24.
    SetBounds(f2Control_->Left() + f2Control_->Width() + gap_, f2Control_->Top(), h, h);
}

void TF2Button::Click() {
    TGSpeedButton::Click();
    // The click handler may have unbound or freed the control: read the binding afresh.
    if (!f2Control_ || !f2Control_->Enabled()) return;
    if (f2Control_->CanFocus()) f2Control_->SetFocus();
    // The request goes out only when the control really has the focus. If CanFocus failed,
    // SetFocus was not called and no request is sent.
    if (f2Control_ && f2Control_->Focused()) SendLookupRequest(f2Control_);
}
