/*
 * Lets tests register in-process object factories by program identifier, looked up without regard
 * to case through upper-cased keys. It also locates the folder and the bridge library built
 * alongside the tests.
 */
#include "tests/support/HostObjects.h"

#include <map>

#include "platform/os/Environment.h"
#include "platform/rtl/SysUtils.h"

namespace kpatest {

namespace {
// A function-local static is built on first use, so a registration made during static
// initialisation finds it ready.
std::map<std::string, ObjectFactory>& Factories() {
    static std::map<std::string, ObjectFactory> factories;
    return factories;
}
}  // namespace

void ServeInProcess(const std::string& progId, ObjectFactory factory) { Factories()[rtl::UpperCase(progId)] = std::move(factory); }

void StopServing(const std::string& progId) { Factories().erase(rtl::UpperCase(progId)); }

std::shared_ptr<com::IDispatch> CreateServed(const std::string& progId) {
    auto it = Factories().find(rtl::UpperCase(progId));
    // An unregistered identifier yields nullptr.
    return it == Factories().end() ? nullptr : it->second();
}

std::string BinFolder() {
    // KPA_TEST_BIN_DIR overrides the executable's folder and gets a trailing slash if it lacks
    // one.
    std::string dir = os::GetEnv("KPA_TEST_BIN_DIR");
    if (dir.empty()) return os::GetExecutableFolder();
    if (dir.back() != '/') dir.push_back('/');
    return dir;
}

std::string HostBridgeLibrary() { return BinFolder() + "KpaHostBridge.so"; }

}  // namespace kpatest
