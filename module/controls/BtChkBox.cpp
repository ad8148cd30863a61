/*
 * Implements a check box that paints itself on an off-screen bitmap, taking its picture from one
 * of three glyph strips chosen by its state, and describes its published properties for streaming.
 * SetGlyph copies a given bitmap or draws the built-in picture, then derives the strip's image
 * count from its shape; Paint and CaptionRect divide the strip's width by that count to cut out
 * one image. Mouse release, the space key and Click all end in Toggle, which goes through
 * SetState; DialogChar calls Toggle directly, so it runs no OnClick. The glyph sits on the side
 * opposite the caption, whose place CaptionRect works out.
 */
#include "module/controls/BtChkBox.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/Forms.h"

using namespace ui;

// The names follow TDragMode's order, so the ordinal 0 given for DragMode in StaticClassInfo is
// dmManual, the field's initial value.
const rtl::EnumInfo& DragModeEnum() {
    static const rtl::EnumInfo info{"TDragMode", {"dmManual", "dmAutomatic"}};
    return info;
}

void LoadBitCheckBoxGlyph(TCheckBoxState state, TBitmap* out) {
    if (!out) return;
    constexpr TColor olive = 0x008080, shadow = 0x808080, dark = 0x404040, light = 0xC0C0C0, white = 0xFFFFFF;
    // The olive fill reaches the bottom-left pixel (0, 13), which the box (columns 3 to 15, rows 0
    // to 12) never covers.
    out->SetSize(19, 14);
    TCanvas* c = out->Canvas();
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(olive);
    c->FillRect(0, 0, 19, 14);
    // The sunken box at (3, 0) - (16, 13): shadow and dark lines top and left, white and
    // light ones bottom and right.
    const bool grayed = state == TCheckBoxState::cbGrayed;
    c->Brush()->SetColor(grayed ? light : white);
    c->FillRect(5, 2, 14, 11);
    // Both lambdas include both ends, so hline(3, 15, ...) sets 13 pixels.
    auto hline = [&](int x0, int x1, int y, TColor col) {
        for (int x = x0; x <= x1; ++x) c->SetPixels(x, y, col);
    };
    auto vline = [&](int x, int y0, int y1, TColor col) {
        for (int y = y0; y <= y1; ++y) c->SetPixels(x, y, col);
    };
    hline(3, 15, 0, shadow);
    vline(3, 0, 12, shadow);
    // Later lines overwrite corners: (3, 12) is first set to shadow by the left line, then to
    // white here.
    hline(3, 15, 12, white);
    vline(15, 0, 12, white);
    hline(4, 14, 1, dark);
    vline(4, 1, 11, dark);
    hline(4, 14, 11, light);
    vline(14, 1, 11, light);
    if (state == TCheckBoxState::cbUnchecked) return;
    // The check mark, three pixels high, inside the 9 x 9 well starting at (5, 2).
    static const int tops[7] = {3, 4, 5, 4, 3, 2, 1};
    const TColor mark = grayed ? shadow : 0x000000;
    // Traced: column 6 (i = 0) gets rows 5 to 7, column 8 (i = 2) the lowest rows 7 to 9, and
    // column 12 (i = 6) rows 3 to 5, so the mark dips and then rises to the right.
    for (int i = 0; i < 7; ++i) vline(5 + 1 + i, 2 + tops[i], 2 + tops[i] + 2, mark);
}

namespace {
// Whether the key is the accelerator of the caption ("&x", not "&&").
bool IsAccel(char key, const std::string& caption) {
    // The loop stops one short of the end because a trailing '&' has no key after it; only the
    // first single '&' counts, so for "Save && &Quit" the "&&" is skipped and 'q' matches.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        // The cast to unsigned char keeps std::toupper defined for bytes above 127.
        return std::toupper(static_cast<unsigned char>(caption[i + 1])) == std::toupper(static_cast<unsigned char>(key));
    }
    return false;
}
}  // namespace

const rtl::ClassInfo& TBitCheckBox::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TBitCheckBox>("TBitCheckBox", &TWinControl::StaticClassInfo())
            .Enum("Alignment", LeftRightEnum(), &TBitCheckBox::Alignment, &TBitCheckBox::SetAlignment, 1)
            .Bool("AllowGrayed", &TBitCheckBox::AllowGrayed, &TBitCheckBox::SetAllowGrayed, false)
            .Str("Caption", &TBitCheckBox::Caption, &TBitCheckBox::SetCaption)
            .Bool("Checked", &TBitCheckBox::Checked, &TBitCheckBox::SetChecked, false)
            .Object<TBitmap>("CheckedGlyph", &TBitCheckBox::CheckedGlyph, &TBitCheckBox::SetCheckedGlyph)
            .Int("CheckedNumGlyphs", &TBitCheckBox::CheckedNumGlyphs, &TBitCheckBox::SetCheckedNumGlyphs, 1)
            .Bool("Ctl3D", &TBitCheckBox::Ctl3D, &TBitCheckBox::SetCtl3D)
            .Int("DragCursor", &TBitCheckBox::DragCursor, &TBitCheckBox::SetDragCursor, -12, &CursorIdents())
            .Enum("DragMode", DragModeEnum(), &TBitCheckBox::DragMode, &TBitCheckBox::SetDragMode, 0)
            .Object<TBitmap>("GrayedGlyph", &TBitCheckBox::GrayedGlyph, &TBitCheckBox::SetGrayedGlyph)
            .Int("GrayedNumGlyphs", &TBitCheckBox::GrayedNumGlyphs, &TBitCheckBox::SetGrayedNumGlyphs, 1)
            .Bool("ParentCtl3D", &TBitCheckBox::ParentCtl3D, &TBitCheckBox::SetParentCtl3D, true)
            .Enum("State", CheckBoxStateEnum(), &TBitCheckBox::State, &TBitCheckBox::SetState, 0)
            .Bool("TabStop", &TBitCheckBox::TabStop, &TBitCheckBox::SetTabStop, true)
            .Object<TBitmap>("UncheckedGlyph", &TBitCheckBox::UncheckedGlyph, &TBitCheckBox::SetUncheckedGlyph)
            .Int("UncheckedNumGlyphs", &TBitCheckBox::UncheckedNumGlyphs, &TBitCheckBox::SetUncheckedNumGlyphs, 1)
            .Event("OnDragDrop", &TBitCheckBox::OnDragDrop)
            .Event("OnDragOver", &TBitCheckBox::OnDragOver)
            .Event("OnEndDrag", &TBitCheckBox::OnEndDrag)
            .Event("OnMouseMove", &TBitCheckBox::OnMouseMove)
            .Event("OnStartDrag", &TBitCheckBox::OnStartDrag)
            .Build();
    return info;
}

// The bitmaps must exist before SetGlyph, which dereferences them; the built-in 19 x 14 pictures
// fail the width-multiple test (19 % 14 is 5), so the counts are set to 1 explicitly.
TBitCheckBox::TBitCheckBox(rtl::TComponent* owner) : TWinControl(owner) {
    SetBoundsDirect(0, 0, 97, 17);
    SetTabStop(true);
    for (auto& g : glyphs_) g = std::make_unique<TBitmap>();
    SetGlyph(kChecked, nullptr);
    SetGlyph(kGrayed, nullptr);
    SetGlyph(kUnchecked, nullptr);
    numGlyphs_[kChecked] = numGlyphs_[kGrayed] = numGlyphs_[kUnchecked] = 1;
}

TBitCheckBox::~TBitCheckBox() = default;

void TBitCheckBox::SetAlignment(TAlignment v) {
    // A check box knows left and right only.
    alignment_ = v == TAlignment::taLeftJustify ? TAlignment::taLeftJustify : TAlignment::taRightJustify;
    Invalidate();
}

void TBitCheckBox::SetState(TCheckBoxState v) {
    // Returning early skips a repaint; Toggle and SetChecked both come through here.
    if (v == state_) return;
    state_ = v;
    Invalidate();
}

// which must be 0, 1 or 2: it indexes both glyphs_ and the states table, whose order matches
// kChecked, kGrayed, kUnchecked.
void TBitCheckBox::SetGlyph(int which, const TBitmap* v) {
    TBitmap* g = glyphs_[which].get();
    if (v) {
        g->Assign(v);
    } else {
        static const TCheckBoxState states[3] = {TCheckBoxState::cbChecked, TCheckBoxState::cbGrayed, TCheckBoxState::cbUnchecked};
        LoadBitCheckBoxGlyph(states[which], g);
    }
    // Painting always leaves out the glyph's transparent colour.
    g->SetTransparent(true);
    // An empty picture has no images to count.
    if (g->Height() > 0 && g->Width() > 0 && g->Width() % g->Height() == 0) SetNumGlyphs(which, g->Width() / g->Height());
    Invalidate();
}

void TBitCheckBox::SetNumGlyphs(int which, int v) {
    // Paint only ever picks image 0 or 1, and the count divides the glyph width, so 0 would divide
    // by zero.
    numGlyphs_[which] = std::clamp(v, 1, 2);
    Invalidate();
}

// The parent's value is read through its property info on every call, and is used only when that
// property is a Boolean with an ordinal getter.
bool TBitCheckBox::Ctl3D() const {
    if (parentCtl3D_ && Parent()) {
        const rtl::PropInfo* p = rtl::GetPropInfo(Parent(), "Ctl3D");
        if (p && p->GetOrd && p->Enum == &rtl::BooleanEnum()) return p->GetOrd(*Parent()) != 0;
    }
    return ctl3D_;
}

void TBitCheckBox::SetCtl3D(bool v) {
    ctl3D_ = v;
    // Turning ParentCtl3D off lets the value just set take effect instead of the parent's.
    parentCtl3D_ = false;
    Invalidate();
}

void TBitCheckBox::Toggle() {
    switch (state_) {
        case TCheckBoxState::cbUnchecked: SetState(allowGrayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked); break;
        case TCheckBoxState::cbChecked: SetState(TCheckBoxState::cbUnchecked); break;
        case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbChecked); break;
    }
}

void TBitCheckBox::Click() {
    // Toggling before the base Click means OnClick already sees the new state.
    Toggle();
    TWinControl::Click();
    if (CanFocus()) SetFocus();
}

bool TBitCheckBox::DialogChar(char key) {
    if (!IsAccel(key, Caption()) || !CanFocus()) return false;
    SetFocus();
    // If the focus change did not take, the state stays as it was, yet the key still counts as
    // handled.
    if (Focused()) Toggle();
    return true;
}

bool TBitCheckBox::KeyPress(char& key) {
    if (TWinControl::KeyPress(key)) return true;
    // Space clicks only when the base class did not handle the key, and the answer stays false
    // even after a click.
    if (key == ' ' && Enabled()) Click();
    return false;
}

void TBitCheckBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // pressed_ pairs a left press on the box with its release, so a press that began elsewhere
    // never clicks.
    if (button == TMouseButton::mbLeft) pressed_ = true;
    TWinControl::MouseDown(button, shift, x, y);
}

void TBitCheckBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == TMouseButton::mbLeft && pressed_) {
        pressed_ = false;
        // A release outside the client area (for example x equal to ClientWidth()) cancels the
        // click, but pressed_ is cleared either way.
        if (Enabled() && x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight()) Click();
    }
    TWinControl::MouseUp(button, shift, x, y);
}

int TBitCheckBox::GlyphIndex() const {
    switch (state_) {
        case TCheckBoxState::cbChecked: return kChecked;
        case TCheckBoxState::cbGrayed: return kGrayed;
        default: return kUnchecked;
    }
}

TCanvas* TBitCheckBox::Canvas() {
    if (!surface_) surface_ = std::make_unique<TBitmap>();
    // The surface is resized on every call, so Paint and CaptionRect always work at the current
    // client size.
    surface_->SetSize(ClientWidth(), ClientHeight());
    return surface_->Canvas();
}

TRect TBitCheckBox::CaptionRect() {
    TCanvas* c = Canvas();
    c->SetFont(Font());
    const int which = GlyphIndex();
    const int iw = glyphs_[which]->Width() / numGlyphs_[which];
    const std::string caption = Caption();
    int tw = c->TextWidth(caption);
    // The '&' marker is not drawn, so the width of one '&' is taken off.
    if (caption.find('&') != std::string::npos) tw -= c->TextWidth("&");
    const int th = c->TextHeight(caption);
    TRect r;
    // Example: right-justified with the built-in 19-pixel glyph, Left is 23; a client height of 17
    // and text height of 13 give Top (17 - 13) / 2 - 2 = 0 and Bottom 16.
    r.Left = alignment_ == TAlignment::taRightJustify ? iw + 4 : 1;
    r.Right = r.Left + tw;
    r.Top = (ClientHeight() - th) / 2 - 2;
    r.Bottom = r.Top + th + 3;
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    // Clamping keeps Right no smaller than Left and inside the client width, so a long caption is
    // cut off at the edge.
    r.Right = std::clamp(r.Right, r.Left, ClientWidth());
    r.Bottom = std::clamp(r.Bottom, r.Top, ClientHeight());
    return r;
}

void TBitCheckBox::Paint() {
    TCanvas* c = Canvas();
    const int cw = ClientWidth(), ch = ClientHeight();
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(0, 0, cw, ch);

    TRect r = CaptionRect();
    const std::string caption = Caption();
    constexpr uint32_t format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    if (Enabled()) {
        c->Font()->SetColor(Font()->Color());
        c->DrawText(caption, r, format);
    } else {
        // Drawing a highlight copy one pixel down and right before the gray text gives the
        // disabled caption an engraved look.
        if (Ctl3D()) {
            TRect shifted{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
            c->Font()->SetColor(clBtnHighlight);
            c->DrawText(caption, shifted, format);
        }
        c->Font()->SetColor(clGrayText);
        c->DrawText(caption, r, format);
    }
    if (Focused()) {
        c->DrawFocusRect(std::max(r.Left - 1, 0), std::max(r.Top - 1, 0), std::min(r.Right + 1, cw), std::min(r.Bottom + 1, ch));
    }

    // The glyph is drawn last, over the background and caption.
    const int which = GlyphIndex();
    const TBitmap* glyph = glyphs_[which].get();
    const int count = numGlyphs_[which];
    const int iw = glyph->Width() / count;
    // Right-justified puts the glyph at the left edge and the caption after it at iw + 4;
    // left-justified puts the glyph flush with the right edge.
    const int x = alignment_ == TAlignment::taRightJustify ? 0 : cw - iw;
    const int y = (ch - glyph->Height()) / 2;
    // The second, disabled image is used only when the strip holds two; otherwise a disabled box
    // shows its normal image.
    const int image = !Enabled() && count == 2 ? 1 : 0;
    c->Draw(x, y, glyph, image * iw, 0, iw, glyph->Height());
}
