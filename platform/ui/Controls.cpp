/*
 * Implements the base control classes: geometry, visibility, text, font and colour inheritance,
 * and mouse dispatch for every control, plus child lists, tab order, focus search, child alignment
 * and key routing for window controls. A control joins a parent through SetParent, which calls the
 * parent's InsertControl and RemoveControl to keep both the child list and the window-only tab
 * list in step. Size changes, alignment changes and visibility changes all lead into the parent's
 * AlignControls, which lays out aligned children by shrinking the client rectangle side by side.
 * Font and colour changes flow downward: a parent notifies its children, and each child copies the
 * value only while its Parent flag is still set.
 */
#include "platform/ui/Controls.h"

#include <algorithm>

#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace ui {

// The names are listed in the order the enum declares its values, so each name's index equals the
// enum's underlying value.
const rtl::EnumInfo& AlignEnum() {
    static const rtl::EnumInfo info{"TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}};
    return info;
}

const rtl::EnumInfo& AlignmentEnum() {
    static const rtl::EnumInfo info{"TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}};
    return info;
}

namespace {
// Only window controls can hold focus. The form itself is skipped, since it has nothing above it
// to defocus it.
void RemoveFocusFrom(TControl* c) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w) return;
    if (TCustomForm* form = GetParentForm(w); form && form != w) form->DefocusControl(w, false);
}
}  // namespace

// Worked example: "Save && &Exit" becomes "Save & Exit". The pair "&&" yields one '&', the lone
// '&' before 'E' is dropped, and a trailing lone '&' is dropped too.
std::string StripAccelChars(std::string_view t) {
    std::string r;
    r.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            if (i + 1 < t.size() && t[i + 1] == '&') {
                r.push_back('&');
                ++i;
            }
            continue;
        }
        r.push_back(t[i]);
    }
    return r;
}

// Climbs to the topmost ancestor and returns it only if it is a form. A form nested inside another
// control therefore yields the outer root, and a root that is not a form yields nullptr.
TCustomForm* GetParentForm(const TControl* control) {
    const TControl* c = control;
    while (c && c->Parent()) c = c->Parent();
    return c ? dynamic_cast<TCustomForm*>(const_cast<TControl*>(c)) : nullptr;
}

// ---- TControl --------------------------------------------------------------------------------

const rtl::ClassInfo& TControl::StaticClassInfo() {
    // Built once on first use and chained to TComponent's class info, so reflection sees the
    // inherited properties as well.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TControl>("TControl", &rtl::TComponent::StaticClassInfo())
            .Int("Left", &TControl::Left, &TControl::SetLeft)
            .Int("Top", &TControl::Top, &TControl::SetTop)
            .Int("Width", &TControl::Width, &TControl::SetWidth)
            .Int("Height", &TControl::Height, &TControl::SetHeight)
            .Enum("Align", AlignEnum(), &TControl::Align, &TControl::SetAlign, 0)
            .Bool("Visible", &TControl::Visible, &TControl::SetVisible, true)
            .Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
            .Str("Hint", &TControl::Hint, &TControl::SetHint)
            .Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
            .Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true)
            .Object<TFont>("Font", &TControl::Font, &TControl::SetFont)
            .Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true)
            .Int("Color", &TControl::Color, &TControl::SetColor, std::nullopt, &ColorIdents())
            .Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
            .Int("Cursor", &TControl::Cursor, &TControl::SetCursor, 0, &CursorIdents())
            .Object<TPopupMenu>("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu)
            .Event("OnClick", &TControl::OnClick)
            .Event("OnDblClick", &TControl::OnDblClick)
            .Event("OnMouseDown", &TControl::OnMouseDown)
            .Event("OnMouseUp", &TControl::OnMouseUp)
            .Event("OnResize", &TControl::OnResize)
            .Build();
    return info;
}

// Each control owns its own font object. The font's change event is routed to OwnFontChanged, so
// every font change goes through that one path.
TControl::TControl(rtl::TComponent* owner) : rtl::TComponent(owner), font_(std::make_unique<TFont>()) {
    font_->OnChange = rtl::TNotifyEvent(this, &TControl::OwnFontChanged);
}

TControl::~TControl() = default;

// The menu is told to stop notifying this control before the control goes away. The control is
// then detached from its parent before the base teardown runs.
void TControl::Destroy() {
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = nullptr;
    if (parent_) parent_->RemoveControl(this);
    rtl::TComponent::Destroy();
}

// Forgets a popup menu that is being freed, so the stored pointer cannot dangle.
void TControl::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    rtl::TComponent::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

// Passing nullptr only detaches the control. After joining a new parent, the control re-inherits
// font and colour, which takes effect only while ParentFont or ParentColor is set.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    if (parent) {
        parent->InsertControl(this);
        ParentFontChanged();
        ParentColorChanged();
    }
}

// Stores the bounds without asking the parent to realign, which is why AlignControls uses it to
// place children. A pure move fires nothing; only a size change realigns this control's own
// children and fires OnResize.
void TControl::SetBoundsDirect(int left, int top, int width, int height) {
    const bool resized = width != width_ || height != height_;
    left_ = left, top_ = top, width_ = width, height_ = height;
    if (resized) {
        if (auto* w = dynamic_cast<TWinControl*>(this)) w->Realign();
        OnResize(this);
    }
}

// Identical bounds are ignored. Otherwise RequestAlign lets the parent place the control again if
// it is aligned.
void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    SetBoundsDirect(left, top, width, height);
    RequestAlign();
}

// Keeps the non-client margin unchanged. For example, with Width 100 and ClientWidth 96,
// SetClientWidth(200) calls SetWidth(204).
void TControl::SetClientWidth(int v) { SetWidth(v + (width_ - ClientWidth())); }
void TControl::SetClientHeight(int v) { SetHeight(v + (height_ - ClientHeight())); }

// Passes this control as the moved one, so it wins ties when the parent sorts aligned children.
void TControl::RequestAlign() {
    if (parent_ && align_ != TAlign::alNone) parent_->AlignControls(this);
}

void TControl::SetAlign(TAlign v) {
    if (v == align_) return;
    const TAlign old = align_;
    align_ = v;
    // A control that was unaligned is passed as moved, so its current position decides where it
    // lands among its peers. Any other change, including a change to alNone, re-lays out the
    // remaining children.
    if (parent_) parent_->AlignControls(old == TAlign::alNone ? this : nullptr);
}

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    // VisibleChanging runs while the old value is still in place, and VisibleChanged runs after
    // the new one is stored.
    VisibleChanging();
    visible_ = v;
    VisibleChanged();
}

void TControl::VisibleChanged() {
    // A window that disappears gives up the focus.
    if (!visible_ && parent_) RemoveFocusFrom(this);
    Perform(CM_VISIBLECHANGED, visible_ ? 1 : 0);
    // AlignControls skips invisible children, so hiding an aligned control frees its space and
    // showing it claims space again.
    if (parent_ && align_ != TAlign::alNone) parent_->AlignControls(nullptr);
}

bool TControl::Showing() const {
    // A parentless visible control counts as showing; any hidden ancestor makes the result false.
    for (const TControl* c = this; c; c = c->parent_) {
        if (!c->visible_) return false;
    }
    return true;
}

void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    // The enabled-changed message is sent whether the control is enabled or disabled; only
    // disabling drops the focus.
    if (!v && parent_) RemoveFocusFrom(this);
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetText(const std::string& v) {
    if (v == text_) return;
    text_ = v;
    // The order is: the subclass hook, then the message, then the autosize adjustment.
    TextChanged();
    Perform(CM_TEXTCHANGED);
    if (autoSize_) AdjustSize();
}

void TControl::SetFont(TFont* f) {
    // Copies the given font's attributes into the control's own font; no ownership is taken, and
    // nullptr is ignored.
    if (f) font_->Assign(*f);
}

void TControl::OwnFontChanged(rtl::TObject*) {
    // A change that did not come from ParentFontChanged means the font was set explicitly, so the
    // control stops following its parent's font.
    if (!updatingFont_) parentFont_ = false;
    FontChanged();
    Perform(CM_FONTCHANGED);
    if (autoSize_) AdjustSize();
    if (auto* w = dynamic_cast<TWinControl*>(this)) {
        // Each child then re-copies this font, but only children whose ParentFont is still set
        // accept it.
        for (TControl* c : w->ControlList()) c->ParentFontChanged();
    }
}

void TControl::ParentFontChanged() {
    if (!parentFont_ || !parent_) return;
    // The flag marks the copy as inherited, so the change event it raises through OwnFontChanged
    // leaves parentFont_ set.
    updatingFont_ = true;
    font_->Assign(*parent_->Font());
    updatingFont_ = false;
}

void TControl::SetParentFont(bool v) {
    if (v == parentFont_) return;
    parentFont_ = v;
    ParentFontChanged();
}

void TControl::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    // An explicit colour ends inheritance. The new colour is then passed down to children that
    // still inherit theirs.
    parentColor_ = false;
    if (auto* w = dynamic_cast<TWinControl*>(this)) {
        for (TControl* c : w->ControlList()) c->ParentColorChanged();
    }
}

void TControl::ParentColorChanged() {
    if (!parentColor_ || !parent_) return;
    // SetColor clears parentColor_, so the flag is restored afterwards. It is restored even when
    // the colours were already equal and SetColor returned early.
    SetColor(parent_->Color());
    parentColor_ = true;
}

void TControl::SetParentColor(bool v) {
    if (v == parentColor_) return;
    // Turning inheritance on copies the parent's colour at once; turning it off keeps the current
    // colour.
    parentColor_ = v;
    ParentColorChanged();
}

void TControl::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    // Only turning AutoSize on recomputes the size; turning it off keeps the current size.
    if (v) AdjustSize();
}

void TControl::SetPopupMenu(TPopupMenu* m) {
    if (m == popupMenu_) return;
    // Moves the free-notification registration from the old menu to the new one, so Notification
    // can clear the pointer later.
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = m;
    if (m) m->FreeNotification(this);
}

void TControl::Click() { OnClick(this); }

intptr_t TControl::Perform(uint32_t msg, intptr_t wParam, intptr_t lParam) {
    // Result starts at 0, so a message no handler answers returns 0. Dispatch is synchronous
    // through the virtual WndProc.
    TMessage m{msg, wParam, lParam, 0};
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& m) {
    // The low 16 bits hold x and the high 16 bits hold y, both read as signed. For example, LParam
    // 0xFFFE0005 gives x = 5 and y = -2.
    const int x = static_cast<int16_t>(m.LParam & 0xFFFF);
    const int y = static_cast<int16_t>((m.LParam >> 16) & 0xFFFF);
    switch (m.Msg) {
        case WM_LBUTTONDOWN: MouseDown(TMouseButton::mbLeft, static_cast<TShiftState>(m.WParam), x, y); break;
        case WM_LBUTTONUP: MouseUp(TMouseButton::mbLeft, static_cast<TShiftState>(m.WParam), x, y); break;
        default: break;
    }
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) { OnMouseDown(this, button, shift, x, y); }
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) { OnMouseUp(this, button, shift, x, y); }

// Reorders only the parent's child list and leaves the tab order unchanged. AlignControls walks
// that list and its stable sort keeps this order among ties, so the order also affects layout.
void TControl::BringToFront() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.push_back(this);
}

void TControl::SendToBack() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    list.insert(list.begin(), this);
}

const rtl::ClassInfo& TGraphicControl::StaticClassInfo() {
    // Adds no properties of its own; the class info only chains to TControl's.
    static const rtl::ClassInfo info = rtl::ClassBuilder<TGraphicControl>("TGraphicControl", &TControl::StaticClassInfo()).Build();
    return info;
}

// ---- TWinControl -----------------------------------------------------------------------------

const rtl::ClassInfo& TWinControl::StaticClassInfo() {
    // Adds tab-order and keyboard properties on top of TControl's.
    static const rtl::ClassInfo info = rtl::ClassBuilder<TWinControl>("TWinControl", &TControl::StaticClassInfo())
                                      .Int("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder)
                                      .Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop)
                                      .Event("OnEnter", &TWinControl::OnEnter)
                                      .Event("OnExit", &TWinControl::OnExit)
                                      .Event("OnKeyDown", &TWinControl::OnKeyDown)
                                      .Event("OnKeyPress", &TWinControl::OnKeyPress)
                                      .Event("OnKeyUp", &TWinControl::OnKeyUp)
                                      .Build();
    return info;
}

TWinControl::TWinControl(rtl::TComponent* owner) : TControl(owner) {}

// Does nothing if Destroy already released the handle, because handle_ is then reset to 0.
TWinControl::~TWinControl() { DestroyHandle(); }

void TWinControl::Destroy() {
    // Focus leaves this control before its handle and children go.
    if (TCustomForm* form = GetParentForm(this); form && form != this) form->DefocusControl(this, true);
    DestroyHandle();
    // Child controls go with their parent, last first.
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        RemoveControl(c);
        c->Free();
    }
    TControl::Destroy();
}

void TWinControl::DestroyHandle() {
    if (handle_) {
        WindowSystem().DestroyWindowHandle(handle_);
        handle_ = 0;
    }
}

TControl* TWinControl::Controls(int i) const {
    // Negative or too-large indices raise EListError naming the index.
    if (i < 0 || i >= ControlCount()) throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {i}));
    return controls_[static_cast<size_t>(i)];
}

bool TWinControl::ContainsControl(const TControl* c) const {
    // Also true when c is this control itself, since the walk starts at c.
    for (; c; c = c->Parent()) {
        if (c == this) return true;
    }
    return false;
}

uintptr_t TWinControl::Handle() {
    // A handle value of 0 means none has been created yet; the first call asks the window system
    // for one.
    if (!handle_) handle_ = WindowSystem().CreateWindowHandle(this);
    return handle_;
}

// Entry point for the window system: incoming messages go through the same Perform path as
// internal ones.
intptr_t TWinControl::HandleMessage(uint32_t msg, intptr_t wParam, intptr_t lParam) { return Perform(msg, wParam, lParam); }

void TWinControl::InsertControl(TControl* c) {
    controls_.push_back(c);
    // Window children also go to the end of the tab list, so the tab order follows insertion
    // order. parent_ is set before alignment, because AlignControls places the child inside this
    // control.
    if (auto* w = dynamic_cast<TWinControl*>(c)) tabList_.push_back(w);
    c->parent_ = this;
    if (c->Align() != TAlign::alNone) AlignControls(c);
}

void TWinControl::RemoveControl(TControl* c) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), c), tabList_.end());
    c->parent_ = nullptr;
    // The remaining aligned children close the gap the removed control leaves.
    if (c->Align() != TAlign::alNone && !IsDestroying()) AlignControls(nullptr);
}

int TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    const auto& list = Parent()->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    // Returns -1 when there is no parent or the control is not in its parent's tab list.
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int v) {
    if (!Parent()) return;
    auto& list = Parent()->tabList_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Out-of-range values are clamped. With three other entries, 10 becomes 3, the end of the
    // list, and -5 becomes 0. Without a parent the call is ignored.
    const int pos = std::clamp(v, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + pos, this);
}

// Returns a copy of direct window children only, not deeper descendants.
std::vector<TWinControl*> TWinControl::TabOrderList() const { return tabList_; }

bool TWinControl::CanFocus() const {
    const TCustomForm* form = GetParentForm(this);
    if (!form) return false;
    // Every control from this one up to the form, but not the form itself, must be visible and
    // enabled. For the form itself the loop does not run, so the result is true.
    for (const TControl* c = this; c != form; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled()) return false;
    }
    return true;
}

bool TWinControl::Focused() const {
    const TCustomForm* form = GetParentForm(this);
    return form && form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
    TCustomForm* form = GetParentForm(this);
    if (!form) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    // The form's FocusControl decides what happens next; this method only makes sure a form
    // exists.
    form->FocusControl(this);
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const {
    std::vector<TWinControl*> list;
    // Every descendant window, depth first, each level in tab order.
    std::function<void(const TWinControl*)> collect = [&](const TWinControl* w) {
        for (TWinControl* c : w->tabList_) {
            list.push_back(c);
            collect(c);
        }
    };
    collect(this);
    return NextInRing(list, current, goForward, [&](TWinControl* c) {
        // With checkParent set, only direct children qualify; deeper descendants still mark where
        // the ring walk starts.
        return c->CanFocus() && (!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this);
    });
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    // When tab stops are ignored, the search is limited to direct children. If nothing qualifies,
    // focus stays where it is.
    if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) next->SetFocus();
}

void TWinControl::EnableAlign() {
    // DisableAlign calls nest. A call when the count is already 0 is ignored, and layout reruns
    // only when the last one is undone.
    if (alignDisabled_ > 0 && --alignDisabled_ == 0) Realign();
}

void TWinControl::Realign() { AlignControls(nullptr); }

void TWinControl::AlignControls(TControl* moved) {
    // Calls while alignment is disabled or already running are dropped, not queued.
    if (alignDisabled_ > 0 || aligning_) return;
    aligning_ = true;
    TRect rect = AdjustClientRect();
    auto pass = [&](TAlign align) {
        std::vector<TControl*> list;
        for (TControl* c : controls_) {
            if (c->Align() == align && c->Visible()) list.push_back(c);
        }
        // Controls of one alignment keep their order on the side they stick to; the control
        // just moved wins a tie.
        auto key = [&](const TControl* c) {
            switch (align) {
                case TAlign::alTop: return c->Top();
                // Negating the bottom edge sorts the lowest-sitting control first, so it takes the
                // bottom slot.
                case TAlign::alBottom: return -(c->Top() + c->Height());
                case TAlign::alLeft: return c->Left();
                case TAlign::alRight: return -(c->Left() + c->Width());
                default: return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(), [&](const TControl* a, const TControl* b) {
            const int ka = key(a), kb = key(b);
            if (ka != kb) return ka < kb;
            // A tie puts the moved control first; stable_sort keeps list order for all other ties.
            return a == moved && b != moved;
        });
        for (TControl* c : list) {
            switch (align) {
                case TAlign::alTop:
                    c->SetBoundsDirect(rect.Left, rect.Top, rect.Width(), c->Height());
                    rect.Top += c->Height();
                    break;
                case TAlign::alBottom:
                    c->SetBoundsDirect(rect.Left, rect.Bottom - c->Height(), rect.Width(), c->Height());
                    rect.Bottom -= c->Height();
                    break;
                case TAlign::alLeft:
                    c->SetBoundsDirect(rect.Left, rect.Top, c->Width(), rect.Height());
                    rect.Left += c->Width();
                    break;
                case TAlign::alRight:
                    c->SetBoundsDirect(rect.Right - c->Width(), rect.Top, c->Width(), rect.Height());
                    rect.Right -= c->Width();
                    break;
                case TAlign::alClient:
                    // Every client-aligned control gets the same remaining rectangle, since rect
                    // is not reduced here.
                    c->SetBoundsDirect(rect.Left, rect.Top, rect.Width(), rect.Height());
                    break;
                default: break;
            }
        }
    };
    // Top and bottom take the full width first, then left and right share the remaining height.
    // For a 200x100 client area with a top child of height 20 and a left child of width 50, the
    // top child gets (0, 0, 200, 20), the left child gets (0, 20, 50, 80), and a client child gets
    // (50, 20, 150, 80).
    for (TAlign a : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) pass(a);
    aligning_ = false;
}

void TWinControl::WndProc(TMessage& m) {
    switch (m.Msg) {
        // Enter and exit messages only fire their events; all other messages fall through to the
        // mouse handling in TControl.
        case CM_ENTER: DoEnter(); return;
        case CM_EXIT: DoExit(); return;
        default: TControl::WndProc(m); return;
    }
}

bool TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
    OnKeyDown(this, key, shift);
    // A handler consumes the key by setting it to 0.
    return key == 0;
}

bool TWinControl::KeyPress(char& key) {
    OnKeyPress(this, key);
    return key == 0;
}

bool TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
    OnKeyUp(this, key, shift);
    return key == 0;
}

void TWinControl::SendKey(uint16_t key, TShiftState shift, char ch) {
    TCustomForm* form = GetParentForm(this);
    // No preview happens when this control is the form, so the form never sees a key twice.
    const bool preview = form && form != this && form->KeyPreview();
    uint16_t k = key;
    bool handled = preview && form->KeyDown(k, shift);
    if (!handled) handled = KeyDown(k, shift);
    // DialogKey runs only when neither the previewing form nor the control consumed the key-down.
    if (!handled && form) form->DialogKey(k, shift);
    if (ch) {
        char c = ch;
        bool consumed = preview && form->KeyPress(c);
        if (!consumed) KeyPress(c);
    }
    // Key-up starts from a fresh copy of the original key, so zeroing the key on key-down does not
    // suppress key-up.
    uint16_t up = key;
    if (!(preview && form->KeyUp(up, shift))) KeyUp(up, shift);
}

const rtl::IdentMap& CursorIdents() {
    // Built once; this map is passed to the Cursor property's registration alongside its integer
    // values.
    static const rtl::IdentMap map{{
        {"crDefault", 0},    {"crNone", -1},      {"crArrow", -2},      {"crCross", -3},    {"crIBeam", -4},
        {"crSize", -22},     {"crSizeNESW", -6},  {"crSizeNS", -7},     {"crSizeNWSE", -8}, {"crSizeWE", -9},
        {"crUpArrow", -10},  {"crHourGlass", -11}, {"crDrag", -12},     {"crNoDrop", -13},  {"crHSplit", -14},
        {"crVSplit", -15},   {"crMultiDrag", -16}, {"crSQLWait", -17},  {"crNo", -18},      {"crAppStart", -19},
        {"crHelp", -20},     {"crHandPoint", -21}, {"crSizeAll", -22},
    }};
    return map;
}

}  // namespace ui
