/*
 * Holds the two registration variables, null until a module registers, and the exported
 * GetController that uses one.
 */
#include "module/entry/DLLFunc.h"

TDLLControllerClass DLLControllerClass = nullptr;
TfrmBaseBatchClass frmBaseBatchClass = nullptr;

extern "C" TDLLBaseController* GetController() {
    if (!DLLControllerClass) throw rtl::Exception("TGK DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
    return DLLControllerClass();
}
