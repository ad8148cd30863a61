/*
 * Keeps a label attached to one input control, taking its caption from the display label of the
 * control's data field and placing it beside the control. Every setter, and Loaded, calls
 * RefreshCaption and then AlignLabel. StaticClassInfo describes the published properties for
 * streaming.
 */
#include "module/controls/DBLabel.h"

#include "platform/data/DB.h"
#include "platform/ui/Dialogs.h"

using namespace ui;

// The order matches TPos, so the ordinal 1 given for Pos is psLeft, which is also pos_'s initial
// value.
const rtl::EnumInfo& PosEnum() {
    static const rtl::EnumInfo info{"TPos", {"psTop", "psLeft", "psRight", "psBottom"}};
    return info;
}

const rtl::ClassInfo& TDBLabel::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TDBLabel>("TDBLabel", &TLabel::StaticClassInfo())
                                      .Bool("AutoAlign", &TDBLabel::AutoAlign, &TDBLabel::SetAutoAlign, true)
                                      .Bool("AutoCaption", &TDBLabel::AutoCaption, &TDBLabel::SetAutoCaption, true)
                                      .Object<TWinControl>("FocusControl", &TDBLabel::FocusControl, &TDBLabel::SetFocusControl)
                                      .Int("Gap", &TDBLabel::Gap, &TDBLabel::SetGap, 4)
                                      .Enum("Pos", PosEnum(), &TDBLabel::Pos, &TDBLabel::SetPos, 1)
                                      .Build();
    return info;
}

// The fixed caption stays until RefreshCaption finds a field for a control.
TDBLabel::TDBLabel(rtl::TComponent* owner) : TLabel(owner) { SetCaption("挂靠标签"); }

void TDBLabel::SetAutoAlign(bool v) {
    autoAlign_ = v;
    RefreshCaption();
    AlignLabel();
}

void TDBLabel::SetAutoCaption(bool v) {
    autoCaption_ = v;
    RefreshCaption();
    AlignLabel();
}

// Unlike SetAutoAlign and SetAutoCaption, an unchanged value skips the refresh and realignment.
void TDBLabel::SetGap(uint8_t v) {
    if (v == gap_) return;
    gap_ = v;
    RefreshCaption();
    AlignLabel();
}

void TDBLabel::SetPos(TPos v) {
    if (v == pos_) return;
    pos_ = v;
    RefreshCaption();
    AlignLabel();
}

void TDBLabel::SetFocusControl(TWinControl* c) {
    if (c && Parent()) {
        // Only components in the parent's ComponentList are checked, and the refusal happens
        // before anything changes.
        for (rtl::TComponent* other : Parent()->ComponentList()) {
            auto* label = dynamic_cast<TDBLabel*>(other);
            if (label && label != this && label->FocusControl() == c) {
                MessageDlg("不能同时有两个 DBLabel 指到同一个 Control.", TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                return;
            }
        }
    }
    // Setting the same control again does nothing; a null control is passed on, and the refresh
    // and alignment then return at once.
    if (c && c == FocusControl()) return;
    TLabel::SetFocusControl(c);
    RefreshCaption();
    AlignLabel();
}

void TDBLabel::RefreshCaption() {
    TWinControl* control = FocusControl();
    if (!autoCaption_ || !control) return;
    const rtl::PropInfo* sourceProp = rtl::GetPropInfo(control, "DataSource");
    // Each property is checked for kind and getter, so a control without DataSource or DataField,
    // or with either of another type, leaves the caption as it is.
    if (!sourceProp || sourceProp->Kind != rtl::TypeKind::Class || !sourceProp->GetObject) return;
    auto* source = dynamic_cast<data::TDataSource*>(sourceProp->GetObject(*control));
    if (!source || !source->DataSet()) return;
    const rtl::PropInfo* fieldProp = rtl::GetPropInfo(control, "DataField");
    if (!fieldProp || fieldProp->Kind != rtl::TypeKind::String || !fieldProp->GetStr) return;
    if (data::TField* field = source->DataSet()->FindField(fieldProp->GetStr(*control))) SetCaption(field->DisplayLabel());
}

void TDBLabel::AlignLabel() {
    TWinControl* c = FocusControl();
    if (!autoAlign_ || !c) return;
    const int w = Width(), h = Height(), g = gap_;
    // Example: a control at top 100 and 21 high with a 13-high label gives 100 + 10 - 6 = 104;
    // equal heights keep the same top.
    const int centred = c->Height() == h ? c->Top() : c->Top() + c->Height() / 2 - h / 2;
    int left = 0, top = 0;
    switch (pos_) {
        case TPos::psTop:
            left = c->Left();
            top = c->Top() - h - g;
            break;
        case TPos::psLeft:
            left = c->Left() - w - g;
            top = centred;
            break;
        case TPos::psRight:
            left = c->Left() + c->Width() + g;
            top = centred;
            break;
        case TPos::psBottom:
            left = c->Left();
            top = c->Top() + c->Height() + g;
            break;
    }
    if (top < 0) top = 0;
    // Top is clamped for every position, but left only for psLeft and psRight, where it is
    // computed from the control's left edge.
    if ((pos_ == TPos::psLeft || pos_ == TPos::psRight) && left < 0) left = 0;
    SetBounds(left, top, w, h);
}

void TDBLabel::Loaded() {
    TLabel::Loaded();
    RefreshCaption();
    AlignLabel();
}
