/*
 * Tests the operating-system layer: a registry read from a .reg text file, INI profiles, code-page
 * choice from the environment, paths and files, shared-library loading, and a clock that can be
 * fixed. Most tests make their own files in a TempDir or through ScopedRegistry and set
 * environment variables through ScopedEnv, so each case runs against its own inputs and the
 * previous values come back when the case ends.
 */
#include <gtest/gtest.h>

#include "platform/os/Clock.h"
#include "platform/os/DynLibs.h"
#include "platform/os/Environment.h"
#include "platform/os/Files.h"
#include "platform/os/IniFiles.h"
#include "platform/os/Registry.h"
#include "platform/rtl/CodePages.h"
#include "tests/support/Fixtures.h"

using namespace os;
using kpatest::ScopedEnv;
using kpatest::ScopedRegistry;
using kpatest::TempDir;

namespace {

// Key paths and value names are matched without regard to case, and a section header may use the
// short HKLM form; comment and malformed lines are skipped rather than failing the whole file.
TEST(Registry, ReadsKeysAndValuesOfARegFile) {
    ScopedRegistry reg;
    reg.SetRawText(
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\TGK\\Steward]\r\n"
        "\"ClientPath\"=\"/opt/kpa/\"\r\n"
        "\"Quoted\"=\"a \\\"b\\\" c\\\\d\"\r\n"
        "\"Count\"=dword:0000000a\r\n"
        "\"Name\"=\"中文\"\r\n"
        "@=\"default\"\r\n"
        "; a comment\r\n"
        "garbage line\r\n"
        "\r\n"
        "[HKLM\\Software\\Other]\r\n"
        "\"X\"=\"1\"\r\n");
    TRegistry r;
    r.RootKey = HKEY_LOCAL_MACHINE;
    // The path is matched without regard to case, but CurrentPath keeps the spelling that was
    // passed in.
    ASSERT_TRUE(r.OpenKeyReadOnly("software\\tgk\\STEWARD"));
    EXPECT_EQ(r.CurrentPath(), "software\\tgk\\STEWARD");
    EXPECT_EQ(r.ReadString("clientpath"), "/opt/kpa/");
    EXPECT_EQ(r.ReadString("Quoted"), "a \"b\" c\\d");
    EXPECT_EQ(r.ReadString("Name"), "中文");
    // An empty value name reads the "@" default value of the key.
    EXPECT_EQ(r.ReadString(""), "default");
    // A missing value reads as an empty string instead of throwing; only ValueExists tells it
    // apart from an empty value.
    EXPECT_EQ(r.ReadString("Missing"), "");
    EXPECT_FALSE(r.ValueExists("Missing"));
    // The dword is read as hex, so 0000000a gives 10; reading a value as the wrong type throws in
    // both directions.
    EXPECT_EQ(r.ReadInteger("Count"), 10);
    EXPECT_THROW(r.ReadString("Count"), ERegistryException);
    EXPECT_THROW(r.ReadInteger("ClientPath"), ERegistryException);
    // A leading backslash makes the path start at the root key rather than at the open key.
    EXPECT_TRUE(r.KeyExists("\\Software\\Other"));
    EXPECT_FALSE(r.OpenKeyReadOnly("Software\\Nope"));
    EXPECT_TRUE(r.OpenKeyReadOnly("\\Software"));
    // The order of GetKeyNames is not fixed, so the names are sorted before comparing; they keep
    // the spelling used in the file.
    auto keys = r.GetKeyNames();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"Other", "TGK"}));
    // Keys belong to one root, so the same path under another root is not found.
    r.RootKey = HKEY_CURRENT_USER;
    EXPECT_FALSE(r.OpenKeyReadOnly("\\Software\\TGK\\Steward"));
}

TEST(Registry, MissingFileUtf16FileAndChanges) {
    ScopedRegistry reg;
    TRegistry r;
    r.RootKey = HKEY_LOCAL_MACHINE;
    EXPECT_FALSE(r.OpenKeyReadOnly("Software\\TGK\\Steward"));  // no file at all

    const std::u16string text = u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\TGK\\Steward]\r\n\"ClientPath\"=\"/宽/\"\r\n";
    // The wide text is written in code page 1200 behind the FF FE byte order mark, so the reader
    // has to detect that mark and decode the text.
    std::string bytes = "\xFF\xFE" + rtl::EncodeCodePage(text, 1200);
    reg.SetRawText(bytes);
    ASSERT_TRUE(r.OpenKeyReadOnly("Software\\TGK\\Steward"));
    EXPECT_EQ(r.ReadString("ClientPath"), "/宽/");

    // A changed file is read again by the next reader.
    kpatest::WriteStewardKey(reg, "/changed/and/longer/", "");
    TRegistry r2;
    r2.RootKey = HKEY_LOCAL_MACHINE;
    ASSERT_TRUE(r2.OpenKeyReadOnly("Software\\TGK\\Steward"));
    EXPECT_EQ(r2.ReadString("ClientPath"), "/changed/and/longer/");
    // Creating a key through OpenKey fails, so the registry can only be read.
    EXPECT_FALSE(r2.OpenKey("Software\\TGK\\New", true));  // never created
}

// Section and key names are matched without regard to case, and spaces around names and values are
// trimmed. A "0x" number is read as hex, so 0x10 gives 16. Quotes are removed but the spaces
// inside them stay. For a repeated key the first line wins, and a second header for an existing
// section is ignored.
TEST(IniFile, ProfileRules) {
    TempDir dir;
    const std::string path = dir.Write("a.ini",
                                       "; comment\n"
                                       "orphan=1\n"
                                       "[Server Information]\r\n"
                                       "  ComputerName =  srv1;srv2;  \r\n"
                                       "ServerPort=0x10\n"
                                       "Quoted=\"  spaced  \"\n"
                                       "Dup=first\n"
                                       "dup=second\n"
                                       "[server information]\n"
                                       "Late=ignored\n"
                                       "[WorkDLLPath]\n"
                                       "1=/a\n"
                                       "2=/b\n"
                                       "1=/c\n"
                                       "bare line\n"
                                       "[中文]\n"
                                       "键=值\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("SERVER INFORMATION", "computername", "x"), "srv1;srv2;");
    EXPECT_EQ(ini.ReadInteger("Server Information", "ServerPort", 1), 16);
    EXPECT_EQ(ini.ReadString("Server Information", "Quoted", ""), "  spaced  ");
    EXPECT_EQ(ini.ReadString("Server Information", "DUP", ""), "first");
    EXPECT_EQ(ini.ReadString("Server Information", "Late", "def"), "def");
    EXPECT_EQ(ini.ReadString("Nope", "orphan", "def"), "def");
    EXPECT_EQ(ini.ReadString("中文", "键", ""), "值");
    EXPECT_TRUE(ini.ValueExists("server information", "Dup"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
    rtl::TStringList values;
    ini.ReadSectionValues("workdllpath", values);
    // Each line of the section is kept, including the repeated key, but the repeated key reads the
    // first value, /a. A line without "=" comes back with an empty value.
    EXPECT_EQ(values.ToVector(), (std::vector<std::string>{"1=/a", "2=/b", "1=/a", "bare line="}));
    rtl::TStringList keys;
    ini.ReadSection("WorkDLLPath", keys);
    EXPECT_EQ(keys.Count(), 4);
}

// A missing file is not an error: every read returns its default.
TEST(IniFile, MissingFileAndForeignEncoding) {
    TempDir dir;
    TIniFile missing(dir.File("none.ini"));
    EXPECT_EQ(missing.ReadString("A", "B", "def"), "def");
    EXPECT_EQ(missing.ReadInteger("A", "B", 7), 7);

    // A file written in GBK by another system is read in the system code page.
    ScopedEnv acp("KPA_ACP", "936");
    const std::string path = dir.Write("gbk.ini", "[A]\r\nName=" + rtl::EncodeCodePage(u"中文", 936) + "\r\n");
    EXPECT_EQ(TIniFile(path).ReadString("A", "Name", ""), "中文");
}

// LC_ALL and LC_CTYPE are unset so that LANG alone decides. A numeric KPA_ACP takes priority over
// LANG, and a non-numeric one is ignored. A Chinese locale without an encoding suffix still maps
// by its region.
TEST(Environment, CodePageFromOverrideOrLocale) {
    ScopedEnv all("LC_ALL", std::nullopt), ctype("LC_CTYPE", std::nullopt);
    struct Case {
        std::optional<std::string> acp, lang;
        int expected;
    } cases[] = {
        {"950", "en_US.UTF-8", 950},
        {std::nullopt, "zh_CN.UTF-8", 936},
        {std::nullopt, "zh_TW.Big5", 950},
        {std::nullopt, "zh_HK.UTF-8", 950},
        {std::nullopt, "en_US.UTF-8", 1252},
        {std::nullopt, std::nullopt, 1252},
        {"junk", "zh_CN", 936},
    };
    for (const Case& c : cases) {
        ScopedEnv a("KPA_ACP", c.acp), l("LANG", c.lang);
        EXPECT_EQ(rtl::GetACP(), c.expected) << c.lang.value_or("-");
    }
}

TEST(Environment, FoldersAndNames) {
    EXPECT_FALSE(GetUserName().empty());
    EXPECT_FALSE(GetComputerName().empty());
    EXPECT_EQ(GetExecutableFolder().back(), '/');
    TempDir dir;
    // GetTempPath takes its value from TMPDIR.
    ScopedEnv tmp("TMPDIR", dir.Path());
    EXPECT_EQ(GetTempPath(), dir.Path());
    EXPECT_FALSE(GetCommandLine().empty());
}

// ForceDirectories creates every missing level, succeeds when the folder already exists, and fails
// when one part of the path is a file.
TEST(Files, FoldersPathsAndAppend) {
    TempDir dir;
    const std::string deep = dir.File("a/b/c");
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(ForceDirectories(deep + "/"));
    const std::string blocker = dir.Write("file", "x");
    EXPECT_FALSE(ForceDirectories(blocker + "/sub"));
    // PathJoin joins the two parts with a single separator, so a doubled slash at the join
    // collapses to one.
    EXPECT_EQ(PathJoin("/x/", "/y"), "/x/y");
    EXPECT_EQ(PathJoin("/x", "y"), "/x/y");
    EXPECT_EQ(ExtractFilePath("/a/b.txt"), "/a/");
    EXPECT_EQ(ExtractFileName("/a/b.txt"), "b.txt");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    const std::string f = dir.File("log.txt");
    EXPECT_TRUE(AppendFileBytes(f, "one\n"));
    EXPECT_TRUE(AppendFileBytes(f, "two\n"));
    EXPECT_EQ(ReadFileBytes(f), "one\ntwo\n");
    // Appending creates a missing file but not a missing folder, so this call fails.
    EXPECT_FALSE(AppendFileBytes(dir.File("no/such/folder/x"), "x"));
    try {
        // A missing file throws EInOutError carrying the errno value, so FAIL only runs if nothing
        // is thrown.
        ReadFileBytes(dir.File("missing"));
        FAIL();
    } catch (const rtl::EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), ENOENT);
    }
}

TEST(DynLibs, NamesAndLoading) {
    // A ".dll" suffix, in any case, becomes ".so", and names that already end in a .so suffix are
    // left as they are.
    EXPECT_EQ(LibraryFileName("CallWebService.dll"), "CallWebService.so");
    EXPECT_EQ(LibraryFileName("X.DLL"), "X.so");
    EXPECT_EQ(LibraryFileName("libm.so.6"), "libm.so.6");
    DynLib m("libm.so.6");
    ASSERT_TRUE(m);
    EXPECT_NE(m.Symbol("cos"), nullptr);
    EXPECT_EQ(m.Symbol("no_such_symbol_here"), nullptr);
    DynLib none("NoSuchLibraryAnywhere.dll");
    EXPECT_FALSE(none);
    // The load error names the mapped ".so" file, not the name that was asked for.
    EXPECT_NE(LastLibraryError().find("NoSuchLibraryAnywhere.so"), std::string::npos);
}

TEST(Clock, SettableForTests) {
    // The 0.5 day fraction is noon, and Date drops the fraction again.
    const rtl::TDateTime fixed = rtl::EncodeDate(2024, 3, 5) + 0.5;
    {
        ScopedClock c(fixed);
        EXPECT_EQ(Now(), fixed);
        EXPECT_EQ(Date(), rtl::EncodeDate(2024, 3, 5));
    }
    // Once ScopedClock is gone, Now reads the real clock again.
    EXPECT_GT(Now(), rtl::EncodeDate(2020, 1, 1));
}

}  // namespace
