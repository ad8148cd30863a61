/*
 * Finds a work library by program ID, loads it and runs the controller it exports.
 * FindServerLibrary yields the path that RunServerLibrary loads. RunServerLibrary then resolves
 * the GetSvrController export, creates one controller, calls Execute and turns the result into a
 * ServerLibraryOutcome. Load and export problems throw EServerLibrary, while failures inside
 * Execute are reported in the outcome.
 */
#include "host/appserver/ServerLibrary.h"

#include <memory>

#include "host/appserver/SvrController.h"
#include "platform/os/DynLibs.h"
#include "platform/os/Files.h"
#include "platform/rtl/CodePages.h"

namespace appserver {

// Folders are tried in order, and the first one holding e.g. "ABS.DLL" for program ID "AB" wins.
// Folders must already end in a delimiter, as ResolveWorkFolders makes them.
std::string FindServerLibrary(const std::vector<std::string>& folders, const std::string& programID) {
    const std::string name = programID + "S.DLL";
    std::string searched;
    for (const std::string& folder : folders) {
        const std::string path = folder + name;
        if (os::FileExists(os::LibraryFileName(path))) return path;
        searched += (searched.empty() ? "" : ", ") + folder;
    }
    throw EServerLibrary("The server library " + name + " is in none of the work-library folders (" + searched + ")");
}

ServerLibraryOutcome RunServerLibrary(const std::string& library, const rtl::Variant& params) {
    os::DynLib lib(library);
    if (!lib) throw EServerLibrary("The server library " + library + " could not be loaded: " + os::LastLibraryError());
    auto create = reinterpret_cast<GetSvrControllerProc>(lib.Symbol(kGetSvrControllerExport));
    if (!create) throw EServerLibrary("The server library " + library + " has no export GetSvrController");

    ServerLibraryOutcome outcome;
    {
        // The controller's code lives in the library: it is freed before the library goes.
        std::unique_ptr<SvrController> controller(create());
        if (!controller) throw EServerLibrary("The server library " + library + " made no controller");
        std::string raised;
        // Execute's exceptions are caught, not propagated, so the caller gets a failed outcome.
        try {
            controller->Execute(params);
        } catch (const std::exception& e) {
            outcome.failed = true;
            raised = e.what();
        } catch (...) {
            outcome.failed = true;
            raised = "The server library failed";
        }
        outcome.message = rtl::WideToUtf8Lenient(controller->LastError());
        // The controller's own LastError takes precedence; the caught text is used only when that
        // is empty, so a run that raised nothing usually has an empty message.
        if (outcome.message.empty()) outcome.message = raised;
    }
    return outcome;
}

}  // namespace appserver
