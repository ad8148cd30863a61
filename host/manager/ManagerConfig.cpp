/*
 * Finds the server folder through the Steward registry key, reads the company database and
 * file-service settings from StewardS.ini there, opens that database when it is SQLite, builds an
 * SQLite connection string, and appends timestamped lines to a daily log. ReadServerSettings fills
 * in the ServerSettings that OpenCompanyDatabase relies on (dbType, dbPath, iniFile), so it must
 * run first. StewardValue turns every registry failure into an empty string, so each caller picks
 * its own fallback or error.
 */
#include "host/manager/ManagerConfig.h"

#include <cstdio>

#include "platform/com/ComObj.h"
#include "platform/os/Clock.h"
#include "platform/os/Environment.h"
#include "platform/os/Files.h"
#include "platform/os/IniFiles.h"
#include "platform/os/Registry.h"

namespace manager {

namespace {

constexpr const char* kStewardKey = "Software\\TGK\\Steward";

// Reads one value of the launcher's key; empty when the key or value is missing.
std::string StewardValue(const char* name) {
    try {
        os::TRegistry reg;
        reg.RootKey = os::HKEY_LOCAL_MACHINE;
        if (!reg.OpenKeyReadOnly(kStewardKey)) return {};
        return rtl::Trim(reg.ReadString(name));
    } catch (const std::exception&) {
        return {};
    }
}

// A value starting with "/" is kept as it is; anything else is appended to base, which callers
// pass with a trailing delimiter, so "data/co.db" with base "/srv/steward/" gives
// "/srv/steward/data/co.db".
std::string Resolve(const std::string& value, const std::string& base) {
    return value.starts_with("/") ? value : base + value;
}

}  // namespace

ServerSettings ReadServerSettings() {
    ServerSettings s;
    const std::string root = StewardValue("ServerPath");
    if (root.empty()) {
        throw com::EOleException(
            "The registry has no ServerPath under HKEY_LOCAL_MACHINE\\Software\\TGK\\Steward: the company database "
            "cannot be found");
    }
    // The trailing delimiter lets the file names below be appended directly.
    s.serverPath = os::IncludeTrailingPathDelimiter(root);
    s.iniFile = s.serverPath + "StewardS.ini";
    if (!os::FileExists(s.iniFile)) throw com::EOleException("The server configuration " + s.iniFile + " does not exist");
    const os::TIniFile ini(s.iniFile);
    // Without MainDBType the type is "MSSQL", which OpenCompanyDatabase rejects, so such a file
    // fails when the database is opened rather than here.
    s.dbType = rtl::Trim(ini.ReadString("DBE Setting", "MainDBType", "MSSQL"));
    const std::string name = rtl::Trim(ini.ReadString("DBE Setting", "MainDBName", ""));
    // An empty MainDBName leaves dbPath empty; OpenCompanyDatabase reports that case.
    if (!name.empty()) s.dbPath = Resolve(name, s.serverPath);
    const std::string files = rtl::Trim(ini.ReadString("File Service", "Folder", ""));
    // Without a Folder setting the file folder is "Update" below the server path; in either case
    // it ends with a delimiter.
    s.fileFolder = os::IncludeTrailingPathDelimiter(files.empty() ? s.serverPath + "Update" : Resolve(files, s.serverPath));
    return s;
}

std::shared_ptr<data::SqlDatabase> OpenCompanyDatabase(const ServerSettings& settings) {
    // The type is checked before the path, so a non-SQLite configuration is reported by its type
    // even when MainDBName is also missing.
    if (!rtl::SameText(settings.dbType, "SQLITE")) {
        throw com::EOleException("The company database of " + settings.iniFile + " is of type '" + settings.dbType +
                                 "'; the manager serves SQLITE databases (MainDBType=SQLITE)");
    }
    if (settings.dbPath.empty()) {
        throw com::EOleException("MainDBName is missing from [DBE Setting] of " + settings.iniFile);
    }
    try {
        return data::OpenSqlite(settings.dbPath);
    } catch (const data::ESqlError& e) {
        throw com::EOleException(e.Message());
    }
}

std::string ConnectionString(const std::string& dbPath) {
    std::string source = dbPath;
    // A path holding ';', '"' or '\'' is wrapped in double quotes, with inner double quotes
    // doubled: x"y becomes "x""y". Any other path goes in unquoted.
    if (source.find_first_of(";\"'") != std::string::npos) {
        source = "\"" + rtl::StringReplaceAll(source, "\"", "\"\"") + "\"";
    }
    return "Provider=SQLite;Data Source=" + source;
}

// The log folder is Log below ClientPath, else below ServerPath, else below the executable's
// folder; every failure returns false instead of throwing.
bool WriteManagerLog(const std::string& text) {
    try {
        std::string base = StewardValue("ClientPath");
        if (base.empty()) base = StewardValue("ServerPath");
        if (base.empty()) base = os::GetExecutableFolder();
        const std::string folder = os::PathJoin(base, "Log");
        if (!os::ForceDirectories(folder)) return false;
        const rtl::TDateTime now = os::Now();
        const rtl::DateParts d = rtl::DecodeDate(now);
        const rtl::TimeParts t = rtl::DecodeTime(now);
        char day[64], stamp[128];
        // The day as eight digits (year, month, day) names the file, so each day gets its own log.
        std::snprintf(day, sizeof day, "%04d%02d%02d", d.year, d.month, d.day);
        std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d:%03d", d.year, d.month, d.day, t.hour, t.minute,
                      t.second, t.msec);
        const std::string file = os::PathJoin(folder, std::string("Alert_Manager_") + day + ".log");
        // Each call appends a single line, "[stamp] text", ending with a newline.
        return os::AppendFileBytes(file, "[" + std::string(stamp) + "] " + text + "\n");
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace manager
