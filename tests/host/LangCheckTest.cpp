// The translation check: its findings on broken copies of the shipped language files, and the
// program's exit status.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/langcheck/LangCheck.h"
#include "module/forms/batch/Kpab02CF.h"
#include "module/language/LangKeys.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/xml/XmlDom.h"
#include "tests/host/Program.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HostObjects.h"

using namespace kpatest;

namespace {

// The lambda makes only the module form. The returned makers are ordered TTGForm, TfrmBaseGene,
// TfrmKpab02, as TheModuleFormAndItsAncestorsThatCanBeMadeAlone shows. Each caller frees the form
// it makes.
std::vector<langcheck::FormMaker> Forms() {
    return langcheck::ModuleForms([](rtl::TComponent* owner) -> TfrmBaseGene* { return ui::CreateForm<TfrmKpab02>(owner); });
}

// Tests never edit this folder; they edit copies of it.
std::string Shipped() { return std::string(KPA_SOURCE_DIR) + "/host/language"; }

class LangCheck : public ::testing::Test {
protected:
    TempDir root;
    ScopedRegistry reg;
    ScopedEnv acp{"KPA_ACP", "936"};
    TempDir files;

    // The registry and StewardC.ini point the code at root, with both code pages 936. files then
    // receives a full copy of the shipped language folders.
    void SetUp() override {
        WriteStewardKey(reg, root.Path(), root.Path());
        root.Write("StewardC.ini", "[CodePage]\nUICodePage=936\nDBCodePage=936\n");
        std::filesystem::copy(Shipped(), files.Path(), std::filesystem::copy_options::recursive);
    }
    // Checks the copy against the module's forms and every message key, returning one text line
    // per finding.
    std::vector<std::string> Check() { return langcheck::CheckLanguageFolder(files.Path(), Forms(), AllLangKeys()); }
    // Replaces the first `from` in the file by `to`.
    void Edit(const std::string& name, const std::string& from, const std::string& to) {
        std::string text = ReadFile(files.File(name));
        const size_t at = text.find(from);
        // An ASSERT in a helper returns only from the helper: the failure is recorded and the
        // calling test goes on.
        ASSERT_NE(at, std::string::npos) << name << " holds no " << from;
        text.replace(at, from.size(), to);
        files.Write(name, text);
    }
};

TEST_F(LangCheck, ShippedFilesHaveNoFinding) { EXPECT_EQ(Check(), std::vector<std::string>{}); }

TEST_F(LangCheck, EachBreakageIsFound) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        std::vector<std::string> findings;
    } cases[] = {
        {"ENG/TfrmBaseGene.Lng", "  <btnOk Caption=\"OK\"/>\n", "",
         {"ENG TfrmBaseGene: btnOk Caption \"确定\" is not translated (expected in TfrmBaseGene.Lng)",
          "ENG TfrmKpab02: btnOk Caption \"确定\" is not translated (expected in TfrmBaseGene.Lng or TfrmKpab02.Lng)"}},
        // The derived form gives an inherited button a caption of its own: its file must say it.
        {"ENG/TfrmKpab02.Lng", "  <btnCancel Caption=\"Exit\"/>\n", "",
         {"ENG TfrmKpab02: btnCancel Caption \"退出\" is not translated (expected in TfrmKpab02.Lng)"}},
        {"ENG/TfrmBaseGene.Lng", "<btnOk ", "<btnOkay ",
         {"ENG TfrmBaseGene: btnOk Caption \"确定\" is not translated (expected in TfrmBaseGene.Lng)",
          "ENG TfrmKpab02: btnOk Caption \"确定\" is not translated (expected in TfrmBaseGene.Lng or TfrmKpab02.Lng)",
          "ENG/TfrmBaseGene.Lng: element btnOkay matches no component or message key"}},
        {"CHT/TfrmKpab02.Lng", "Columns_2.Caption=", "Columns_2.Captoin=",
         {"CHT TfrmKpab02: lview02 Columns_2.Caption \"说明\" is not translated (expected in TfrmKpab02.Lng)",
          "CHT/TfrmKpab02.Lng: lview02 attribute Columns_2.Captoin matches no property"}},
        {"ENG/TTGForm.Lng", "Caption=", "Captoin=",
         {"ENG TTGForm: form Caption \"TGForm\" is not translated (expected in TTGForm.Lng)",
          "ENG TfrmBaseGene: form Caption \"TGForm\" is not translated (expected in TTGForm.Lng or TfrmBaseGene.Lng)",
          "ENG TfrmKpab02: form Caption \"TGForm\" is not translated (expected in TTGForm.Lng or TfrmBaseGene.Lng or "
          "TfrmKpab02.Lng)",
          "ENG/TTGForm.Lng: document element attribute Captoin matches no property"}},
        {"CHS/TfrmBaseGene.Lng", "  <sCreateTime Msg=\"创建时间\"/>\n", "",
         {"CHS/TfrmBaseGene.Lng: message sCreateTime is missing (default \"创建时间\")"}},
        {"ENG/TfrmBaseGene.Lng", "<sPublicVer Msg=", "<sPublicVer Caption=\"x\" Msg=",
         {"ENG/TfrmBaseGene.Lng: sPublicVer attribute Caption is not read (a message is in Msg)"}},
        {"ENG/TfrmKpab02.Lng", "<lview02 ", "<lview02 Font.Color=\"clRedd\" ",
         {"ENG/TfrmKpab02.Lng: lview02 attribute Font.Color=\"clRedd\" cannot be set"}},
        {"ENG/TfrmKpab02.Lng", "<lview02 ", "<lview02 Columns_3.Caption=\"More\" ",
         {"ENG/TfrmKpab02.Lng: lview02 attribute Columns_3.Caption matches no property"}},
        {"ENG/TfrmKpab02.Lng", "<btnCancel Caption=\"Exit\"/>", "<btnCancel Caption=\"Exit\"/><btnCancel Caption=\"Quit\"/>",
         {"ENG/TfrmKpab02.Lng: element btnCancel comes again; only the first one is read"}},
        {"CHT/TfrmBaseGene.Lng", "<pgOption Hint=", "<pgOption Font.Color=\"clRed\" Hint=", {}},
        {"ENG/TfrmGone.Lng", "", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TfrmGone/>\n",
         {"ENG/TfrmGone.Lng: no form class or message section of that name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.to);
        // Each case starts from the shipped files again, so no edit from an earlier case carries
        // over.
        std::filesystem::remove_all(files.Path());
        std::filesystem::copy(Shipped(), files.Path(), std::filesystem::copy_options::recursive);
        // An empty `from` with no such file means the case creates a new file whose content is
        // `to`.
        if (*c.from || std::filesystem::exists(files.File(c.file))) {
            Edit(c.file, c.from, c.to);
        } else {
            files.Write(c.file, c.to);
        }
        EXPECT_EQ(Check(), c.findings);
    }
}

TEST_F(LangCheck, AFileThatCannotBeReadIsOneFinding) {
    // What the file would have translated is not listed again.
    Edit("ENG/TfrmBaseGene.Lng", "</TfrmBaseGene>", "");
    const std::vector<std::string> findings = Check();
    // The findings are printed only when the count is wrong, so the extra ones can be seen.
    ASSERT_EQ(findings.size(), 1u) << rtl::Trim(findings.empty() ? "" : findings.back());
    EXPECT_TRUE(findings[0].starts_with("ENG/TfrmBaseGene.Lng: cannot be read: ")) << findings[0];
    // Text must follow the prefix, giving the reason the file cannot be read.
    EXPECT_GT(findings[0].size(), std::string("ENG/TfrmBaseGene.Lng: cannot be read: ").size());
}

TEST_F(LangCheck, AMissingLanguageFolderIsAFinding) {
    std::filesystem::remove_all(files.File("CHT"));
    // A whole missing language folder is one finding, with no findings for its files.
    EXPECT_EQ(Check(), std::vector<std::string>{"CHT/: no such folder"});
}

TEST_F(LangCheck, TheModuleFormAndItsAncestorsThatCanBeMadeAlone) {
    std::vector<std::string> classes;
    for (const langcheck::FormMaker& make : Forms()) {
        ui::TCustomForm* form = make();
        classes.push_back(form->ClassName());
        // The third form made is the module form. Its class chain runs from the root ancestor to
        // itself.
        if (classes.size() == 3) {
            EXPECT_EQ(langcheck::ClassChain(*form), (std::vector<std::string>{"TTGForm", "TfrmBaseGene", "TfrmKpab02"}));
        }
        form->Free();
    }
    EXPECT_EQ(classes, (std::vector<std::string>{"TTGForm", "TfrmBaseGene", "TfrmKpab02"}));
}

TEST_F(LangCheck, DesignTextsOfTheModuleForm) {
    TfrmKpab02* form = ui::CreateForm<TfrmKpab02>(nullptr);
    // Each entry is (component, property path, value). An empty component means the form itself.
    // List view column captions use paths such as "Columns_1.Caption", and menu items are
    // included.
    const std::vector<langcheck::DesignText> texts = langcheck::DesignTexts(*form);
    form->Free();
    // Finds an entry equal in all three fields.
    auto has = [&](const langcheck::DesignText& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has({"", "Caption", "TGForm"}));
    EXPECT_TRUE(has({"btnCancel", "Caption", "退出"}));
    EXPECT_TRUE(has({"lblCondition", "Caption", " 条件方案"}));
    EXPECT_TRUE(has({"edPrintDate", "Hint", "[F2]日期快手"}));
    EXPECT_TRUE(has({"N10", "Caption", "详细信息(&D)"}));
    EXPECT_TRUE(has({"lview02", "Columns_1.Caption", "作业 http 地址"}));
    for (const langcheck::DesignText& t : texts) {
        // No entry has an empty value, and Panel2 has none at all.
        EXPECT_FALSE(t.Value.empty()) << t.Component << " " << t.Path;
        EXPECT_NE(t.Component, "Panel2");
    }
}

// The Simplified files say what the design says, so that translating a form into Simplified
// Chinese changes nothing.
TEST_F(LangCheck, SimplifiedFilesRepeatTheDesign) {
    // The CHS files of the chain are read ancestor first, and each matching attribute overwrites
    // `applied`. The last file that sets a text therefore decides it, and that value must equal
    // the design value. Attribute names are matched without regard to case.
    for (const langcheck::FormMaker& make : Forms()) {
        ui::TCustomForm* form = make();
        const std::vector<std::string> chain = langcheck::ClassChain(*form);
        for (const langcheck::DesignText& text : langcheck::DesignTexts(*form)) {
            // The last file of the chain that sets the text wins.
            std::string applied;
            bool found = false;
            for (const std::string& cls : chain) {
                xml::Document doc;
                ASSERT_TRUE(doc.Load(files.File("CHS/" + cls + ".Lng"))) << cls;
                // The form's own texts live on the document element; a component's texts live on
                // the element named after it.
                xml::Node element = text.Component.empty() ? doc.DocumentElement() : doc.SelectSingleNode("//" + text.Component);
                // A file with no element for the component is skipped, so an earlier file's value
                // stands.
                if (!element) continue;
                const xml::NamedNodeMap attributes = element.Attributes();
                for (int i = 0; i < attributes.Length(); ++i) {
                    if (rtl::SameText(attributes.Item(i).NodeName(), text.Path)) {
                        applied = attributes.Item(i).Text();
                        found = true;
                    }
                }
            }
            EXPECT_TRUE(found) << form->ClassName() << " " << text.Component << " " << text.Path;
            EXPECT_EQ(applied, text.Value) << form->ClassName() << " " << text.Component << " " << text.Path;
        }
        form->Free();
    }
    // Every message key must have, in CHS/<Section>.Lng, a Msg attribute equal to its default
    // text.
    for (const TLangKey& key : AllLangKeys()) {
        xml::Document doc;
        ASSERT_TRUE(doc.Load(files.File("CHS/" + std::string(key.Section) + ".Lng")));
        const xml::Node msg = doc.SelectSingleNode("//" + std::string(key.Ident) + "/@Msg");
        ASSERT_TRUE(msg) << key.Ident;
        EXPECT_EQ(msg.Text(), key.Default) << key.Ident;
    }
}

// The shipped files, read by the module's own form when it is shown, in each interface language.
TEST_F(LangCheck, ShippedFilesTranslateTheModuleForm) {
    // The form reads the copies under root/MultiLanguage. StewardC.ini's UICodePage picks the
    // language: 936 gives Simplified texts equal to the design, 950 Traditional, and 437 English.
    std::filesystem::copy(Shipped(), root.File("MultiLanguage"), std::filesystem::copy_options::recursive);
    struct Case {
        const char* uiCodePage;
        const char* exit;
        const char* label;
        const char* address;
        const char* setName;
        const char* details;
    } cases[] = {
        {"936", "退出", "选择薪工决策分析信息文档", "作业 http 地址", "方案名称", "详细信息(&D)"},
        {"950", "離開", "選擇薪工決策分析資訊文件", "作業 http 位址", "方案名稱", "詳細資料(&D)"},
        {"437", "Exit", "Payroll decision-analysis documents", "Address", "Set name", "&Details"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uiCodePage);
        // The INI is rewritten before each form is made, because each case needs a different
        // interface code page.
        root.Write("StewardC.ini", std::string("[CodePage]\nUICodePage=") + c.uiCodePage + "\nDBCodePage=936\n");
        TfrmKpab02* form = ui::CreateForm<TfrmKpab02>(nullptr);
        form->Show();
        EXPECT_EQ(form->btnCancel->Caption(), c.exit);
        EXPECT_EQ(form->Label1->Caption(), c.label);
        EXPECT_EQ(form->lview02->Column(1)->Caption(), c.address);
        EXPECT_EQ(form->lstCondition->Column(0)->Caption(), c.setName);
        EXPECT_EQ(form->N10->Caption(), c.details);
        form->Free();
        ui::Application().ProcessMessages();
    }
}

TEST_F(LangCheck, ProgramExitStatus) {
    // The checker runs as a separate process, with KPA_REGISTRY and KPA_ACP set to empty values.
    const std::string program = BinFolder() + "kpa-langcheck";
    // Without a configuration of its own, the program makes one.
    const std::map<std::string, std::string> bare{{"KPA_REGISTRY", ""}, {"KPA_ACP", ""}};

    hosttest::ProgramRun clean = hosttest::RunProgram(program, {files.Path()}, "", bare);
    // Clean files give status 0 and no output.
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out, "");

    Edit("CHT/TfrmBaseGene.Lng", "  <sPublicVer Msg=\"-普及版\"/>\n", "");
    hosttest::ProgramRun found = hosttest::RunProgram(program, {files.Path()}, "", bare);
    // A finding gives status 1, printed one per line on standard output.
    EXPECT_EQ(found.status, 1) << found.err;
    EXPECT_EQ(found.out, "CHT/TfrmBaseGene.Lng: message sPublicVer is missing (default \"-普及版\")\n");

    struct Usage {
        std::vector<std::string> args;
        int status;
    } usages[] = {{{}, 2}, {{files.Path(), files.Path()}, 2}, {{"--unknown"}, 2}, {{files.File("none")}, 2}, {{"--help"}, 0}};
    for (const Usage& u : usages) {
        hosttest::ProgramRun r = hosttest::RunProgram(program, u.args, "", bare);
        EXPECT_EQ(r.status, u.status) << (u.args.empty() ? "" : u.args[0]);
        // No usage case prints a finding about the language files.
        EXPECT_EQ(r.out.find("CHT/"), std::string::npos);
    }
}

}  // namespace
