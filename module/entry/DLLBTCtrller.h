// The batch controller: creates the module's form, hooks its show, hide and destroy events,
// and answers the launcher's operations.
#pragma once

#include "module/entry/DLLBaseCtrller.h"

// Only declared here, since the controller holds the form by pointer.
class TfrmBaseGene;

// Overrides each operation of TDLLBaseController for a form of the registered batch form class.
// Overriding keeps the slot order fixed by the base, which the launcher calls by position.
class TDLLBTCtrller : public TDLLBaseController {
public:
    TDLLBTCtrller() = default;
    ~TDLLBTCtrller() override;

    std::u16string GetVersion() override;
    TWordBool GetVisible() override;
    void SetVisible(TWordBool value) override;
    uintptr_t GetHandle() override;
    int32_t CreateForm(const rtl::Variant& params) override;
    int32_t UpdateParams(const rtl::Variant& params) override;
    int32_t ExecCommand(int32_t command, int32_t reserved, const rtl::Variant& value) override;
    rtl::Variant ShowModal() override;
    void FreeForm() override;
    int32_t GetFormInfo(rtl::Variant& info) override;
    TWordBool FormFreed() override;
    void DoFormShow(rtl::TObject* sender) override;
    void DoFormHide(rtl::TObject* sender) override;
    void DoFormDestroy(rtl::TObject* sender) override;

private:
    void InstallHooks();
    int32_t HandOver(const rtl::Variant& update);

    // Null before CreateForm and again once the form's destroy hook has run.
    TfrmBaseGene* Form = nullptr;
    // The form's own handlers found when the hooks were first installed; each runs before the
    // matching launcher event.
    rtl::TNotifyEvent savedShow_;
    rtl::TNotifyEvent savedHide_;
    rtl::TNotifyEvent savedDestroy_;
};
