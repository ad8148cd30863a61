// KpaAppServer.so: serves "RiveviVozodavE.dmReportCounter" to com::CreateOleObject.
#include <memory>

#include "host/appserver/AppServer.h"
#include "platform/com/ComServer.h"

namespace {

// Maps the server's progID to a factory that builds a new TdmReportCounter on each call and
// returns it as an IDispatch.
const com::ServerClass kClasses[] = {
    {appserver::kAppServerProgID,
     [] { return std::shared_ptr<com::IDispatch>(std::make_shared<appserver::TdmReportCounter>()); }},
};

}  // namespace

// Exported C entry point; com::ServeObject looks progId up in kClasses, fills result and returns
// its success flag.
extern "C" KPA_COM_EXPORT bool KpaCreateObject(const char* progId, std::shared_ptr<com::IDispatch>* result) {
    return com::ServeObject(kClasses, progId, result);
}
