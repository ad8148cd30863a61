/*
 * Answers questions about the process and the machine using POSIX calls, the environment and
 * /proc/self. When a source is unavailable, each function returns an empty string, or an empty
 * list for the command line, instead of failing. GetExecutableFolder builds on GetExecutablePath,
 * and DynLibs uses it to search beside the program.
 */
#include "platform/os/Environment.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/rtl/SysUtils.h"

namespace os {

std::string GetEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string GetUserName() {
    // The passwd entry of the effective user is tried first. USER and then LOGNAME are used when
    // that lookup fails or gives an empty name.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    if (std::string u = GetEnv("USER"); !u.empty()) return u;
    return GetEnv("LOGNAME");
}

std::string GetComputerName() {
    char buf[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the buffer keeps the zeroed last byte, so buf stays terminated
    // even if the host name is truncated.
    if (gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

std::string GetTempPath() {
    std::string t = GetEnv("TMPDIR");
    if (t.empty()) t = "/tmp";
    char resolved[PATH_MAX];
    // realpath resolves symlinks. If it fails, for example because the folder is missing, the
    // unresolved value is kept.
    if (realpath(t.c_str(), resolved)) t = resolved;
    if (t.empty() || t.back() != '/') t.push_back('/');
    return t;
}

std::string GetExecutablePath() {
    char buf[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length n.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string GetExecutableFolder() {
    const std::string exe = GetExecutablePath();
    const size_t p = exe.rfind('/');
    // The folder keeps its trailing slash, as in "/opt/app/". When the path is unknown, the result
    // is "./".
    return p == std::string::npos ? std::string("./") : exe.substr(0, p + 1);
}

std::vector<std::string> GetCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    // Each argument ends with a NUL byte. Splitting on NUL therefore keeps empty arguments.
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == '\0') {
            args.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    }
    // This adds a last argument that has no terminating NUL.
    if (start < all.size()) args.push_back(all.substr(start));
    return args;
}

}  // namespace os
