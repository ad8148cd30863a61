/*
 * Reads the launcher's client or server ini file, found through the registry, into field sets,
 * with an optional per-thread cache. Locate resets the shared fields to defaults, reads the root
 * folder and profile type from the registry, and picks the per-user or the root ini file for the
 * reader. TStewardIniC::Read then splits the server list, and TStewardIniS::Read fills a
 * two-dimensional array of database settings. While a TStewardIniScope is active on the thread,
 * the first reader of each kind reads the file and later ones copy its result.
 */
#include "module/lib/StewardINI.h"

#include <memory>

#include "module/lib/KestrelGeneratorU.h"
#include "platform/os/Environment.h"
#include "platform/os/Files.h"
#include "platform/os/IniFiles.h"
#include "platform/os/Registry.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

// Names of the two design kinds, in declaration order.
const rtl::EnumInfo& DesignTypeEnum() {
    static const rtl::EnumInfo info{"TDesignType", {"dtClient", "dtServer"}};
    return info;
}

// Derived from the UI and system code pages: a "950" UI page gives 2 whatever the system page is,
// a "936" UI page on a "950" system gives 4, and anything else gives 0.
uint8_t CaptionConvertTypeOf(const std::string& uiCodePage, const std::string& sysCodePage) {
    if (uiCodePage == "950") return 2;
    if (uiCodePage == "936" && sysCodePage == "950") return 4;
    return 0;
}

// Derived from the UI and database code pages: the two mismatched pairs give 2 and 1, and any
// other pair gives 0, equal pages included.
uint8_t DataConvertTypeOf(const std::string& uiCodePage, const std::string& dbCodePage) {
    if (uiCodePage == "950" && dbCodePage == "936") return 2;
    if (uiCodePage == "936" && dbCodePage == "950") return 1;
    return 0;
}

namespace {

void ComputeConvertTypes(TStewardIniFields& f) {
    f.CaptionConvertType = CaptionConvertTypeOf(f.UICodePage, f.SysCodePage);
    f.DataConvertType = DataConvertTypeOf(f.UICodePage, f.DBCodePage);
}

// Steps shared by both readers: defaults, registry, root and profile folders, file choice.
// Answers the ini file to read, or nothing when reading stops (errorCode tells whether it failed).
std::unique_ptr<os::TIniFile> Locate(TStewardIniFields& f, bool client, std::string& errorCode) {
    // Every field is reset first, so a reader that stops early still holds a consistent set of
    // defaults.
    errorCode.clear();
    f.RootPath.clear();
    f.ProfilePath.clear();
    f.ProfileType = "0";
    f.ProfileUser = "Default";
    f.UICodePage = "936";
    f.DBCodePage = "936";
    f.SysCodePage = rtl::IntToStr(rtl::GetACP());
    // The system page is kept only if it is one of the two handled pages; anything else becomes
    // "437", and the UI page then copies it.
    if (f.SysCodePage != "936" && f.SysCodePage != "950") f.SysCodePage = "437";
    f.UICodePage = f.SysCodePage;
    f.SupportCallBack = false;
    f.IniFileName.clear();
    // The types are computed on the defaults here and again after the file is read, so they always
    // match the code-page fields present.
    ComputeConvertTypes(f);

    try {
        os::TRegistry reg;
        reg.RootKey = os::HKEY_LOCAL_MACHINE;
        if (!reg.OpenKeyReadOnly("Software\\TGK\\Steward")) {
            errorCode = "E;000015";
            return nullptr;
        }
        auto readText = [&reg](const char* name) {
            try {
                return reg.ReadString(name);
            } catch (const os::ERegistryException&) {
                return std::string();  // a value that is not text reads as missing
            }
        };
        f.RootPath = readText(client ? "ClientPath" : "ServerPath");
        f.ProfileType = readText("ProfileType");
    } catch (const std::exception&) {
        errorCode = "E;000015";
        return nullptr;
    }
    // With no root folder registered, reading stops with an empty error code: nothing is read, yet
    // nothing failed.
    if (f.RootPath.empty()) return nullptr;
    f.RootPath = os::IncludeTrailingPathDelimiter(f.RootPath);

    // A profile type other than empty or "0" looks for the ini file in the user's own profile
    // folder.
    if (!f.ProfileType.empty() && f.ProfileType != "0") {
        const std::string user = os::GetUserName();
        f.ProfilePath = f.RootPath + "Profile/" + user + "/";
        f.ProfileUser = user;
    } else {
        f.ProfilePath = f.RootPath;
    }
    const char* fileName = client ? "StewardC.ini" : "StewardS.ini";
    f.IniFileName = f.ProfilePath + fileName;
    // Without a file in the profile folder, the root folder is used, with no check that the file
    // exists there.
    if (!os::FileExists(f.IniFileName)) {
        f.ProfilePath = f.RootPath;
        f.IniFileName = f.ProfilePath + fileName;
    }
    return std::make_unique<os::TIniFile>(f.IniFileName);
}

bool ReadFlag(const os::TIniFile& ini, const char* section, const char* key) {
    // The comparison ignores case, and a missing key reads as "0", which is false.
    const std::string v = rtl::UpperCase(ini.ReadString(section, key, "0"));
    return v == "1" || v == "Y" || v == "YES" || v == "TRUE";
}

// A decimal integer, else the default.
int ReadDecimal(const os::TIniFile& ini, const char* section, const char* key, int def) {
    int v;
    // Example: "300" gives 300, and an empty or non-decimal value gives def.
    return rtl::TryStrToIntDecimal(ini.ReadString(section, key, ""), v) ? v : def;
}

bool HasDriveOrShare(const std::string& v) {
    // Example: "C:\pkg" has a drive and "\\host\pkg" has a share; both are used as they stand.
    const bool drive = v.size() >= 2 && v[1] == ':' &&
                       ((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z'));
    const bool share = v.starts_with("\\\\") || v.starts_with("//");
    return drive || share;
}

// Turns "key=folder" lines into folders resolved against the root folder.
void ResolveWorkDLLPaths(rtl::TStringList& paths, const std::string& rootPath, const char* defaultFolder) {
    // An empty section yields one default folder under the root, not a key=value line.
    if (paths.Count() == 0) {
        paths.Add(rootPath + defaultFolder);
        return;
    }
    for (int i = 0; i < paths.Count(); ++i) {
        const std::string value = paths.ValueFromIndex(i);
        std::string folder;
        if (HasDriveOrShare(value) || value.starts_with("/")) {
            folder = value;  // absolute already
        } else if (value.starts_with("\\")) {
            folder = rootPath + value.substr(1);
        } else {
            folder = rootPath + value;
        }
        // Each entry is replaced in place by its resolved folder, which ends with a delimiter.
        paths.Put(i, os::IncludeTrailingPathDelimiter(folder));
    }
}

}  // namespace

// ---- Scopes ------------------------------------------------------------------------------------

namespace {
// Each thread has at most one active scope, and readers on other threads never see it.
thread_local TStewardIniScope* activeScope = nullptr;
}  // namespace

// Only the first scope on a thread becomes active; a nested scope leaves the outer one in place
// and changes nothing when it is destroyed.
TStewardIniScope::TStewardIniScope() : outermost_(activeScope == nullptr) {
    if (outermost_) activeScope = this;
}

TStewardIniScope::~TStewardIniScope() {
    if (outermost_) activeScope = nullptr;
}

TStewardIniScope* TStewardIniScope::Active() noexcept { return activeScope; }

// ---- Readers -------------------------------------------------------------------------------------

TStewardIniC::TStewardIniC() {
    // With an active scope, the first reader's result is copied, so the file is read once per
    // scope; an error code is cached and copied along with the rest.
    TStewardIniScope* scope = TStewardIniScope::Active();
    if (scope && scope->client_) {
        *this = *scope->client_;
        return;
    }
    Read();
    // A copy is stored, so later changes to this object do not reach the cache.
    if (scope) scope->client_ = std::make_unique<TStewardIniC>(*this);
}

void TStewardIniC::Read() {
    std::unique_ptr<os::TIniFile> ini = Locate(*this, true, ErrorCode);
    if (!ini) return;
    LangType = ini->ReadString("Client Components", "LangType", "ENG");
    ProductVersion = ini->ReadString("ProductVersion", "Version", "");
    CreateGifBeforeSendEF = ini->ReadString("UserDefine", "CreateGifBeforeSendEF", "Y");
    // The UI page defaults to the system page that Locate set, and the convert types are
    // recomputed from these values below.
    UICodePage = ini->ReadString("CodePage", "UICodePage", SysCodePage);
    DBCodePage = ini->ReadString("CodePage", "DBCodePage", "936");
    SupportCallBack = ReadFlag(*ini, "Server Information", "SupportCallBack");
    std::string computers = rtl::Trim(ini->ReadString("Server Information", "ComputerName", "127.0.0.1"));
    const int port = ReadDecimal(*ini, "Server Information", "ServerPort", 211);
    ini->ReadSectionValues("WorkDLLPath", WorkDLLPaths);
    AutoCheckNewMsg = ini->ReadString("TaskMessageCenter Setting", "AutoCheckNewMsg", "1");
    CheckInterval = ini->ReadString("TaskMessageCenter Setting", "CheckInterval", "1");
    PopupMsg = ini->ReadString("TaskMessageCenter Setting", "PopupMsg", "1");
    LoginCheck = ini->ReadString("TaskMessageCenter Setting", "LoginCheck", "0");
    ComputeConvertTypes(*this);

    // One trailing separator is dropped. Example: "a;b;" gives servers "a" and "b", each with the
    // same port, while "a;;b" also yields an empty middle entry.
    if (!computers.empty() && computers.back() == ';') computers.pop_back();
    if (computers.empty()) {
        // When no server is named, the error code is set and the work DLL paths stay as read,
        // unresolved.
        ErrorCode = "E;000016";
        return;
    }
    size_t start = 0;
    for (;;) {
        const size_t p = computers.find(';', start);
        Servers.push_back(TServerEntry{computers.substr(start, p == std::string::npos ? std::string::npos : p - start), port});
        if (p == std::string::npos) break;
        start = p + 1;
    }
    ResolveWorkDLLPaths(WorkDLLPaths, RootPath, "C_PKG/");
}

TStewardIniS::TStewardIniS() {
    TStewardIniScope* scope = TStewardIniScope::Active();
    if (scope && scope->server_) {
        *this = *scope->server_;
        return;
    }
    Read();
    if (scope) scope->server_ = std::make_unique<TStewardIniS>(*this);
}

void TStewardIniS::Read() {
    std::unique_ptr<os::TIniFile> ini = Locate(*this, false, ErrorCode);
    if (!ini) return;
    // Four rows of eight cells, indexed (row, column): row 0 is the main database, row 1 the
    // temporary database, row 2 the password-control server and row 3 the Ect connection; cells
    // never assigned stay as created.
    DBSettings = rtl::VarArrayCreate(0, 3, 0, 7);
    rtl::Variant& db = DBSettings;
    const char* dbe = "DBE Setting";
    ProductVersion = ini->ReadString("ProductVersion", "Version", "");
    UICodePage = ini->ReadString("CodePage", "UICodePage", SysCodePage);
    DBCodePage = ini->ReadString("CodePage", "DBCodePage", "936");
    db(0, 1) = ini->ReadString(dbe, "MainUserName", "sa");
    // The stored password goes through DecodeSQLSa, and an empty value decodes to empty text.
    db(0, 2) = DecodeSQLSa(ini->ReadString(dbe, "XXXXXX", ""));
    db(0, 0) = ini->ReadString(dbe, "MainAlias", "Corvane");
    db(0, 3) = ini->ReadString(dbe, "MainDBType", "MSSQL");
    db(0, 4) = ini->ReadString(dbe, "MainDBName", "");
    db(0, 5) = ini->ReadString(dbe, "MainServerName", "");
    const std::string systemControl = ini->ReadString(dbe, "SystemControlAddress", "");
    const std::string otherSystemControl = ini->ReadString(dbe, "OtherSystemControlAddress", "");
    db(0, 6) = ReadDecimal(*ini, dbe, "MainConnectionTimeOut", 300);
    db(0, 7) = ReadDecimal(*ini, dbe, "MainCommandTimeOut", 3000);
    db(1, 0) = ini->ReadString(dbe, "TempAlias", "CorvaneTemp");
    db(1, 1) = ini->ReadString(dbe, "TempUserName", "sa");
    db(1, 2) = DecodeSQLSa(ini->ReadString(dbe, "TempPassword", ""));
    db(1, 3) = ini->ReadString(dbe, "TempDBType", "PARADOX");
    db(1, 4) = ini->ReadString(dbe, "TempDBName", "");
    db(1, 5) = ini->ReadString(dbe, "TempDriverName", "PostgreSQL");
    db(1, 6) = ReadDecimal(*ini, dbe, "TempConnectionTimeOut", 300);
    db(1, 7) = ReadDecimal(*ini, dbe, "TempCommandTimeOut", 3000);
    db(2, 0) = rtl::Trim(ini->ReadString("DBPasswordCtrl", "ComputerName", ""));
    db(2, 1) = ReadDecimal(*ini, "DBPasswordCtrl", "ServerPort", 211);
    db(2, 2) = ReadDecimal(*ini, "DBPasswordCtrl", "ClientSocketPort", 1024);
    SupportCallBack = ReadFlag(*ini, "DBPasswordCtrl", "SupportCallBack");
    db(2, 3) = ini->ReadString(dbe, "DataBaseCodeOrder", "Chinese_Taiwan_Stroke_BIN");
    db(3, 0) = ini->ReadString(dbe, "EctAlias", "EDIDATA");
    db(3, 1) = ini->ReadString(dbe, "EctUserName", "sa");
    db(3, 2) = ini->ReadString(dbe, "EctPassword", "");
    ini->ReadSectionValues("WorkDLLPath", WorkDLLPaths);

    const std::string mainType = db(0, 3).AsString();
    // The comparison ignores case: ORACLE gives 1, DB2 gives 2 and any other type gives 0.
    DBKind = rtl::SameText(mainType, "ORACLE") ? 1 : (rtl::SameText(mainType, "DB2") ? 2 : 0);
    const std::string mainServer = db(0, 5).AsString();
    // A blank control address falls back to the main server name, and a non-blank one is kept
    // untrimmed.
    SystemControlAddress = rtl::Trim(systemControl).empty() ? mainServer : systemControl;
    OtherSystemControlAddress = rtl::Trim(otherSystemControl).empty() ? mainServer : otherSystemControl;
    ComputeConvertTypes(*this);
    ResolveWorkDLLPaths(WorkDLLPaths, RootPath, "S_PKG/");
}

// Replaces the caller's list with a copy of the resolved folders.
void TStewardIniS::AssignWorkDLLPaths(rtl::TStringList& list) const { list.Assign(WorkDLLPaths); }
