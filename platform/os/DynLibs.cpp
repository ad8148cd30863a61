/*
 * Loads shared libraries with dlopen, accepting Windows-style names by mapping a trailing .dll to
 * .so. LoadLibrary records why a load failed in a per-thread string, and LastLibraryError returns
 * that string. GetProcAddress and FreeLibrary are thin wrappers over dlsym and dlclose.
 */
#include "platform/os/DynLibs.h"

#include <dlfcn.h>

#include <string>

#include "platform/os/Environment.h"
#include "platform/os/Files.h"
#include "platform/rtl/SysUtils.h"

namespace os {

namespace {
thread_local std::string lastError;
}

std::string LibraryFileName(std::string_view name) {
    std::string n(name);
    // The match ignores case and needs more than four characters: "Foo.DLL" becomes "Foo.so",
    // while ".dll" on its own stays as it is.
    if (n.size() > 4 && rtl::SameText(std::string_view(n).substr(n.size() - 4), ".dll")) {
        n.replace(n.size() - 4, 4, ".so");
    }
    return n;
}

LibHandle LoadLibrary(std::string_view name) {
    const std::string file = LibraryFileName(name);
    lastError.clear();
    if (file.empty()) {
        lastError = "empty library name";
        return nullptr;
    }
    auto tryOpen = [](const std::string& path) -> LibHandle {
        dlerror();
        LibHandle h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* e = dlerror();
            // Only the first failure message is kept, so the error names the first path that
            // failed to open.
            if (lastError.empty() && e) lastError = e;
        }
        return h;
    };
    // A name containing a slash is opened exactly as given, with no search.
    if (file.find('/') != std::string::npos) return tryOpen(file);
    // The program's folder first, as the system's loader searches the application folder first.
    const std::string beside = GetExecutableFolder() + file;
    if (FileExists(beside)) {
        if (LibHandle h = tryOpen(beside)) return h;
    }
    // A bare name uses dlopen's own search. Success clears any error left by a failed attempt
    // beside the executable.
    if (LibHandle h = tryOpen(file)) {
        lastError.clear();
        return h;
    }
    if (FileExists("./" + file)) {
        if (LibHandle h = tryOpen("./" + file)) {
            lastError.clear();
            return h;
        }
    }
    return nullptr;
}

void* GetProcAddress(LibHandle lib, const char* symbol) {
    if (!lib || !symbol) return nullptr;
    // This clears any stale error, so a later dlerror call reports only this lookup.
    dlerror();
    return dlsym(lib, symbol);
}

void FreeLibrary(LibHandle lib) {
    if (lib) dlclose(lib);
}

std::string LastLibraryError() { return lastError; }

}  // namespace os
