// The library's main block: the module's form class is registered when the library is loaded.
#include "module/entry/DLLFunc.h"
#include "module/forms/batch/Kpab02CF.h"

namespace {

TfrmBaseGene* NewKpab02Form(rtl::TComponent* owner) { return ui::CreateForm<TfrmKpab02>(owner); }

[[maybe_unused]] const bool registered = (frmBaseBatchClass = &NewKpab02Form, true);

}  // namespace
