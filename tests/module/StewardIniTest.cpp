/*
 * Exercises the client configuration reader TStewardIniC and the server reader TStewardIniS. Each
 * reader finds its root folder through a registry key, then parses StewardC.ini or StewardS.ini
 * under that root and fills in a default for every missing value. Constructing a reader performs
 * the whole read, so each test first sets up the registry, the files and KPA_ACP, and only then
 * constructs the reader. Later tests cover TStewardIniScope, which keeps one reading per
 * configuration for as long as it lives, the SQL password codec, and the alert log to which
 * exception reports are appended.
 */
#include <gtest/gtest.h>

#include "module/lib/KestrelGeneratorU.h"
#include "module/lib/StewardINI.h"
#include "platform/os/Clock.h"
#include "platform/os/Environment.h"
#include "tests/support/Fixtures.h"

using kpatest::ScopedEnv;
using kpatest::ScopedRegistry;
using kpatest::TempDir;

namespace {

// Before each test the members give a fresh temporary root, a scoped fake registry and KPA_ACP set
// to 936, and all three are restored afterwards.
class StewardIni : public ::testing::Test {
protected:
    TempDir root;
    ScopedRegistry reg;
    // The readers take their system code page from this value. With no file, both code pages stay
    // 936.
    ScopedEnv acp{"KPA_ACP", "936"};
    std::string Root() const { return root.Path(); }
    // Passes the temporary root as both path arguments. Leaving profileType unset writes no
    // ProfileType value, which the client reader then reads as an empty string.
    void Key(const std::optional<std::string>& profileType = std::nullopt) {
        kpatest::WriteStewardKey(reg, Root(), Root(), profileType);
    }
};

// With only an unrelated key present, both readers report E;000015 and keep every built-in
// default. The code pages still follow KPA_ACP.
TEST_F(StewardIni, MissingRegistryKeyKeepsDefaults) {
    reg.SetKeys({{"HKEY_LOCAL_MACHINE\\Software\\Other", {{"A", "B"}}}});
    TStewardIniC c;
    EXPECT_EQ(c.ErrorCode, "E;000015");
    EXPECT_EQ(c.RootPath, "");
    EXPECT_EQ(c.ProfileType, "0");
    EXPECT_EQ(c.ProfileUser, "Default");
    EXPECT_EQ(c.UICodePage, "936");
    EXPECT_EQ(c.SysCodePage, "936");
    EXPECT_TRUE(c.Servers.empty());
    EXPECT_EQ(c.WorkDLLPaths.Count(), 0);
    EXPECT_EQ(c.LangType, "ENG");
    TStewardIniS s;
    EXPECT_EQ(s.ErrorCode, "E;000015");
    EXPECT_TRUE(s.DBSettings.IsEmpty());
}

// An empty root is not an error, but the reader stops before naming a file. Unlike the
// missing-file case, this adds no default server and leaves DBSettings empty.
TEST_F(StewardIni, EmptyRootStopsWithoutError) {
    kpatest::WriteStewardKey(reg, "", "", std::string("1"));
    TStewardIniC c;
    EXPECT_EQ(c.ErrorCode, "");
    EXPECT_EQ(c.RootPath, "");
    EXPECT_EQ(c.IniFileName, "");
    EXPECT_TRUE(c.Servers.empty());
    TStewardIniS s;
    EXPECT_TRUE(s.DBSettings.IsEmpty());
}

TEST_F(StewardIni, ClientFileWithoutKeysTakesDefaults) {
    Key();
    TStewardIniC c;  // no StewardC.ini at all
    EXPECT_EQ(c.ErrorCode, "");
    EXPECT_EQ(c.RootPath, Root());
    EXPECT_EQ(c.ProfilePath, Root());
    EXPECT_EQ(c.ProfileType, "");  // a missing value reads as empty
    EXPECT_EQ(c.IniFileName, Root() + "StewardC.ini");
    ASSERT_EQ(c.Servers.size(), 1u);
    EXPECT_EQ(c.Servers[0].Host, "127.0.0.1");
    EXPECT_EQ(c.Servers[0].Port, 211);
    EXPECT_EQ(c.WorkDLLPaths.ToVector(), std::vector<std::string>{Root() + "C_PKG/"});
    EXPECT_EQ(c.CreateGifBeforeSendEF, "Y");
    EXPECT_EQ(c.AutoCheckNewMsg, "1");
    EXPECT_EQ(c.LoginCheck, "0");
    EXPECT_FALSE(c.SupportCallBack);
}

TEST_F(StewardIni, ClientKeysServersAndFolders) {
    Key(std::string("0"));
    // The section name is written in lower case here but in title case elsewhere, so section
    // lookup ignores case. ComputerName is trimmed as a whole before it is split on ';', and
    // ServerPort applies to every listed server.
    root.Write("StewardC.ini",
               "[client components]\nLangType=CHS\n"
               "[ProductVersion]\nVersion=7.1\n"
               "[CodePage]\nUICodePage=950\nDBCodePage=936\n"
               "[Server Information]\nSupportCallBack=yes\nComputerName= srv1;srv2; \nServerPort=212\n"
               "[WorkDLLPath]\n1=/opt/Pkg\n2=\\Sub\n3=Other/\n4=Other\n"
               "[TaskMessageCenter Setting]\nCheckInterval=5\nPopupMsg=0\n");
    TStewardIniC c;
    EXPECT_EQ(c.LangType, "CHS");
    EXPECT_EQ(c.ProductVersion, "7.1");
    EXPECT_TRUE(c.SupportCallBack);
    EXPECT_EQ(c.UICodePage, "950");
    // UICodePage 950 against the system page 936 gives 2 for both types. The same pair without
    // DBCodePage gives the same result below, so DBCodePage does not change it.
    EXPECT_EQ(c.CaptionConvertType, 2);
    EXPECT_EQ(c.DataConvertType, 2);
    ASSERT_EQ(c.Servers.size(), 2u);
    EXPECT_EQ(c.Servers[0].Host, "srv1");
    EXPECT_EQ(c.Servers[1].Host, "srv2");
    EXPECT_EQ(c.Servers[1].Port, 212);
    // An absolute folder is kept and gets a trailing slash. A leading backslash is dropped and the
    // folder is placed under the root. "Other/" and "Other" resolve to the same folder, and both
    // entries are kept.
    EXPECT_EQ(c.WorkDLLPaths.ToVector(),
              (std::vector<std::string>{"/opt/Pkg/", Root() + "Sub/", Root() + "Other/", Root() + "Other/"}));
    EXPECT_EQ(c.CheckInterval, "5");
    EXPECT_EQ(c.PopupMsg, "0");
}

// A trailing separator adds no host, and a value that is only ';' or blanks yields none, which
// sets E;000016. Inner pieces are not trimmed, so an empty host and " b" both survive.
TEST_F(StewardIni, ServerListCases) {
    Key();
    struct Case {
        const char* value;
        std::vector<std::string> hosts;
        const char* error;
    } cases[] = {
        {"srv1;srv2;", {"srv1", "srv2"}, ""},
        {";", {}, "E;000016"},
        {"   ", {}, "E;000016"},
        {"a;;b", {"a", "", "b"}, ""},
        {"a; b", {"a", " b"}, ""},
        {"solo", {"solo"}, ""},
    };
    for (const Case& c : cases) {
        // ServerPort=abc makes every server fall back to 211. The key "k" shows that WorkDLLPath
        // entries need not have numeric names.
        root.Write("StewardC.ini", std::string("[Server Information]\nComputerName=") + c.value +
                                       "\nServerPort=abc\n[WorkDLLPath]\nk=raw\n");
        TStewardIniC ini;
        // The success cases expect an empty ErrorCode.
        EXPECT_EQ(ini.ErrorCode, c.error) << c.value;
        std::vector<std::string> hosts;
        for (const auto& s : ini.Servers) {
            hosts.push_back(s.Host);
            EXPECT_EQ(s.Port, 211);  // not a decimal integer: the default
        }
        EXPECT_EQ(hosts, c.hosts) << c.value;
        // Without a server the folders stay unresolved lines.
        EXPECT_EQ(ini.WorkDLLPaths[0], *c.error ? "k=raw" : Root() + "raw/") << c.value;
    }
}

// ProfileType 1 makes the reader look in the root plus Profile/<user>/ first. ProfilePath and
// IniFileName move there only when that file exists, while ProfileUser is the current user in both
// cases.
TEST_F(StewardIni, ProfileFolderAndFallback) {
    Key(std::string("1"));
    const std::string user = os::GetUserName();
    root.Write("StewardC.ini", "[Client Components]\nLangType=ROOT\n");
    {
        TStewardIniC c;  // no file in the profile folder: the root's is taken
        EXPECT_EQ(c.ProfilePath, Root());
        EXPECT_EQ(c.ProfileUser, user);
        EXPECT_EQ(c.LangType, "ROOT");
    }
    root.Write("Profile/" + user + "/StewardC.ini", "[Client Components]\nLangType=MINE\n");
    TStewardIniC c;
    EXPECT_EQ(c.ProfilePath, Root() + "Profile/" + user + "/");
    EXPECT_EQ(c.IniFileName, Root() + "Profile/" + user + "/StewardC.ini");
    EXPECT_EQ(c.LangType, "MINE");
}

// Across these cases the system page is KPA_ACP when that is 936 or 950, and 437 otherwise. The UI
// page defaults to the system page. A system page of 950 gives types 2 and 2 even with a matching
// UI page, whereas 936 or 437 with a matching UI page give 0 and 0.
TEST_F(StewardIni, ConversionTypesFromCodePages) {
    Key();
    struct Case {
        const char* acp;
        const char* ini;
        const char* sys;
        const char* ui;
        int caption, data;
    } cases[] = {
        {"1252", "", "437", "437", 0, 0},
        {"950", "[CodePage]\nUICodePage=936\nDBCodePage=950\n", "950", "936", 4, 1},
        {"936", "", "936", "936", 0, 0},
        {"936", "[CodePage]\nUICodePage=950\n", "936", "950", 2, 2},
        {"950", "", "950", "950", 2, 2},
        {"65001", "[CodePage]\nDBCodePage=950\n", "437", "437", 0, 0},
    };
    for (const Case& c : cases) {
        // Overrides the fixture's KPA_ACP for this iteration only and restores it when the loop
        // body ends.
        ScopedEnv e("KPA_ACP", c.acp);
        root.Write("StewardC.ini", c.ini);
        TStewardIniC ini;
        EXPECT_EQ(ini.SysCodePage, c.sys) << c.acp << c.ini;
        EXPECT_EQ(ini.UICodePage, c.ui) << c.acp << c.ini;
        EXPECT_EQ(ini.CaptionConvertType, c.caption) << c.acp << c.ini;
        EXPECT_EQ(ini.DataConvertType, c.data) << c.acp << c.ini;
    }
}

// Only 1, y, yes and true count as true, in any case, and the whole value must match. "on", "2",
// an empty value and "yes please" are all false.
TEST_F(StewardIni, FlagValues) {
    Key();
    struct Case {
        const char* value;
        bool flag;
    } cases[] = {{"1", true},  {"y", true},  {"YES", true}, {"true", true}, {"on", false},
                 {"0", false}, {"", false},  {"2", false},  {"yes please", false}};
    for (const Case& c : cases) {
        root.Write("StewardC.ini", std::string("[Server Information]\nSupportCallBack=") + c.value + "\n");
        EXPECT_EQ(TStewardIniC().SupportCallBack, c.flag) << c.value;
    }
}

// DBSettings is a two-dimensional variant with rows 0 to 3 and columns 0 to 7. Row 0 holds the
// main database, with XXXXXX decoded from "b0986c" to "abc", and its unparsable command timeout
// becomes 3000. Row 1 holds the temporary database with fixed type and server. Row 2 is built from
// DBPasswordCtrl, and row 3 keeps EctPassword undecoded.
TEST_F(StewardIni, ServerReaderDatabaseSettings) {
    Key();
    root.Write("StewardS.ini",
               "[DBE Setting]\nMainUserName=kpa\nXXXXXX=b0986c\nMainDBType=oracle\nMainServerName=dbhost\n"
               "MainConnectionTimeOut=30\nMainCommandTimeOut=x\nTempPassword=\nEctPassword=b0986c\n"
               "OtherSystemControlAddress=ctl2\n"
               "[DBPasswordCtrl]\nComputerName=  pw  \nSupportCallBack=TRUE\nClientSocketPort=2000\n"
               "[WorkDLLPath]\n1=/srv/pkg\n");
    TStewardIniS s;
    ASSERT_TRUE(s.DBSettings.IsArray());
    EXPECT_EQ(rtl::VarArrayHighBound(s.DBSettings, 1), 3);
    EXPECT_EQ(rtl::VarArrayHighBound(s.DBSettings, 2), 7);
    const rtl::Variant& d = s.DBSettings;
    EXPECT_EQ(d(0, 0).AsString(), "Corvane");
    EXPECT_EQ(d(0, 1).AsString(), "kpa");
    EXPECT_EQ(d(0, 2).AsString(), "abc");
    EXPECT_EQ(d(0, 3).AsString(), "oracle");
    EXPECT_EQ(d(0, 5).AsString(), "dbhost");
    EXPECT_EQ(d(0, 6).AsInteger(), 30);
    EXPECT_EQ(d(0, 7).AsInteger(), 3000);
    EXPECT_EQ(d(1, 0).AsString(), "CorvaneTemp");
    EXPECT_EQ(d(1, 2).AsString(), "");
    EXPECT_EQ(d(1, 3).AsString(), "PARADOX");
    EXPECT_EQ(d(1, 5).AsString(), "PostgreSQL");
    EXPECT_EQ(d(2, 0).AsString(), "pw");
    EXPECT_EQ(d(2, 1).AsInteger(), 211);
    EXPECT_EQ(d(2, 2).AsInteger(), 2000);
    EXPECT_EQ(d(2, 3).AsString(), "Chinese_Taiwan_Stroke_BIN");
    EXPECT_TRUE(d(2, 4).IsEmpty());
    EXPECT_EQ(d(3, 0).AsString(), "EDIDATA");
    EXPECT_EQ(d(3, 2).AsString(), "b0986c");  // stored unchanged
    EXPECT_TRUE(d(3, 3).IsEmpty());
    // An oracle MainDBType gives DBKind 1, and Db2 gives 2 further down. SystemControlAddress
    // follows MainServerName and is empty when that value is absent.
    EXPECT_EQ(s.DBKind, 1);
    EXPECT_TRUE(s.SupportCallBack);
    EXPECT_EQ(s.SystemControlAddress, "dbhost");
    EXPECT_EQ(s.OtherSystemControlAddress, "ctl2");
    rtl::TStringList paths;
    paths.Add("old");
    // Replaces the list's contents rather than appending to them, so "old" is gone.
    s.AssignWorkDLLPaths(paths);
    EXPECT_EQ(paths.ToVector(), std::vector<std::string>{"/srv/pkg/"});

    root.Write("StewardS.ini", "[DBE Setting]\nMainDBType=Db2\n");
    TStewardIniS s2;
    EXPECT_EQ(s2.DBKind, 2);
    // The server reader's default work DLL folder is the root plus S_PKG/.
    EXPECT_EQ(s2.WorkDLLPaths.ToVector(), std::vector<std::string>{Root() + "S_PKG/"});
    EXPECT_EQ(s2.SystemControlAddress, "");
}

// Inside a scope, the first reader of each file fixes that file's reading until the outermost
// scope ends. Each reader gets its own copy, so clearing client.WorkDLLPaths or writing into
// DBSettings leaves later readers with the stored values. "sa" is the main user the server reading
// took with no MainUserName.
TEST_F(StewardIni, AScopeReadsEachConfigurationOnceAndNothingOutlivesIt) {
    Key();
    root.Write("StewardC.ini", "[CodePage]\nUICodePage=950\n");
    root.Write("StewardS.ini", "[CodePage]\nUICodePage=437\n");
    {
        const TStewardIniScope scope;
        EXPECT_EQ(TStewardIniC().UICodePage, "950");
        EXPECT_EQ(TStewardIniS().UICodePage, "437");
        // Changed files, a changed system code page and registry during the operation: the
        // readers in it keep the first reading, including its lists and arrays.
        root.Write("StewardC.ini", "[CodePage]\nUICodePage=936\n[WorkDLLPath]\nA=pkg\n");
        root.Write("StewardS.ini", "[CodePage]\nUICodePage=950\n");
        const ScopedEnv traditional("KPA_ACP", "950");
        TStewardIniC client;
        EXPECT_EQ(client.UICodePage, "950");
        EXPECT_EQ(client.SysCodePage, "936");
        EXPECT_EQ(client.WorkDLLPaths.ToVector(), std::vector<std::string>{Root() + "C_PKG/"});
        client.WorkDLLPaths.Clear();
        TStewardIniS server;
        EXPECT_EQ(server.UICodePage, "437");
        server.DBSettings(0, 1) = "changed";
        {
            // A nested scope reuses the outer scope's readings, and its end does not discard them.
            const TStewardIniScope inner;  // an inner scope shares the outer one's readings
            EXPECT_EQ(TStewardIniC().UICodePage, "950");
        }
        EXPECT_EQ(TStewardIniC().UICodePage, "950") << "the inner scope's end keeps the outer's readings";
        EXPECT_EQ(TStewardIniC().WorkDLLPaths.Count(), 1) << "a copy changed by its reader changes no other";
        EXPECT_EQ(TStewardIniS().DBSettings(0, 1).AsString(), "sa");
    }
    // After the operation every reader reads afresh.
    TStewardIniC after;
    EXPECT_EQ(after.UICodePage, "936");
    EXPECT_EQ(after.WorkDLLPaths.ToVector(), std::vector<std::string>{Root() + "pkg/"});
    EXPECT_EQ(TStewardIniS().UICodePage, "950");
    // A scope whose readers found no configuration keeps that too, until it ends.
    {
        const TStewardIniScope scope;
        // The registry is emptied after the scope starts but before any reader runs. The reading
        // is therefore taken by the first reader, not by the scope's constructor, and the
        // resulting failure stays cached even after Key() restores the key.
        reg.SetKeys({});
        EXPECT_EQ(TStewardIniC().ErrorCode, "E;000015");
        Key();
        EXPECT_EQ(TStewardIniC().ErrorCode, "E;000015");
    }
    // Once the scope has ended, the restored key is read and the error clears.
    EXPECT_EQ(TStewardIniC().ErrorCode, "");
}

// Encoding gives two characters per input byte, and decoding accepts either letter case and
// ignores an odd trailing character. Non-ASCII and control bytes round-trip. Encoding empty text
// gives the same result as encoding kEmptyPasswordMarker, and that result decodes back to empty.
TEST(PasswordCodec, EncodesAndDecodes) {
    EXPECT_EQ(EncodeSQLSa("abc"), "b0986c");
    EXPECT_EQ(DecodeSQLSa("b0986c"), "abc");
    EXPECT_EQ(DecodeSQLSa("B0986C"), "abc");
    EXPECT_EQ(DecodeSQLSa(""), "");
    EXPECT_EQ(DecodeSQLSa(EncodeSQLSa("")), "");
    EXPECT_EQ(EncodeSQLSa(""), EncodeSQLSa(kEmptyPasswordMarker));
    EXPECT_EQ(DecodeSQLSa("b0986c7"), "abc");  // a trailing single character is ignored
    for (std::string p : {"s3cr3t!", "0123456789abcdefXYZ", "密码", "~\x01\xFF"}) {
        const std::string e = EncodeSQLSa(p);
        EXPECT_EQ(e.size(), p.size() * 2);
        EXPECT_EQ(DecodeSQLSa(e), p);
    }
}

// Text that cannot be decoded returns TG_Say_Password_Error and appends a report to the dated
// alert log. The report names its site as the encoded function name, and its conversion error
// quotes the text with a '$' prefix.
TEST(PasswordCodec, UndecodableTextIsReported) {
    TempDir root;
    ScopedRegistry reg;
    kpatest::WriteStewardKey(reg, root.Path(), "");
    os::ScopedClock clock(rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(8, 0, 0, 0));
    EXPECT_EQ(DecodeSQLSa("zz"), "TG_Say_Password_Error");
    const std::string log = kpatest::ReadFile(root.File("Log/Alert_KestrelGenerator_20240305.log"));
    const std::string dashes(34, '-');
    // Each line starts with the clock time, with no leading zeros on month, day or hour.
    EXPECT_EQ(log, "[2024/3/5 8:00:00] " + dashes + " on " + EncodeSQLSa("DecodeSQLSa") + " " + dashes + "\n"
                   "[2024/3/5 8:00:00] 讯息信息:\n"
                   "[2024/3/5 8:00:00] Exception is EConvertError\r\nMessage 01: '$zz' is not a valid integer value\n"
                   "[2024/3/5 8:00:00] ErrorMessage Count: 1\n"
                   "[2024/3/5 8:00:00] Programer Message: 解析 Sa 时发生错误!\n");
}

// The empty first path and a fixed clock make every report land in one predictable file under the
// temporary root's Log folder.
class ExceptionReports : public ::testing::Test {
protected:
    TempDir root;
    ScopedRegistry reg;
    os::ScopedClock clock{rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(8, 0, 0, 0)};
    void SetUp() override { kpatest::WriteStewardKey(reg, "", root.Path()); }
    std::string Log() const { return kpatest::ReadFile(root.File("Log/Alert_KestrelGenerator_20240305.log")); }
};

// The header puts " on <site> " between two runs of dashes only when the site is not blank. For an
// exception, one line per error follows, numbered from 01, then a count line, then the note,
// unchanged, only when it is not blank. EOSError is labelled EWin32Error, and a standard
// exception's text is written literally rather than used as a format string.
TEST_F(ExceptionReports, EachExceptionKind) {
    const std::string p = "[2024/3/5 8:00:00] ";
    const std::string dashes(34, '-');
    struct Case {
        std::function<void()> report;
        std::string lines;
    } cases[] = {
        {[] { ReportException(nullptr, "", ""); }, p + dashes + dashes + "\n"},
        {[] { ReportException(nullptr, "  ", "  "); }, p + dashes + dashes + "\n"},
        {[] {
             rtl::EDBEngineError e("db", {{8708, "bad"}, {13059, "worse"}});
             ReportException(&e, "Here", " note ");
         },
         p + dashes + " on Here " + dashes + "\n" + p + "讯息信息:\n" + p +
             "EDBEngineError Error 01: Code: 8708, Message: bad\n" + p +
             "EDBEngineError Error 02: Code: 13059, Message: worse\n" + p + "ErrorMessage Count: 2\n" + p +
             "Programer Message:  note \n"},
        {[] {
             rtl::EDBEngineError e("db", {});
             ReportException(&e, "", "");
         },
         p + dashes + dashes + "\n" + p + "讯息信息:\n" + p + "ErrorMessage Count: 0\n"},
        {[] {
             rtl::EOSError e("denied", 5);
             ReportException(&e, "", "");
         },
         p + dashes + dashes + "\n" + p + "讯息信息:\n" + p + "EWin32Error Error 01: Code: 5, Message: denied\n" + p +
             "ErrorMessage Count: 1\n"},
        {[] {
             rtl::EInOutError e("io", 103);
             ReportException(&e, "", "");
         },
         p + dashes + dashes + "\n" + p + "讯息信息:\n" + p + "EInOutError Error 01: Code: 103, Message: io\n" + p +
             "ErrorMessage Count: 1\n"},
        {[] {
             std::runtime_error e("50% %s %d");
             ReportException(&e, "", "");
         },
         p + dashes + dashes + "\n" + p + "讯息信息:\n" + p + "Exception is runtime_error\r\nMessage 01: 50% %s %d\n" +
             p + "ErrorMessage Count: 1\n"},
    };
    for (const Case& c : cases) {
        // Reports append to the same file, so each case deletes it first and compares only its own
        // lines.
        std::remove(root.File("Log/Alert_KestrelGenerator_20240305.log").c_str());
        c.report();
        EXPECT_EQ(Log(), c.lines);
    }
}

// With no registry key, the log folder falls back to TMPDIR. WriteKestrelLog returns true and
// creates the dated file in a Log subfolder beneath it.
TEST(KestrelLog, FolderFallsBackToTemp) {
    TempDir tmp;
    ScopedRegistry reg;
    ScopedEnv t("TMPDIR", tmp.Path());
    EXPECT_EQ(GetKestrelLogFolder(), tmp.Path());
    os::ScopedClock clock(rtl::EncodeDate(2024, 3, 5));
    EXPECT_TRUE(WriteKestrelLog("hello"));
    EXPECT_EQ(kpatest::ReadFile(tmp.File("Log/Alert_KestrelGenerator_20240305.log")), "[2024/3/5 0:00:00] hello\n");
}

}  // namespace
