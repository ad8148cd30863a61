// KpaManager.so: serves "CorvaneWorkCenter.Manager" to com::CreateOleObject.
#include <memory>

#include "host/manager/Manager.h"
#include "platform/com/ComServer.h"

namespace {

// Maps the ProgID to a factory; each request builds a new Manager with its own counter, validator
// and lookup objects.
const com::ServerClass kClasses[] = {
    {manager::kManagerProgID, [] { return std::shared_ptr<com::IDispatch>(std::make_shared<manager::Manager>()); }},
};

}  // namespace

// Exported by name; com::ServeObject matches progId against the table.
extern "C" KPA_COM_EXPORT bool KpaCreateObject(const char* progId, std::shared_ptr<com::IDispatch>* result) {
    return com::ServeObject(kClasses, progId, result);
}
