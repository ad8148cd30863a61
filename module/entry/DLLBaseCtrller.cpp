/*
 * Supplies the base behaviour of the launcher contract. The eleven abstract operations raise
 * EAbstractError when the bare base is called. Each form notification maps to one event code and
 * goes through DoEvent, which calls the launcher's OnEvent handler only when one is assigned.
 * Derived controllers override the operations and call these notification methods after their own
 * work.
 */
#include "module/entry/DLLBaseCtrller.h"

namespace {
// Marked noreturn so the stubs that return a value need no return statement.
[[noreturn]] void Abstract() { throw EAbstractError("Abstract Error"); }
}  // namespace

std::u16string TDLLBaseController::GetVersion() { Abstract(); }
TWordBool TDLLBaseController::GetVisible() { Abstract(); }
void TDLLBaseController::SetVisible(TWordBool) { Abstract(); }
uintptr_t TDLLBaseController::GetHandle() { Abstract(); }
int32_t TDLLBaseController::CreateForm(const rtl::Variant&) { Abstract(); }
int32_t TDLLBaseController::UpdateParams(const rtl::Variant&) { Abstract(); }
int32_t TDLLBaseController::ExecCommand(int32_t, int32_t, const rtl::Variant&) { Abstract(); }
rtl::Variant TDLLBaseController::ShowModal() { Abstract(); }
void TDLLBaseController::FreeForm() { Abstract(); }
int32_t TDLLBaseController::GetFormInfo(rtl::Variant&) { Abstract(); }
TWordBool TDLLBaseController::FormFreed() { Abstract(); }

void TDLLBaseController::DoFormCreate(rtl::TObject*) { DoEvent(kEventFormCreate); }
void TDLLBaseController::DoFormShow(rtl::TObject*) { DoEvent(kEventFormShow); }
void TDLLBaseController::DoFormHide(rtl::TObject*) { DoEvent(kEventFormHide); }
void TDLLBaseController::DoFormDestroy(rtl::TObject*) { DoEvent(kEventFormDestroy); }
void TDLLBaseController::DoFormNotify() { DoEvent(kEventFormNotify); }

void TDLLBaseController::DoEvent(int32_t code) {
    // With no handler assigned, events are dropped.
    if (OnEvent.Assigned()) OnEvent(code, this);
}

void TDLLBaseController::Reserved() {}

TDLLBaseController::~TDLLBaseController() = default;
