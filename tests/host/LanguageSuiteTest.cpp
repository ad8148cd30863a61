// The whole suite in each interface language: kpa-launcher on the real module with the real
// manager, application server and a seeded company database, the shipped language files laid
// out as make run lays them out, and the translator library converting between the scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "host/companydb/CompanyDb.h"
#include "platform/data/SqlDB.h"
#include "tests/host/Program.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HostObjects.h"

using hosttest::FindNode;
using hosttest::ProgramRun;
using hostjson::Json;

namespace {

struct Interface {
    const char* name;
    const char* ui;    // UICodePage of the client ini
    const char* db;    // DBCodePage
    const char* acp;   // the workstation's code page
    bool big5Data;     // the company's texts are stored in Traditional characters
};

class LanguageSuite : public ::testing::Test {
protected:
    kpatest::TempDir run;
    const std::string client = run.File("client/");
    const std::string server = run.File("server/");
    const std::string docs = run.File("docs/");
    std::string registry;

    void Arrange(const Interface& i) {
        std::filesystem::create_directories(client);
        std::filesystem::create_directories(server);
        std::filesystem::create_directories(docs);
        std::filesystem::copy(kpatest::BinFolder() + "MultiLanguage", client + "MultiLanguage",
                              std::filesystem::copy_options::recursive);
        registry = run.Write("registry.reg",
                             hosttest::SuiteRegistryText(client, server, kpatest::BinFolder() + "KpaAppServer.so"));
        run.Write("client/StewardC.ini", std::string("[CodePage]\nUICodePage=") + i.ui + "\nDBCodePage=" + i.db +
                                             "\n[Server Information]\nComputerName=127.0.0.1\nServerPort=211\n");
        run.Write("server/StewardS.ini", "[DBE Setting]\nMainDBType=SQLITE\nMainDBName=" + server +
                                             "company.db\n[WorkDLLPath]\n1=" + kpatest::BinFolder() + "\n");
        companydb::CreateOptions options;
        options.docsBase = docs;
        options.force = true;
        companydb::CreateCompanyDatabase(server + "company.db", options);
        if (i.big5Data) {
            // A company whose database holds its texts in Traditional characters.
            auto db = data::OpenSqlite(server + "company.db");
            db->Execute("UPDATE ADMMB SET MB002 = '薪工決策分析資訊' WHERE MB001 = 'KPAB02'");
            db->Execute("UPDATE ADMMB SET MB002 = '薪資總額趨勢分析' WHERE MB001 = 'KPAH01'");
        }
    }
    ProgramRun Launch(const Interface& i, const std::string& script) {
        ProgramRun r = hosttest::RunProgram(
            kpatest::BinFolder() + "kpa-launcher",
            {"--module", kpatest::BinFolder() + "KPAB02C.so", "--user", "ADMIN", "--company", "C01", "--database", "KPADB",
             "--host-data", "language test"},
            script, {{"KPA_REGISTRY", registry}, {"KPA_ACP", i.acp}, {"KPA_SHELL_OPEN", "true"}});
        EXPECT_FALSE(r.timedOut) << r.out << r.err;
        return r;
    }
};

struct Expected {
    Interface in;
    std::string caption;       // the form's caption
    std::string okButton;      // btnCancel of the module's form
    std::string page;          // tsOption1
    std::vector<std::string> columns;  // lview02's column captions
    std::string firstDocument;  // row 0's caption
    std::string conditionColumn;  // lstCondition's first column (a language text by key)
};

TEST_F(LanguageSuite, TheFormInEachInterface) {
    const Expected cases[] = {
        {{"Simplified", "936", "936", "936", false},
         "薪工决策分析信息[示范科技股份有限公司]", "退出", "基本选项",
         {"作业名称", "作业 http 地址", "说明"}, "薪资总额趋势分析", "方案名称"},
        {{"Traditional", "950", "936", "950", false},
         "薪工決策分析資訊[示範科技股份有限公司]", "離開", "基本選項",
         {"作業名稱", "作業 http 位址", "說明"}, "薪資總額趨勢分析", "方案名稱"},
        {{"English", "437", "936", "936", false},
         "Payroll Decision Analysis[示范科技股份有限公司]", "Exit", "Basic options",
         {"Job name", "Address", "Remark"}, "薪资总额趋势分析", "Set name"},
        // A Simplified interface over a Big5 database: the company's texts come back Simplified.
        {{"Simplified over Big5 data", "936", "950", "936", true},
         "薪工决策分析信息[示范科技股份有限公司]", "退出", "基本选项",
         {"作业名称", "作业 http 地址", "说明"}, "薪资总额趋势分析", "方案名称"},
        // A Traditional interface over a Big5 database: nothing to convert on the way.
        {{"Traditional over Big5 data", "950", "950", "950", true},
         "薪工決策分析資訊[示範科技股份有限公司]", "離開", "基本選項",
         {"作業名稱", "作業 http 位址", "說明"}, "薪資總額趨勢分析", "方案名稱"},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.in.name);
        Arrange(e.in);
        const ProgramRun r = Launch(e.in, "create\nshow\ndump\nfree-controller\n");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::vector<Json> dumps = r.With("dump");
        ASSERT_EQ(dumps.size(), 1u) << r.out;
        const Json& form = *dumps[0].Find("dump");
        EXPECT_EQ(form.Find("caption")->AsString(), e.caption);
        EXPECT_EQ(FindNode(form, "btnCancel")->Find("caption")->AsString(), e.okButton);
        EXPECT_EQ(FindNode(form, "tsOption1")->Find("caption")->AsString(), e.page);
        const Json* list = FindNode(form, "lview02");
        ASSERT_NE(list, nullptr);
        std::vector<std::string> columns;
        for (const Json& c : list->Find("columns")->Items()) columns.push_back(c.AsString());
        EXPECT_EQ(columns, e.columns);
        ASSERT_EQ(list->Find("rows")->Items().size(), 17u);
        EXPECT_EQ(list->Find("rows")->Items()[0].Items()[0].AsString(), e.firstDocument);
        EXPECT_EQ(FindNode(form, "lstCondition")->Find("columns")->Items()[0].AsString(), e.conditionColumn);
        TearDown();
        std::filesystem::remove_all(run.Path());
        std::filesystem::create_directories(run.Path());
    }
}

TEST_F(LanguageSuite, MessageDialogsFollowTheInterface) {
    struct Case {
        Interface in;
        std::string text;     // part of the catalogue's text
        std::string button;   // the OK button as shown
    } cases[] = {
        {{"Simplified", "936", "936", "936", false}, "无法连接应用服务器", "OK=确定"},
        {{"Traditional", "950", "936", "950", false}, "無法連接應用伺服器", "OK=確定"},
        {{"English", "437", "936", "936", false}, "无法连接应用服务器", "OK=OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.name);
        Arrange(c.in);
        // The application server cannot be created: the module says so in a message dialog.
        registry = run.Write("registry.reg",
                             hosttest::SuiteRegistryText(client, server, run.File("nowhere/KpaAppServer.so")));
        const ProgramRun r = Launch(c.in, "answer OK\nanswer OK\nanswer OK\ncreate\nprocess\nfreed\n");
        const std::vector<Json> dialogs = r.With("dialog");
        ASSERT_FALSE(dialogs.empty()) << r.out << r.err;
        const Json& d = *dialogs[0].Find("dialog");
        EXPECT_NE(d.Find("text")->AsString().find(c.text), std::string::npos) << d.Find("text")->AsString();
        std::vector<std::string> buttons;
        for (const Json& b : d.Find("buttons")->Items()) buttons.push_back(b.AsString());
        EXPECT_NE(std::find(buttons.begin(), buttons.end(), c.button), buttons.end()) << r.out;
        TearDown();
        std::filesystem::remove_all(run.Path());
        std::filesystem::create_directories(run.Path());
    }
}

}  // namespace
