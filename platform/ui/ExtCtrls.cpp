/*
 * Implements panels, splitters, bevels and images together with their reflected property lists.
 * Panel setters that affect the border or bevels call Realign only when the value actually
 * changes. A splitter drag runs in three steps. MouseDown finds the neighbour and its size limit.
 * MouseMove computes a clamped size, lets OnCanResize adjust or refuse it and, with rsUpdate,
 * applies it at once. MouseUp applies the last accepted size and ends the drag; MoveTo replays
 * that sequence. An image owns its bitmap and reacts to the bitmap's OnChange.
 */
#include "platform/ui/ExtCtrls.h"

#include <algorithm>

namespace ui {

namespace {
constexpr int crHSplit = -14;
constexpr int crVSplit = -15;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
}  // namespace

const rtl::EnumInfo& BevelCutEnum() {
    static const rtl::EnumInfo info{"TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};
    return info;
}

// ---- TCustomPanel ------------------------------------------------------------------------------

const rtl::ClassInfo& TCustomPanel::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCustomPanel>("TCustomPanel", &TWinControl::StaticClassInfo())
            .Enum("Alignment", AlignmentEnum(), &TCustomPanel::Alignment, &TCustomPanel::SetAlignment, 2)
            .Enum("BevelInner", BevelCutEnum(), &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner, 0)
            .Enum("BevelOuter", BevelCutEnum(), &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter, 2)
            .Int("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth, 1)
            .Int("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth, 0)
            .Enum("BorderStyle", ControlBorderStyleEnum(), &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle, 0)
            .Str("Caption", &TCustomPanel::Caption, &TCustomPanel::SetCaption)
            .Bool("Ctl3D", &TCustomPanel::Ctl3D, &TCustomPanel::SetCtl3D, true)
            .Bool("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint, true)
            .Bool("Locked", &TCustomPanel::Locked, &TCustomPanel::SetLocked, false)
            .Build();
    return info;
}

TCustomPanel::TCustomPanel(rtl::TComponent* owner) : TWinControl(owner) { SetBoundsDirect(0, 0, 185, 41); }

int TCustomPanel::BorderSize() const {
    if (borderStyle_ != TBorderStyle::bsSingle) return 0;
    return ctl3D_ ? 2 : 1;
}

// Clamped so that a control narrower than both borders reports 0: width 3 with a 2-pixel border
// gives 0, not -1.
int TCustomPanel::ClientWidth() const { return std::max(0, Width() - 2 * BorderSize()); }
int TCustomPanel::ClientHeight() const { return std::max(0, Height() - 2 * BorderSize()); }

TRect TCustomPanel::AdjustClientRect() const {
    TRect r = ClientRect();
    // The inset is BorderWidth plus BevelWidth for each bevel that is not bvNone. With the
    // defaults (raised outer bevel, width 1), each side shrinks by 1.
    int inset = borderWidth_;
    if (bevelOuter_ != TBevelCut::bvNone) inset += bevelWidth_;
    if (bevelInner_ != TBevelCut::bvNone) inset += bevelWidth_;
    r.Left += inset;
    r.Top += inset;
    r.Right -= inset;
    r.Bottom -= inset;
    return r;
}

void TCustomPanel::SetBevelInner(TBevelCut v) {
    if (v == bevelInner_) return;
    bevelInner_ = v;
    Realign();
}

void TCustomPanel::SetBevelOuter(TBevelCut v) {
    if (v == bevelOuter_) return;
    bevelOuter_ = v;
    Realign();
}

void TCustomPanel::SetBevelWidth(int v) {
    // Clamped before the comparison, so setting 0 when the width is already 1 changes nothing and
    // skips Realign.
    if (v < 1) v = 1;
    if (v == bevelWidth_) return;
    bevelWidth_ = v;
    Realign();
}

void TCustomPanel::SetBorderWidth(int v) {
    if (v < 0) v = 0;
    if (v == borderWidth_) return;
    borderWidth_ = v;
    Realign();
}

void TCustomPanel::SetBorderStyle(TBorderStyle v) {
    if (v == borderStyle_) return;
    borderStyle_ = v;
    Realign();
}

void TCustomPanel::SetCtl3D(bool v) {
    if (v == ctl3D_) return;
    ctl3D_ = v;
    Realign();
}

const rtl::ClassInfo& TPanel::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TPanel>("TPanel", &TCustomPanel::StaticClassInfo()).Build();
    return info;
}

// ---- TSplitter ---------------------------------------------------------------------------------

const rtl::EnumInfo& ResizeStyleEnum() {
    static const rtl::EnumInfo info{"TResizeStyle", {"rsNone", "rsLine", "rsUpdate", "rsPattern"}};
    return info;
}

const rtl::ClassInfo& TSplitter::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TSplitter>("TSplitter", &TGraphicControl::StaticClassInfo())
            .Enum("Align", AlignEnum(), &TSplitter::Align, &TSplitter::SetAlign, static_cast<int>(TAlign::alLeft))
            .Bool("AutoSnap", &TSplitter::AutoSnap, &TSplitter::SetAutoSnap, true)
            .Bool("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled, false)
            .Int("Cursor", &TSplitter::Cursor, &TSplitter::SetCursor, crHSplit, &CursorIdents())
            .Int("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize, 30)
            .Enum("ResizeStyle", ResizeStyleEnum(), &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle,
                  static_cast<int>(TResizeStyle::rsPattern))
            .Event("OnCanResize", &TSplitter::OnCanResize)
            .Event("OnMoved", &TSplitter::OnMoved)
            .Build();
    return info;
}

TSplitter::TSplitter(rtl::TComponent* owner) : TGraphicControl(owner) {
    SetBoundsDirect(0, 0, 3, 100);
    // Uses the base SetAlign and then sets the cursor directly, because this class's SetAlign only
    // switches the cursor when it is already a split cursor.
    TControl::SetAlign(TAlign::alLeft);
    SetCursor(crHSplit);
}

void TSplitter::SetAlign(TAlign v) {
    TControl::SetAlign(v);
    // Any other cursor is left as it is.
    if (Cursor() != crHSplit && Cursor() != crVSplit) return;
    SetCursor(v == TAlign::alTop || v == TAlign::alBottom ? crVSplit : crHSplit);
}

TControl* TSplitter::FindControl() const {
    TWinControl* parent = Parent();
    if (!parent) return nullptr;
    // Probes the pixel just beyond the aligned edge: one column left of the splitter for alLeft,
    // the first column past its right edge for alRight, and likewise for top and bottom.
    int px = Left(), py = Top();
    switch (Align()) {
        case TAlign::alLeft: --px; break;
        case TAlign::alRight: px += Width(); break;
        case TAlign::alTop: --py; break;
        case TAlign::alBottom: py += Height(); break;
        default: return nullptr;
    }
    const bool before = Align() == TAlign::alLeft || Align() == TAlign::alTop;
    // The first visible, enabled control in the parent's list that contains the probe point is
    // returned.
    for (TControl* c : parent->ControlList()) {
        if (!c->Visible() || !c->Enabled()) continue;
        TRect r = c->BoundsRect();
        // A collapsed control still counts as touching.
        if (r.Width() == 0) (before ? r.Left : r.Right) += before ? -1 : 1;
        if (r.Height() == 0) (before ? r.Top : r.Bottom) += before ? -1 : 1;
        if (px >= r.Left && px < r.Right && py >= r.Top && py < r.Bottom) return c;
    }
    return nullptr;
}

void TSplitter::CalcSplitSize(int x, int y, int& newSize, int& split) const {
    const bool vertical = Align() == TAlign::alLeft || Align() == TAlign::alRight;
    // split is the mouse offset from the press point along the drag axis. s is the neighbour's
    // size after that offset: it grows with a rightward drag for alLeft and shrinks for alRight.
    split = vertical ? x - downPos_.X : y - downPos_.Y;
    int s = 0;
    switch (Align()) {
        case TAlign::alLeft: s = control_->Width() + split; break;
        case TAlign::alRight: s = control_->Width() - split; break;
        case TAlign::alTop: s = control_->Height() + split; break;
        case TAlign::alBottom: s = control_->Height() - split; break;
        default: break;
    }
    newSize = s;
    // Clamps s to MinSize..maxSize; when clamped, split is pulled back by the same amount so it
    // matches the size actually used. Example: alLeft width 100, offset 40 and maxSize 120 give s
    // 140, newSize 120 and split 20.
    if (s < minSize_) {
        newSize = minSize_;
    } else if (s > maxSize_) {
        newSize = maxSize_;
    }
    if (s != newSize) {
        if (Align() == TAlign::alRight || Align() == TAlign::alBottom) {
            s = s - newSize;
        } else {
            s = newSize - s;
        }
        split += s;
    }
}

bool TSplitter::CanResize(int& newSize) {
    // accept starts true, and the handler may both change newSize and refuse it.
    bool accept = true;
    OnCanResize(this, newSize, accept);
    return accept;
}

bool TSplitter::DoCanResize(int& newSize) {
    const bool result = CanResize(newSize);
    // Snaps only an accepted size. Since CalcSplitSize raises smaller sizes to MinSize, a drag to
    // or past MinSize collapses the neighbour to 0 under AutoSnap, unless the handler changed the
    // size.
    if (result && newSize <= minSize_ && autoSnap_) newSize = 0;
    return result;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    // Only a left press on an enabled, parented splitter starts a drag. downPos_ is recorded even
    // when no neighbour is found.
    if (button != TMouseButton::mbLeft || !Enabled() || !Parent()) return;
    control_ = FindControl();
    downPos_ = TPoint{x, y};
    if (!control_) return;
    TWinControl* parent = Parent();
    if (Align() == TAlign::alLeft || Align() == TAlign::alRight) {
        // The limit is the client width less MinSize and less every visible left- or right-aligned
        // control, with the neighbour's own width added back. Example: client 400, MinSize 30,
        // neighbour 100 and 53 of other side-aligned controls give 400-30-100-53+100 = 217.
        maxSize_ = parent->ClientWidth() - minSize_;
        for (TControl* c : parent->ControlList()) {
            if (c->Visible() && (c->Align() == TAlign::alLeft || c->Align() == TAlign::alRight)) maxSize_ -= c->Width();
        }
        maxSize_ += control_->Width();
    } else {
        // The same limit is built from the client height, subtracting the height of each top- or
        // bottom-aligned control.
        maxSize_ = parent->ClientHeight() - minSize_;
        for (TControl* c : parent->ControlList()) {
            if (c->Align() == TAlign::alTop || c->Align() == TAlign::alBottom) maxSize_ -= c->Height();
        }
        maxSize_ += control_->Height();
    }
    // At the press point the offset is 0, so this only stores the neighbour's current size,
    // clamped.
    CalcSplitSize(x, y, newSize_, split_);
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
    // Ignored unless the left button is held and a drag is active.
    if (!(shift & ssLeft) || !control_) return;
    int newSize = 0, split = 0;
    CalcSplitSize(x, y, newSize, split);
    // A refused size leaves newSize_ and split_ at the last accepted values. Only rsUpdate resizes
    // during the drag; the other styles wait for MouseUp.
    if (!DoCanResize(newSize)) return;
    newSize_ = newSize;
    split_ = split;
    if (resizeStyle_ == TResizeStyle::rsUpdate) UpdateControlSize();
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseUp(button, shift, x, y);
    // Applies the last accepted size and ends the drag. Clearing control_ is what makes later
    // MouseMove calls return early.
    if (!control_) return;
    UpdateControlSize();
    control_ = nullptr;
}

void TSplitter::UpdateControlSize() {
    const bool horizontal = Align() == TAlign::alTop || Align() == TAlign::alBottom;
    // With rsUpdate, the MouseUp after the last live update finds the size already applied and
    // returns early, so OnMoved is not fired a second time for it.
    const int current = horizontal ? control_->Height() : control_->Width();
    // The last size given is remembered as the class library does; a neighbour resized by other
    // means since then is still brought to the new size.
    if (newSize_ == oldSize_ && current == newSize_) return;
    TWinControl* parent = Parent();
    switch (Align()) {
        case TAlign::alLeft: control_->SetWidth(newSize_); break;
        case TAlign::alTop: control_->SetHeight(newSize_); break;
        case TAlign::alRight:
            parent->DisableAlign();
            // For alRight, the left edge moves by the size change so that the right edge stays
            // put. Example: Left 300, width 100, new size 120 gives Left 280, still ending at 400.
            // The move and resize happen in one SetBounds, bracketed by the parent's DisableAlign
            // and EnableAlign.
            control_->SetBounds(control_->Left() + (control_->Width() - newSize_), control_->Top(), newSize_,
                                control_->Height());
            parent->EnableAlign();
            break;
        case TAlign::alBottom:
            parent->DisableAlign();
            control_->SetBounds(control_->Left(), control_->Top() + (control_->Height() - newSize_), control_->Width(),
                                newSize_);
            parent->EnableAlign();
            break;
        default: break;
    }
    // OnMoved fires after each applied resize, before oldSize_ records the new size.
    OnMoved(this);
    oldSize_ = newSize_;
}

bool TSplitter::MoveTo(int position) {
    const bool vertical = Align() == TAlign::alLeft || Align() == TAlign::alRight;
    // Turns the target into an offset from the current edge and replays the drag from the
    // splitter's own 0,0. Example: alLeft at Left 100 with MoveTo(150) drags 50 to the right,
    // under the same limits, OnCanResize and AutoSnap.
    const int dx = vertical ? position - Left() : 0;
    const int dy = vertical ? 0 : position - Top();
    MouseDown(TMouseButton::mbLeft, ssLeft, 0, 0);
    // Returns false when MouseDown did not start a drag, such as when there is no neighbour.
    if (!control_) return false;
    MouseMove(ssLeft, dx, dy);
    MouseUp(TMouseButton::mbLeft, ssLeft, dx, dy);
    return true;
}

void TSplitter::WndProc(TMessage& m) {
    if (m.Msg == WM_MOUSEMOVE) {
        // Mouse moves go straight to MouseMove and skip the base handler. The coordinates are the
        // signed low and high 16 bits of LParam, so a drag left of or above the splitter yields a
        // negative x or y.
        MouseMove(static_cast<TShiftState>(m.WParam), static_cast<int16_t>(m.LParam & 0xFFFF),
                  static_cast<int16_t>((m.LParam >> 16) & 0xFFFF));
        return;
    }
    TGraphicControl::WndProc(m);
}

// ---- TBevel ------------------------------------------------------------------------------------

const rtl::EnumInfo& BevelShapeEnum() {
    static const rtl::EnumInfo info{"TBevelShape",
                               {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"}};
    return info;
}

const rtl::EnumInfo& BevelStyleEnum() {
    static const rtl::EnumInfo info{"TBevelStyle", {"bsLowered", "bsRaised"}};
    return info;
}

const rtl::ClassInfo& TBevel::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TBevel>("TBevel", &TGraphicControl::StaticClassInfo())
                                      .Enum("Shape", BevelShapeEnum(), &TBevel::Shape, &TBevel::SetShape, 0)
                                      .Enum("Style", BevelStyleEnum(), &TBevel::Style, &TBevel::SetStyle, 0)
                                      .Build();
    return info;
}

TBevel::TBevel(rtl::TComponent* owner) : TGraphicControl(owner) { SetBoundsDirect(0, 0, 50, 50); }

// ---- TImage ------------------------------------------------------------------------------------

const rtl::ClassInfo& TImage::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TImage>("TImage", &TGraphicControl::StaticClassInfo())
            .Bool("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize, false)
            .Bool("Center", &TImage::Center, &TImage::SetCenter, false)
            .Bool("IncrementalDisplay", &TImage::IncrementalDisplay, &TImage::SetIncrementalDisplay, false)
            .Object<TBitmap>("Picture", &TImage::Picture, &TImage::SetPicture)
            .Bool("Proportional", &TImage::Proportional, &TImage::SetProportional, false)
            .Bool("Stretch", &TImage::Stretch, &TImage::SetStretch, false)
            .Bool("Transparent", &TImage::Transparent, &TImage::SetTransparent, false)
            .Build();
    return info;
}

TImage::TImage(rtl::TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TBitmap>()) {
    SetBoundsDirect(0, 0, 105, 105);
    // The bitmap is owned by the image, and its OnChange is routed to PictureChanged.
    picture_->OnChange = rtl::TNotifyEvent(this, &TImage::PictureChanged);
}

TImage::~TImage() = default;

void TImage::PictureChanged(rtl::TObject*) {
    // inChange_ makes a change raised while AdjustSize or the bitmap's SetTransparent is running
    // return at once instead of recursing.
    if (inChange_) return;
    inChange_ = true;
    if (autoSize_) AdjustSize();
    picture_->SetTransparent(transparent_);
    inChange_ = false;
}

void TImage::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    // Reuses the change path so the bitmap receives the new flag, and an AutoSize image is resized
    // too.
    PictureChanged(picture_.get());
}

void TImage::AdjustSize() {
    // Keeps the position and takes the picture's size; an empty picture leaves the bounds
    // unchanged.
    if (!autoSize_ || picture_->Empty()) return;
    SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
}

TRect TImage::DestRect() const {
    int w = picture_->Width(), h = picture_->Height();
    const int cw = ClientWidth(), ch = ClientHeight();
    // Scales when Stretch is set, or when Proportional is set and the picture exceeds the client.
    // Proportional alone never enlarges a small picture.
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        // Fits the picture while keeping its aspect ratio: 200x100 in a 100x100 client becomes
        // 100x50, and 100x300 in 150x150 becomes 50x150. Results are truncated to whole pixels.
        if (proportional_ && w > 0 && h > 0) {
            const double aspect = static_cast<double>(w) / h;
            if (w > h) {
                w = cw;
                h = static_cast<int>(cw / aspect);
                if (h > ch) {
                    h = ch;
                    w = static_cast<int>(ch * aspect);
                }
            } else {
                h = ch;
                w = static_cast<int>(ch * aspect);
                if (w > cw) {
                    w = cw;
                    h = static_cast<int>(cw / aspect);
                }
            }
        } else {
            // Stretch without Proportional, or a picture with a zero side, fills the client.
            w = cw;
            h = ch;
        }
    }
    TRect r{0, 0, w, h};
    if (center_) {
        // Offsets by half the slack on each axis; this is negative when the picture is larger.
        // Example: an unscaled 200-wide picture in a 100-wide client starts at -50.
        const int dx = (cw - w) / 2, dy = (ch - h) / 2;
        r.Left += dx;
        r.Right += dx;
        r.Top += dy;
        r.Bottom += dy;
    }
    return r;
}

}  // namespace ui
