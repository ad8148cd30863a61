/*
 * A radio-button control that draws itself, circle and caption, into its own bitmap, and publishes
 * its properties through a class-info builder. Checking a button unchecks every other
 * TTgRadioButton under the same parent, gives the checked one the tab stop, then sends CM_CHANGED
 * and a click. Ctl3D and BiDiMode follow the parent's published values while their Parent flags
 * are set, and are re-read when the parent changes. Clicks, the space key and the caption's
 * accelerator reach SetChecked or SetFocus through UserClick, KeyUp and DialogChar.
 */
#include "module/controls/TgRadioButton.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/ui/Forms.h"

using namespace ui;

const rtl::EnumInfo& BiDiModeEnum() {
    static const rtl::EnumInfo info{"TBiDiMode",
                               {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"}};
    return info;
}

namespace {

// An ordinal property of the control's parent, when the parent publishes one of that name.
std::optional<int64_t> ParentPublishedOrd(const TControl* control, std::string_view name) {
    // Reads the value through the parent's published type information. There is no value when
    // there is no parent, no property of that name, the property is not ordinal, or it has no
    // getter.
    const TWinControl* parent = control ? control->Parent() : nullptr;
    if (!parent) return std::nullopt;
    const rtl::PropInfo* p = rtl::GetPropInfo(parent, name);
    if (!p || !p->IsOrdinal() || !p->GetOrd) return std::nullopt;
    return p->GetOrd(*parent);
}

}  // namespace

// No value means "keep your own": either following is off or the parent publishes no Ctl3D. Any
// non-zero value reads as true.
std::optional<bool> FollowedCtl3D(const TControl* control, bool followsParent) {
    if (!followsParent) return std::nullopt;
    const std::optional<int64_t> v = ParentPublishedOrd(control, "Ctl3D");
    if (!v) return std::nullopt;
    return *v != 0;
}

std::optional<TBiDiMode> FollowedBiDiMode(const TControl* control, bool followsParent) {
    if (!followsParent) return std::nullopt;
    const std::optional<int64_t> v = ParentPublishedOrd(control, "BiDiMode");
    // An out-of-range value, such as 7, is ignored rather than cast.
    if (!v || *v < 0 || *v > static_cast<int64_t>(TBiDiMode::bdRightToLeftReadingOnly)) return std::nullopt;
    return static_cast<TBiDiMode>(*v);
}

namespace {

// The character a caption marks as its accelerator ("&x"); 0 when none.
char AccelChar(std::string_view caption) {
    // "&&" is a literal ampersand and is skipped, so "Save && &Quit" gives 'Q'. A trailing '&'
    // gives 0.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') return caption[i + 1];
        ++i;
    }
    return 0;
}

}  // namespace

const rtl::ClassInfo& TTgRadioButton::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TTgRadioButton>("TTgRadioButton", &TButtonControl::StaticClassInfo())
            .Enum("Alignment", LeftRightEnum(), &TTgRadioButton::Alignment, &TTgRadioButton::SetAlignment,
                  static_cast<int>(TAlignment::taRightJustify))
            .Enum("BiDiMode", BiDiModeEnum(), &TTgRadioButton::BiDiMode, &TTgRadioButton::SetBiDiMode, 0)
            .Str("Caption", &TTgRadioButton::Caption, &TTgRadioButton::SetCaption)
            .Bool("Checked", &TTgRadioButton::Checked, &TTgRadioButton::SetChecked, false)
            .Bool("Ctl3D", &TTgRadioButton::Ctl3D, &TTgRadioButton::SetCtl3D, true)
            .Bool("ParentBiDiMode", &TTgRadioButton::ParentBiDiMode, &TTgRadioButton::SetParentBiDiMode, true)
            .Bool("ParentCtl3D", &TTgRadioButton::ParentCtl3D, &TTgRadioButton::SetParentCtl3D, true)
            .Bool("TabStop", &TTgRadioButton::TabStop, &TTgRadioButton::SetTabStop, false)
            .Build();
    return info;
}

TTgRadioButton::TTgRadioButton(rtl::TComponent* owner) : TButtonControl(owner) {
    // The initial size is 113 by 17 pixels.
    SetBoundsDirect(0, 0, 113, 17);
    // The checked button of a group holds the group's tab stop.
    SetTabStop(false);
}

TTgRadioButton::~TTgRadioButton() = default;

// The early return ends the recursion: unchecked siblings return before Changed and Click, so only
// the newly checked button reports.
void TTgRadioButton::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    SetTabStop(v);
    Repaint();
    if (!v) return;
    if (TWinControl* p = Parent()) {
        // A copy: a sibling's handlers may change the parent's children.
        const std::vector<TControl*> siblings = p->ControlList();
        for (TControl* c : siblings) {
            if (auto* r = dynamic_cast<TTgRadioButton*>(c); r && r != this) r->SetChecked(false);
        }
    }
    Changed();
    // clicksDisabled_ is set only by UserClick while it moves the focus.
    if (!clicksDisabled_) Click();
}

// The button sends CM_CHANGED to itself with its own address as the parameter.
void TTgRadioButton::Changed() { Perform(CM_CHANGED, 0, reinterpret_cast<intptr_t>(this)); }

void TTgRadioButton::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    RecreateWnd();
}

void TTgRadioButton::SetCtl3D(bool v) {
    if (v == ctl3D_) return;
    ctl3D_ = v;
    // An explicit value stops following the parent.
    parentCtl3D_ = false;
    RecreateWnd();
}

void TTgRadioButton::SetParentCtl3D(bool v) {
    if (v == parentCtl3D_) return;
    parentCtl3D_ = v;
    // Turning following on reads the parent's value now; turning it off keeps the current value.
    ParentCtl3DChanged();
}

void TTgRadioButton::ParentCtl3DChanged() {
    const std::optional<bool> v = FollowedCtl3D(this, parentCtl3D_);
    if (!v || *v == ctl3D_) return;
    ctl3D_ = *v;
    RecreateWnd();
}

// Bidirectional mode only changes the drawing, so a repaint is enough, unlike Alignment and Ctl3D.
void TTgRadioButton::SetBiDiMode(TBiDiMode v) {
    if (v == biDiMode_) return;
    biDiMode_ = v;
    parentBiDiMode_ = false;
    Repaint();
}

void TTgRadioButton::SetParentBiDiMode(bool v) {
    if (v == parentBiDiMode_) return;
    parentBiDiMode_ = v;
    ParentBiDiModeChanged();
}

void TTgRadioButton::ParentBiDiModeChanged() {
    // Repainted even when the mode stays.
    const std::optional<TBiDiMode> v = FollowedBiDiMode(this, parentBiDiMode_);
    if (!v) return;
    biDiMode_ = *v;
    Repaint();
}

void TTgRadioButton::SetParent(TWinControl* parent) {
    // The base runs first so that Parent() already names the new parent when the values are read.
    TButtonControl::SetParent(parent);
    ParentCtl3DChanged();
    ParentBiDiModeChanged();
}

void TTgRadioButton::RecreateWnd() {
    // A button without a window gets none here. With one, the old window is destroyed and Handle()
    // creates a new one.
    if (HandleAllocated()) {
        DestroyHandle();
        Handle();
    }
    Repaint();
}

// ---- Notifications ------------------------------------------------------------------------------

void TTgRadioButton::UserClick() {
    // A disabled button ignores the click. If focusing fails to leave it focused, the button is
    // not checked. The flag is restored on either path, and on an exception too.
    if (!Enabled()) return;
    if (!Focused() && GetParentForm(this) && CanFocus()) {
        // Taking the focus is no click of its own.
        clicksDisabled_ = true;
        try {
            SetFocus();
        } catch (...) {
            clicksDisabled_ = false;
            throw;
        }
        clicksDisabled_ = false;
        if (!Focused()) return;
    }
    SetChecked(true);
}

void TTgRadioButton::UserDblClick() {
    if (Enabled()) DblClick();
}

bool TTgRadioButton::KeyUp(uint16_t& key, TShiftState shift) {
    // A key the base handles is not seen here. Space checks the button, yet the result is still
    // false.
    if (TButtonControl::KeyUp(key, shift)) return true;
    if (key == VK_SPACE && Enabled()) SetChecked(true);
    return false;
}

bool TTgRadioButton::DialogChar(char c) {
    const char accel = AccelChar(Caption());
    // Matching ignores case. A match only moves the focus; it does not check the button.
    if (!accel || std::toupper(static_cast<unsigned char>(accel)) != std::toupper(static_cast<unsigned char>(c))) {
        return false;
    }
    if (!CanFocus()) return false;
    SetFocus();
    return true;
}

void TTgRadioButton::WndProc(TMessage& m) {
    switch (m.Msg) {
        // Answered here and not passed to the base: 1 when the character was the accelerator.
        case CM_DIALOGCHAR: m.Result = DialogChar(static_cast<char>(m.WParam)) ? 1 : 0; return;
        case CM_ENABLEDCHANGED:
        case CM_TEXTCHANGED:
        case CM_FONTCHANGED: Repaint(); break;
        default: break;
    }
    TButtonControl::WndProc(m);
}

// ---- Painting -----------------------------------------------------------------------------------

int TTgRadioButton::CaptionOffset(int size) {
    struct Step {
        int upTo, offset;
    };
    static constexpr Step kSteps[] = {{8, 17},  {15, 19}, {17, 20}, {23, 21}, {29, 23},
                                      {35, 25}, {41, 27}, {43, 29}, {60, 31}, {80, 39}};
    if (size < 1) return 44;
    for (const Step& s : kSteps) {
        if (size <= s.upTo) return s.offset;
    }
    return 44;
}

TCanvas* TTgRadioButton::Canvas() {
    // The bitmap is painted again whenever it is missing or differs from the control's size, with
    // negative sizes taken as 0.
    if (!surface_ || surface_->Width() != std::max(Width(), 0) || surface_->Height() != std::max(Height(), 0)) Paint();
    return surface_->Canvas();
}

void TTgRadioButton::Repaint() {
    // Until something asks for the canvas, changes cost no drawing.
    if (surface_) Paint();
}

void TTgRadioButton::Paint() {
    if (!surface_) surface_ = std::make_unique<TBitmap>();
    surface_->SetSize(std::max(Width(), 0), std::max(Height(), 0));
    TCanvas& c = *surface_->Canvas();
    c.Brush()->SetStyle(TBrushStyle::bsSolid);
    c.Brush()->SetColor(Color());
    c.FillRect(0, 0, surface_->Width(), surface_->Height());
    PaintCircle(c);
    PaintCaption(c);
}

void TTgRadioButton::PaintCircle(TCanvas& c) {
    // The platform's part: a 13-pixel circle at the side the alignment gives it, centred
    // vertically, with the dot when checked.
    constexpr int kRadius = 6;
    // Right-justified puts the circle at the left edge (cx = 6); otherwise it sits at the right
    // edge.
    const int cx = alignment_ == TAlignment::taRightJustify ? kRadius : Width() - 1 - kRadius;
    const int cy = (Height() - 1) / 2;
    const TColor face = Enabled() ? clWindow : clBtnFace;
    const TColor mark = Enabled() ? clWindowText : clGrayText;
    for (int dy = -kRadius; dy <= kRadius; ++dy) {
        for (int dx = -kRadius; dx <= kRadius; ++dx) {
            const int d2 = dx * dx + dy * dy;
            // Points with dx² + dy² up to 39 are drawn. Those above 25 form the shadow ring, and
            // those up to 5 form the dot. So (6,0) at 36 is ring, (6,2) at 40 is skipped, and
            // (2,1) at 5 is dot.
            if (d2 > kRadius * kRadius + kRadius / 2) continue;
            TColor colour = d2 > (kRadius - 1) * (kRadius - 1) ? clBtnShadow : face;
            if (checked_ && d2 <= 5) colour = mark;
            c.SetPixels(cx + dx, cy + dy, colour);
        }
    }
}

void TTgRadioButton::PaintCaption(TCanvas& c) {
    TRect r = ClientRect();
    const int offset = CaptionOffset(Font()->Size());
    // The caption's side of the circle: to its right as the class draws it; a left-justified
    // button has its circle at the right, so the caption's area ends the offset before it.
    if (alignment_ == TAlignment::taRightJustify) {
        r.Left += offset;
    } else {
        r.Right -= offset;
    }
    c.Pen()->SetStyle(TPenStyle::psSolid);
    c.Pen()->SetColor(Color());
    c.Brush()->SetStyle(TBrushStyle::bsSolid);
    c.Brush()->SetColor(Color());
    // Paints the caption area, widened by 4 pixels on each side, in the control's colour to clear
    // earlier text.
    c.Rectangle(r.Left - 4, r.Top - 4, r.Right + 4, r.Bottom + 4);
    c.Font()->Assign(*Font());
    const std::string text = StripAccelChars(Caption());
    // Accelerator ampersands are stripped and the text is centred vertically. At font size 10 a
    // right-justified caption starts 19 pixels in.
    c.TextOut(r.Left, r.Top + (r.Height() - c.TextHeight(text)) / 2, text);
}
