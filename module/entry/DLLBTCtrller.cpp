/*
 * Implements the batch controller the launcher drives. CreateForm builds the registered form class
 * once, gives it the module file path and Manager, and starts it with the context array. Later
 * host updates, through UpdateParams or ExecCommand command 5, go to the form's SetParams. The
 * controller puts its own handlers on the form's OnShow, OnHide and OnDestroy: each calls the
 * form's earlier handler first and then raises the launcher's event. On destroy it copies the
 * form's ResultCode and ResultValue (text made wide) and clears Form, so later operations other
 * than CreateForm find no form.
 */
#include "module/entry/DLLBTCtrller.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

#include "module/entry/DLLFunc.h"
#include "module/forms/base/BaseGene.h"
#include "module/lib/StewardINI.h"
#include "platform/rtl/CodePages.h"

namespace {

// Registration when the library is loaded.
TDLLBaseController* NewBTController() { return new TDLLBTCtrller(); }
// Runs during static initialization when the library is loaded, so GetController can make this
// class. The comma expression stores the factory and yields true only to give the constant a
// value.
[[maybe_unused]] const bool registered = (DLLControllerClass = &NewBTController, true);

// Booleans cross the boundary as 16-bit values, -1 for true and 0 for false.
constexpr TWordBool kTrue = -1;
constexpr TWordBool kFalse = 0;

// The full path of this module's own library file.
std::string ModuleFilePath() {
    Dl_info info{};
    // dladdr on an address inside this library, the exported GetController, names the file that
    // holds it. Without a name the path is empty.
    if (!dladdr(reinterpret_cast<void*>(&GetController), &info) || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    // realpath resolves links and relative parts. When it fails, the name dladdr gave is used as
    // it stands.
    return realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string(info.dli_fname);
}

// Byte strings become wide strings, as an OLE variant carries text.
rtl::Variant ToOleVariant(const rtl::Variant& v) {
    // Recurses into arrays so nested strings are widened too. For example, an array holding a byte
    // string and an integer comes back with the string wide and the integer unchanged.
    if (v.Type() == rtl::VarType::String) return rtl::Variant(rtl::Utf8ToWideLenient(v.Bytes()));
    if (!v.IsArray()) return v;
    rtl::Variant r = v;
    for (rtl::Variant& e : r.Arr().Items()) e = ToOleVariant(e);
    return r;
}

}  // namespace

TDLLBTCtrller::~TDLLBTCtrller() {
    // FreeForm itself skips a form that is already being destroyed.
    if (Form) FreeForm();
}

std::u16string TDLLBTCtrller::GetVersion() {
    return Form ? rtl::Utf8ToWideLenient(Form->ModuleVersion) : std::u16string();
}

TWordBool TDLLBTCtrller::GetVisible() { return Form && Form->Visible() ? kTrue : kFalse; }

void TDLLBTCtrller::SetVisible(TWordBool value) {
    if (!Form) return;
    Form->SetVisible(value != 0);
    if (value != 0) {
        // Showing also restores a minimized window before bringing it to the front.
        if (Form->WindowState() == ui::TWindowState::wsMinimized) Form->SetWindowState(ui::TWindowState::wsNormal);
        Form->BringToFront();
    }
}

uintptr_t TDLLBTCtrller::GetHandle() { return Form ? Form->Handle() : 0; }

int32_t TDLLBTCtrller::CreateForm(const rtl::Variant& params) {
    // The form's creation and start read the configuration once.
    const TStewardIniScope configuration;
    const rtl::Variant copy = params;
    // A form made by an earlier call is reused. Only the first call builds it, sets its module
    // file and Manager, and raises the create event (256) before start-up.
    if (!Form) {
        // Without a registered form class nothing can be built, and the error goes through to the
        // launcher as rtl::Exception.
        if (!frmBaseBatchClass) throw rtl::Exception("TGK DLL Internal Error :\rNot Assign \"frmBaseBatchClass\" varible");
        Form = frmBaseBatchClass(nullptr);
        Form->SetModuleFile(ModuleFilePath());
        Form->Manager = Manager;
        DoFormCreate(this);
    }
    // Runs on every call once the form exists; InstallHooks keeps the hooks from wrapping
    // themselves.
    InstallHooks();
    // InitForm's true becomes 0 and its false becomes -1.
    return Form->InitForm(copy) ? 0 : -1;
}

void TDLLBTCtrller::InstallHooks() {
    // Built fresh on each call so they can be compared with what the form currently holds.
    const rtl::TNotifyEvent show(this, &TDLLBTCtrller::DoFormShow);
    const rtl::TNotifyEvent hide(this, &TDLLBTCtrller::DoFormHide);
    const rtl::TNotifyEvent destroy(this, &TDLLBTCtrller::DoFormDestroy);
    // A second start-up finds our own hooks in place: saving them would make them call
    // themselves, so the form's handlers saved the first time stay.
    if (!(Form->OnShow == show)) {
        savedShow_ = Form->OnShow;
        Form->OnShow = show;
    }
    if (!(Form->OnHide == hide)) {
        savedHide_ = Form->OnHide;
        Form->OnHide = hide;
    }
    if (!(Form->OnDestroy == destroy)) {
        savedDestroy_ = Form->OnDestroy;
        Form->OnDestroy = destroy;
    }
}

int32_t TDLLBTCtrller::HandOver(const rtl::Variant& update) {
    try {
        // Any exception from the form's SetParams becomes -1. Callers reach this only with a form
        // present.
        Form->SetParams(update);
        return 0;
    } catch (...) {
        return -1;
    }
}

int32_t TDLLBTCtrller::UpdateParams(const rtl::Variant& params) {
    // The update must be a non-null array, and a form must exist to receive it.
    if (!Form || params.IsNull() || !params.IsArray()) return -1;
    try {
        const rtl::VarArray& a = params.Arr();
        // Needs a one-dimensional array whose bounds include index 1. For example, bounds 0..2
        // pass and element 1 is handed over, while bounds 2..3 return -1.
        if (a.DimCount() != 1 || a.LowBound() > 1 || a.HighBound() < 1) return -1;
        return HandOver(params[1]);
    } catch (...) {
        return -1;
    }
}

int32_t TDLLBTCtrller::ExecCommand(int32_t command, int32_t, const rtl::Variant& value) {
    // Only command 5 is understood. The reserved argument is ignored, and any other command
    // returns -1.
    if (!Form || command != 5) return -1;
    return HandOver(value);
}

rtl::Variant TDLLBTCtrller::ShowModal() {
    // With no form the answer is the cancel modal result.
    if (!Form) return rtl::Variant(ui::mrCancel);
    return rtl::Variant(Form->ShowModal());
}

void TDLLBTCtrller::FreeForm() {
    // Form is cleared by the destroy hook, not here, so a form already tearing down is left alone.
    if (Form && !Form->IsDestroying()) Form->Free();
}

int32_t TDLLBTCtrller::GetFormInfo(rtl::Variant& info) {
    if (!Form) return -1;
    // Four wide strings in this order: user, company, upper-cased program ID, program name.
    info = rtl::VarArrayOf({rtl::Variant(rtl::Utf8ToWideLenient(Form->UserID)),
                            rtl::Variant(rtl::Utf8ToWideLenient(Form->CompanyID)),
                            rtl::Variant(rtl::Utf8ToWideLenient(rtl::UpperCase(Form->ProgramID))),
                            rtl::Variant(rtl::Utf8ToWideLenient(Form->ProgramName))});
    return 0;
}

// True (-1) before any form was made and again once the destroy hook has cleared Form.
TWordBool TDLLBTCtrller::FormFreed() { return Form ? kFalse : kTrue; }

void TDLLBTCtrller::DoFormShow(rtl::TObject* sender) {
    // The form's own handler saved by InstallHooks runs before the launcher hears of the show
    // (272); hiding does the same with 288.
    savedShow_(sender);
    TDLLBaseController::DoFormShow(sender);
}

void TDLLBTCtrller::DoFormHide(rtl::TObject* sender) {
    savedHide_(sender);
    TDLLBaseController::DoFormHide(sender);
}

void TDLLBTCtrller::DoFormDestroy(rtl::TObject* sender) {
    if (Form) {
        // Results are captured before the form's own destroy handler and the launcher's event run,
        // so the launcher sees ResultCode and ResultValue filled when event 304 arrives.
        ResultCode = Form->ResultCode;
        ResultValue = ToOleVariant(Form->ResultValue);
        savedDestroy_(sender);
        TDLLBaseController::DoFormDestroy(sender);
    }
    // Cleared in every case so later operations find no form. The saved handlers are dropped so a
    // new form starts with its own.
    Form = nullptr;
    savedShow_.Clear();
    savedHide_.Clear();
    savedDestroy_.Clear();
}
