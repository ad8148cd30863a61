/*
 * Implements forms on top of TWinControl, along with the process-wide application and screen
 * objects. A form adds itself to Screen's form list when constructed and stays in the loading
 * state until AfterConstruction ends loading and fires OnCreate. Becoming visible runs
 * VisibleChanged, which centres the form for the centring positions, fires OnShow and activates
 * it, making it Screen's active form and focusing its active control. ShowModal and Close both run
 * CloseQuery and OnClose before acting on the close action. Focus moves by walking the parent
 * chain with exit and enter messages.
 */
#include "platform/ui/Forms.h"

#include <algorithm>

#include "platform/ui/StdCtrls.h"

namespace ui {

const rtl::EnumInfo& WindowStateEnum() {
    static const rtl::EnumInfo info{"TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"}};
    return info;
}

const rtl::EnumInfo& BorderStyleEnum() {
    static const rtl::EnumInfo info{"TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
    return info;
}

const rtl::EnumInfo& PositionEnum() {
    static const rtl::EnumInfo info{"TPosition",
                               {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                                "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"}};
    return info;
}

// The index of each name matches its TBorderIcon enumerator, which is also its bit number in a
// TBorderIcons mask, as the header's default of system menu, minimise and maximise bits uses.
const rtl::EnumInfo& BorderIconEnum() {
    static const rtl::EnumInfo info{"TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}};
    return info;
}

// bsNone has neither border nor caption and the two sizeable styles have a 4-pixel border. Every
// other style takes the default 3-pixel border, and each style except bsNone has the same 19-pixel
// caption, tool windows included.
FrameMetrics FrameOf(TFormBorderStyle style) {
    switch (style) {
        case TFormBorderStyle::bsNone: return {0, 0};
        case TFormBorderStyle::bsSizeable:
        case TFormBorderStyle::bsSizeToolWin: return {4, 19};
        default: return {3, 19};
    }
}

// ---- TCustomForm -----------------------------------------------------------------------------

const rtl::ClassInfo& TCustomForm::StaticClassInfo() {
    // Built once, on the first call, with TWinControl's class info as parent so inherited
    // properties stream too. The last number on each Enum is the default ordinal: 2 is bsSizeable,
    // matching the member's initial value, and 0 is poDesigned and wsNormal.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCustomForm>("TCustomForm", &TWinControl::StaticClassInfo())
            .Str("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption)
            .Int("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth)
            .Int("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight)
            .Enum("BorderStyle", BorderStyleEnum(), &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle, 2)
            .Set("BorderIcons", BorderIconEnum(), &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
            .Enum("Position", PositionEnum(), &TCustomForm::Position, &TCustomForm::SetPosition, 0)
            .Enum("WindowState", WindowStateEnum(), &TCustomForm::WindowState, &TCustomForm::SetWindowState, 0)
            .Bool("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, false)
            .Object<TWinControl>("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl)
            .Event("OnCreate", &TCustomForm::OnCreate)
            .Event("OnDestroy", &TCustomForm::OnDestroy)
            .Event("OnShow", &TCustomForm::OnShow)
            .Event("OnHide", &TCustomForm::OnHide)
            .Event("OnActivate", &TCustomForm::OnActivate)
            .Event("OnClose", &TCustomForm::OnClose)
            .Event("OnCloseQuery", &TCustomForm::OnCloseQuery)
            .Build();
    return info;
}

// A new form is hidden, starts at the origin at 320 by 240, enters the loading state and appends
// itself to the screen's form list.
TCustomForm::TCustomForm(rtl::TComponent* owner) : TWinControl(owner) {
    InitVisible(false);
    SetBoundsDirect(0, 0, 320, 240);
    // A form made in code is made the way a stored one is loaded: Loaded comes at the end.
    BeginLoading();
    Screen().forms_.push_back(this);
}

// Removing by value does nothing when Destroy already took the form out of the list. Clearing
// activeForm_ stops Screen().ActiveForm() from returning a pointer to a destroyed form.
TCustomForm::~TCustomForm() {
    auto& forms = Screen().forms_;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (Screen().activeForm_ == this) Screen().activeForm_ = nullptr;
}

// Ends the loading begun in the constructor before OnCreate, so handlers run on a form that is no
// longer loading. CreateForm frees the form if either step throws.
void TCustomForm::AfterConstruction() {
    EndLoading();
    DoCreate();
}

void TCustomForm::BeforeDestruction() { DoDestroy(); }

// Leaves the form list and the active-form slot before the base Destroy runs; the destructor
// repeats both steps, and erasing an absent pointer changes nothing.
void TCustomForm::Destroy() {
    auto& forms = Screen().forms_;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (Screen().activeForm_ == this) Screen().activeForm_ = nullptr;
    TWinControl::Destroy();
}

// Outer size less the frame from FrameOf, never below zero: a 320-wide bsSizeable form has 320 -
// 2*4 = 312 client pixels.
int TCustomForm::ClientWidth() const { return std::max(0, Width() - 2 * FrameOf(borderStyle_).border); }

// Height also loses the caption: a 240-high bsSizeable form gives 240 - 8 - 19 = 213, while a
// bsNone form's client size equals its outer size.
int TCustomForm::ClientHeight() const {
    const FrameMetrics f = FrameOf(borderStyle_);
    return std::max(0, Height() - 2 * f.border - f.caption);
}

// A new style changes the client area, so children are realigned. An unchanged style returns early
// and skips that work.
void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
    if (v == borderStyle_) return;
    borderStyle_ = v;
    Realign();
}

// Only stores the value; VisibleChanged acts on it each time the form becomes visible.
void TCustomForm::SetPosition(TPosition v) { position_ = v; }

// Uses integer halves of the 1024 by 768 screen, so a 320 by 240 form lands at (352, 264). A form
// larger than the screen gets a negative offset.
void TCustomForm::CenterOnScreen() {
    SetBounds((Screen().Width() - Width()) / 2, (Screen().Height() - Height()) / 2, Width(), Height());
}

void TCustomForm::Show() {
    SetVisible(true);
    BringToFront();
}

// The base handler runs first. Visible is tested again after OnShow, so a form hidden by its own
// OnShow handler is not activated.
void TCustomForm::VisibleChanged() {
    TWinControl::VisibleChanged();
    if (Visible()) {
        if (position_ == TPosition::poScreenCenter || position_ == TPosition::poDesktopCenter ||
            position_ == TPosition::poMainFormCenter || position_ == TPosition::poOwnerFormCenter) {
            CenterOnScreen();
        }
        DoShow();
        if (Visible()) Activate();
    } else {
        DoHide();
    }
}

void TCustomForm::Activate() {
    // With no active control, the one FindNextControl returns from the start of the form becomes
    // it. If there is none, the form itself takes the focus.
    if (!activeControl_) activeControl_ = FindNextControl(nullptr, true, true, false);
    SetFocusedControl(activeControl_ ? activeControl_ : this);
    Screen().activeForm_ = this;
    OnActivate(this);
}

// Refuses a form that is visible, disabled or already modal. modal_ is cleared on every way out,
// including exceptions from handlers or the window system.
int TCustomForm::ShowModal() {
    if (Visible() || !Enabled() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    modal_ = true;
    modalResult_ = mrNone;
    TCloseAction action = TCloseAction::caHide;
    try {
        Show();
        // Each round lets the window system run once, and a round ending with mrNone just runs
        // again. A result vetoed by CloseQuery, or turned into caNone by OnClose, is reset to
        // mrNone. After 1000 RunModal calls without a close, an exception ends the loop.
        for (int round = 0;; ++round) {
            if (round == 1000) throw EInvalidOperation("The modal form '" + Name() + "' refuses to close");
            WindowSystem().RunModal(*this);
            if (modalResult_ == mrNone) continue;
            action = TCloseAction::caNone;
            if (CloseQuery()) {
                action = TCloseAction::caHide;
                DoClose(action);
            }
            if (action != TCloseAction::caNone) break;
            modalResult_ = mrNone;
        }
    } catch (...) {
        modal_ = false;
        throw;
    }
    modal_ = false;
    // The form is hidden even when OnClose chose caMinimize, and only caFree also queues a
    // release. The modal result is returned either way.
    Hide();
    if (action == TCloseAction::caFree) Release();
    return modalResult_;
}

// For a modal form, setting mrCancel is the whole request; the ShowModal loop then runs CloseQuery
// and OnClose itself.
void TCustomForm::Close() {
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = TCloseAction::caHide;
    DoClose(action);
    switch (action) {
        case TCloseAction::caHide: Hide(); break;
        case TCloseAction::caMinimize: SetWindowState(TWindowState::wsMinimized); break;
        case TCloseAction::caFree: Release(); break;
        case TCloseAction::caNone: break;
    }
}

// The answer is true unless an OnCloseQuery handler clears the flag.
bool TCustomForm::CloseQuery() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

// Repeated calls post CM_RELEASE only once. WndProc frees the form when that message is handled,
// so the caller can still use the form after Release returns.
void TCustomForm::Release() {
    if (releasing_) return;
    releasing_ = true;
    WindowSystem().PostMessage(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::SetWindowState(TWindowState v) { windowState_ = v; }

// Screen's active form changes only when this form is visible, so raising a hidden form does not
// make it active.
void TCustomForm::BringToFront() {
    WindowSystem().SetForegroundWindow(Handle());
    if (Visible()) Screen().activeForm_ = this;
}

void TCustomForm::SetActiveControl(TWinControl* c) {
    if (c == activeControl_) return;
    // A non-null control must be a descendant of this form, not the form itself. CanFocus is
    // consulted only outside loading. The focus moves at once only for a visible form that is not
    // loading; otherwise Activate picks up the stored control later.
    if (c && (c == this || GetParentForm(c) != this || (!IsLoading() && !c->CanFocus()))) {
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    }
    activeControl_ = c;
    if (!IsLoading() && Visible() && c) SetFocusedControl(c);
}

void TCustomForm::FocusControl(TWinControl* c) { SetActiveControl(c); }

// focusCount_ works as a generation number. If a CM_EXIT or CM_ENTER handler calls this method
// again, the count moves on and the outer call stops with false, leaving the newer change in
// force. The form itself stands for "no active control".
bool TCustomForm::SetFocusedControl(TWinControl* c) {
    if (!c) c = this;
    const int count = ++focusCount_;
    activeControl_ = c == this ? nullptr : c;
    if (!focusedControl_) focusedControl_ = this;
    if (focusedControl_ == c) return true;
    // Leave the old control and its parents up to the one that also holds the new control.
    while (focusedControl_ && !focusedControl_->ContainsControl(c)) {
        // The focus steps to the parent before CM_EXIT is sent, so the exit handler already sees
        // the focus outside the leaving control.
        TWinControl* leaving = focusedControl_;
        focusedControl_ = focusedControl_->Parent();
        leaving->Perform(CM_EXIT);
        if (focusCount_ != count) return false;
    }
    // Enter each parent of the new control on the way down, then the control.
    while (focusedControl_ != c) {
        // Finds the child of the current focus holder on the path down to c. For a button in a
        // panel on the form, with the form focused, the first pass enters the panel and the second
        // the button.
        TWinControl* entering = c;
        while (entering->Parent() != focusedControl_) entering = entering->Parent();
        focusedControl_ = entering;
        entering->Perform(CM_ENTER);
        if (focusCount_ != count) return false;
    }
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<intptr_t>(c));
    return true;
}

// Focus falls back to c's parent only when c is being removed and contains the focus. The active
// control is cleared whenever it lies inside c.
void TCustomForm::DefocusControl(TWinControl* c, bool removing) {
    if (removing && c->ContainsControl(focusedControl_)) focusedControl_ = c->Parent();
    if (c->ContainsControl(activeControl_)) activeControl_ = nullptr;
}

// After the base handling, a removed component stops being the active control and, if it held the
// focus, the form takes the focus back.
void TCustomForm::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove) {
        if (component == activeControl_) activeControl_ = nullptr;
        if (component == focusedControl_) focusedControl_ = this;
    }
}

namespace {
// Depth-first search, in child order, for the first visible, enabled button flagged Default (or
// Cancel when wantDefault is false). It descends only into visible windowed controls.
TButton* FindButton(TWinControl* parent, bool wantDefault) {
    for (TControl* c : parent->ControlList()) {
        if (auto* b = dynamic_cast<TButton*>(c)) {
            if ((wantDefault ? b->Default() : b->Cancel()) && b->Visible() && b->Enabled()) return b;
        }
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->Visible()) {
            if (TButton* found = FindButton(w, wantDefault)) return found;
        }
    }
    return nullptr;
}
}  // namespace

bool TCustomForm::DialogKey(uint16_t key, TShiftState shift) {
    switch (key) {
        case VK_TAB:
            SelectNext(activeControl_, (shift & ssShift) == 0, true);
            return true;
        case VK_RETURN: {
            // Enter clicks the active control when it is a button, whatever its Default flag,
            // before falling back to the form's default button. Tab is reported as handled even
            // when SelectNext finds nothing.
            TButton* b = dynamic_cast<TButton*>(activeControl_);
            if (!b) b = FindButton(this, true);
            if (b) {
                b->Click();
                return true;
            }
            return false;
        }
        case VK_ESCAPE:
            if (TButton* b = FindButton(this, false)) {
                b->Click();
                return true;
            }
            return false;
        default: return false;
    }
}

void TCustomForm::WndProc(TMessage& m) {
    switch (m.Msg) {
        // Free is the last thing done with the form here, so nothing after it may touch the form.
        // WM_CLOSE takes the same path as calling Close.
        case CM_RELEASE: Free(); return;
        case WM_CLOSE: Close(); return;
        default: TWinControl::WndProc(m); return;
    }
}

// ---- TForm, TApplication, TScreen ------------------------------------------------------------

const rtl::ClassInfo& TForm::StaticClassInfo() {
    // TForm publishes nothing of its own; its class info only chains to TCustomForm's.
    static const rtl::ClassInfo info = rtl::ClassBuilder<TForm>("TForm", &TCustomForm::StaticClassInfo()).Build();
    return info;
}

TForm::TForm(rtl::TComponent* owner) : TCustomForm(owner) {}

const rtl::ClassInfo& TApplication::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TApplication>("TApplication", &rtl::TComponent::StaticClassInfo())
                                      .Int("HintHidePause", &TApplication::HintHidePause, &TApplication::SetHintHidePause)
                                      .Str("Title", &TApplication::Title, &TApplication::SetTitle)
                                      .Bool("ShowHint", &TApplication::ShowHint, &TApplication::SetShowHint, true)
                                      .Build();
    return info;
}

TApplication::TApplication() : rtl::TComponent(nullptr) {}

void TApplication::ProcessMessages() { WindowSystem().ProcessMessages(); }

bool TApplication::PostMessage(uintptr_t handle, uint32_t msg, intptr_t wParam, intptr_t lParam) {
    return WindowSystem().PostMessage(handle, msg, wParam, lParam);
}

// Heap-allocated on first call and never deleted, so it stays usable from destructors of other
// static objects.
TApplication& Application() {
    static TApplication* app = new TApplication();  // lives as long as the process
    return *app;
}

// Created and kept the same way as Application, so forms destroyed late can still take themselves
// out of the screen's form list.
TScreen& Screen() {
    static TScreen* screen = new TScreen();
    return *screen;
}

}  // namespace ui
