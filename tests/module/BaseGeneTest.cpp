// The base form's own rules, on a form made in this process.
#include <gtest/gtest.h>

#include "module/forms/batch/Kpab02CF.h"
#include "module/language/LanguageController.h"
#include "platform/os/Clock.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Mask.h"
#include "platform/ui/ComCtrls.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedUser.h"
#include "tests/support/ServerDoubles.h"

using rtl::Variant;
using namespace kpatest;

namespace {

// Overrides the mode action so it only records each mode it is given and reports success; the
// host-mode test then sees which modes reached it, without running a batch.
class TSpyForm : public TfrmKpab02 {
public:
    explicit TSpyForm(rtl::TComponent* owner) : TfrmKpab02(owner) {}
    bool HostModeAction(int mode) override {
        modes.push_back(mode);
        return true;
    }
    std::vector<int> modes;
};

// Each test gets a temporary root named by the steward registry key, code page 936, a fake manager
// whose services are scripted, and a scripted user who answers and records every dialog.
class BaseForm : public ::testing::Test {
protected:
    TempDir root;
    ScopedRegistry reg;
    ScopedEnv acp{"KPA_ACP", "936"};
    std::shared_ptr<FakeManager> manager = std::make_shared<FakeManager>();
    ScriptedUser user;
    TSpyForm* form = nullptr;
    int okClicks = 0;

    // The key is written before the form is created because a form reads the interface
    // configuration when it is made, as the English-caption test shows.
    void SetUp() override {
        WriteStewardKey(reg, root.Path(), root.Path());
        form = ui::CreateForm<TSpyForm>(nullptr);
        form->Manager = Variant(std::static_pointer_cast<com::IDispatch>(manager));
        // The OK button's handler is replaced by a counter, so a host mode that runs the form
        // counts a click instead of starting work.
        form->btnOk->OnClick = rtl::TNotifyEvent::Lambda([this](rtl::TObject*) { ++okClicks; });
    }
    // A test that frees the form itself sets form to nullptr so it is not freed twice; the pending
    // messages are then processed so nothing queued for the form outlives the test.
    void TearDown() override {
        if (form) form->Free();
        ui::Application().ProcessMessages();
    }
    // Host parameters as SetParams takes them: [true, [[[0, name]], ["v"]]]. Element 1 pairs a
    // list of component entries with a list of values; the named-conditions test passes that
    // element alone.
    static Variant Named(const std::string& component) {
        return rtl::VarArrayOf({Variant(true), rtl::VarArrayOf({rtl::VarArrayOf({rtl::VarArrayOf({Variant(0), Variant(component)})}),
                                                               rtl::VarArrayOf({Variant("v")})})});
    }
};

// A trailing C before the extension is dropped (KPAB02C.so gives KPAB02, LONGPROGRAMC.so gives
// LONGPROGRAM). AB.dll keeps its whole file name as the code. .so and .dll count as libraries in
// either case; .exe and no extension do not.
TEST_F(BaseForm, ProgramCodeFromTheModuleFile) {
    struct Case {
        const char* file;
        bool library;
        const char* code;
    } cases[] = {
        {"/opt/kpa/KPAB02C.so", true, "KPAB02"},
        {"/x/KPAB02C.DLL", true, "KPAB02"},       {"/x/AB.dll", true, "AB.dll"},
        {"/x/KPAB02C.exe", false, "KPAB02"},      {"/x/LONGPROGRAMC.so", true, "LONGPROGRAM"},
        {"/x/KPAB02", false, "KPAB02"},
    };
    for (const Case& c : cases) {
        form->SetModuleFile(c.file);
        EXPECT_EQ(form->IsLibraryModule(), c.library) << c.file;
        EXPECT_EQ(form->DeriveProgramID(), c.code) << c.file;
    }
    // SetProgramID upper-cases the code and appends "S.Class1" for the server class. A code
    // missing from the program master becomes its own name and turns logging off.
    form->SetModuleFile("/x/AB.dll");
    form->SetProgramID(form->DeriveProgramID());
    EXPECT_EQ(form->ProgramID, "AB.DLL");
    EXPECT_EQ(form->ServerClassName, "AB.DLLS.Class1");
    EXPECT_EQ(form->ProgramName, "AB.DLL");  // not in the program master: the code itself
    EXPECT_FALSE(form->WantLog());
}

// AfterContext comes first so the form uses the manager's services. The master row's first value
// becomes the name and caption base, and its fifth value "Y" turns logging on. The lookup is made
// with the upper-cased code.
TEST_F(BaseForm, ProgramNameAndLogFlagFromTheProgramMaster) {
    form->AfterContext();  // the manager's services
    manager->Validator()->SetRow("ADMMB", "01", "KPAB02",
                                 {Variant("决策分析"), Variant(""), Variant(""), Variant(""), Variant("Y"), Variant(""), Variant(""), Variant("Decision analysis")});
    form->SetProgramID("kpab02");
    EXPECT_EQ(form->ProgramID, "KPAB02");
    EXPECT_EQ(form->ProgramName, "决策分析");
    EXPECT_EQ(form->CaptionBase, "决策分析");
    EXPECT_TRUE(form->WantLog());
    const CallEntry call = manager->Log()->Last("Validator", "CheckValue");
    EXPECT_EQ(call.args[3][0].AsString(), "KPAB02");
    EXPECT_EQ(manager->Validator()->ProductID().AsInteger(), form->ProductID);
}

// Traced values: 0 becomes 1, 1 becomes 2, and 5 stays 5.
TEST_F(BaseForm, OptionCountFollowsTheOptionBase) {
    form->OptionCount = 0;
    form->SetOptionCount(0);
    EXPECT_EQ(form->OptionCount, 1);
    form->SetOptionCount(1);
    EXPECT_EQ(form->OptionCount, 2);
    form->SetOptionCount(5);
    EXPECT_EQ(form->OptionCount, 5);
}

// The fourth comma-separated token decides the flags: its seventh and eighth characters being Y
// set RightChar7Set and RightChar8Set. Tokens of six characters or fewer, or no tokens at all, set
// neither. BaseLimited joins the department with the counted list, each followed by \x03.
TEST_F(BaseForm, UserRights) {
    struct Case {
        const char* tokens;
        bool char7, char8;
    } cases[] = {
        {"a,Y,N,ABCDEFYN,x,y", true, false},
        {"a,Y,N,ABCDEFNY", false, true},
        {"a,N,N,ABCDEF", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        const Variant rights = rtl::VarArrayOf({Variant(0), Variant(c.tokens), Variant("r2"), Variant("r3"), Variant("dept"),
                                                rtl::VarArrayOf({Variant(2), Variant("D01"), Variant("D02")})});
        form->ApplyUserRights(rights);
        EXPECT_EQ(form->RightChar7Set, c.char7) << c.tokens;
        EXPECT_EQ(form->RightChar8Set, c.char8) << c.tokens;
        EXPECT_EQ(form->BaseLimited, u"dept\x03" u"2\x03" u"D01\x03" u"D02\x03");
    }
    EXPECT_TRUE(form->RightFlag2 == false);
}

// 0 shows the result dialog and does not click. 1 clicks and shows it. 2 clicks without the
// dialog. 3 and 7 go to the mode action instead of OK. Every nonzero mode applies the conditions.
TEST_F(BaseForm, HostModesDecideBetweenOkAndTheModeAction) {
    struct Case {
        int mode;
        bool showResult;
        int clicks;
        std::vector<int> modes;
    } cases[] = {
        {0, true, 0, {}}, {1, true, 1, {}}, {2, false, 1, {}}, {3, false, 0, {3}}, {7, false, 0, {7}},
    };
    for (const Case& c : cases) {
        okClicks = 0;
        form->modes.clear();
        form->SetParams(rtl::VarArrayOf({Variant(c.mode), Named("edPrintDate")}));
        EXPECT_EQ(form->ShowResultDialog, c.showResult) << c.mode;
        EXPECT_EQ(okClicks, c.clicks) << c.mode;
        EXPECT_EQ(form->modes, c.modes) << c.mode;
        EXPECT_EQ(form->ConditionsApplied, c.mode != 0) << c.mode;
    }
    // Conditions the form cannot take: no run at all, and the host is told.
    okClicks = 0;
    form->SetParams(rtl::VarArrayOf({Variant(2), Named("NoSuchControl")}));
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(user.DialogTexts().back(), "W;000014");
    // An update without conditions only records itself.
    form->SetParams(rtl::VarArrayOf({Variant(2)}));
    EXPECT_EQ(okClicks, 0);
    EXPECT_FALSE(form->ConditionsApplied);
    EXPECT_EQ(form->HostConditions[0].AsInteger(), 2);
}

// Names match regardless of case. A control that exists but takes no value (a list, a page
// control) fails as a missing one does, recording W;000014.
TEST_F(BaseForm, NamedConditionsNeedAComponentThatTakesValues) {
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"edPrintDate", true}, {"EDPRINTDATE", true}, {"lstCondition", false}, {"pgOption", false}, {"x", false}};
    for (const Case& c : cases) {
        // An empty code clears the recorded codes and texts, so each case starts from nothing.
        form->ShowMessageCode("");
        const Variant values = Named(c.name)[1];
        EXPECT_EQ(form->CheckNamedConditions(values), c.ok) << c.name;
        EXPECT_EQ(form->MessageCodes, c.ok ? "" : "W;000014; ") << c.name;
    }
}

TEST_F(BaseForm, MessageCodesAreResolvedRecordedAndShown) {
    // An information code with a negative ID is resolved and recorded without a dialog. %s takes
    // the first argument. Repeating it appends the code again but not the identical text.
    manager->SetMessage("I", "000004", "作业 %s 已排入");
    form->ShowMessageCode("I;-000004;J0001");
    EXPECT_EQ(form->MessageCodes, "I;-000004;J0001; ");
    EXPECT_EQ(form->MessageTexts, "作业 J0001 已排入; ");
    EXPECT_TRUE(user.Dialogs().empty());
    form->ShowMessageCode("I;-000004;J0001");
    EXPECT_EQ(form->MessageCodes, "I;-000004;J0001; I;-000004;J0001; ");
    EXPECT_EQ(form->MessageTexts, "作业 J0001 已排入; ");

    // When the arguments do not fill the placeholders, the dialog shows the unformatted text, a
    // CR, then the argument padded with semicolons. The error type gives mtError, one OK button
    // and the SimSun font under code page 936.
    manager->SetMessage("E", "000013", "请求失败: %s %d");  // a placeholder without its argument
    form->ShowMessageCode("E;000013;timeout");
    ASSERT_EQ(user.Dialogs().size(), 1u);
    EXPECT_EQ(user.Dialogs()[0].text, "请求失败: %s %d\rtimeout;;;;;;;;;;");
    EXPECT_EQ(user.Dialogs()[0].type, "mtError");
    EXPECT_EQ(user.Dialogs()[0].buttons, std::vector<std::string>{"OK=确定"});
    EXPECT_EQ(user.Dialogs()[0].fontName, "SimSun");

    form->ShowMessageCode("");
    EXPECT_EQ(form->MessageCodes, "");
    EXPECT_EQ(form->MessageTexts, "");
    // RecordError keeps the text's spaces and records the code E;-1. A text of spaces alone leaves
    // the codes empty.
    form->RecordError("  disk full  ");
    EXPECT_EQ(form->MessageCodes, "E;-1; ");
    EXPECT_EQ(form->MessageTexts, "  disk full  ; ");
    form->RecordError(" ");
    EXPECT_EQ(form->MessageCodes, "");
}

// With Cancel focused, the form is being left, so codes and errors are neither recorded nor shown.
TEST_F(BaseForm, NoMessagesWhileLeavingThroughCancel) {
    form->Show();
    form->btnCancel->SetFocus();
    form->ShowMessageCode("E;000005");
    form->RecordError("x");
    EXPECT_EQ(form->MessageCodes, "");
    EXPECT_TRUE(user.Dialogs().empty());
}

// While PageChanging is set, a warning is recorded but shown to no one; an error is still shown.
TEST_F(BaseForm, PageChangesSuppressAllButErrors) {
    form->PageChanging = true;
    form->ShowMessageCode("W;000004");
    EXPECT_TRUE(user.Dialogs().empty());
    EXPECT_EQ(form->MessageCodes, "W;000004; ");
    form->ShowMessageCode("E;000005");
    EXPECT_EQ(user.DialogTexts(), std::vector<std::string>{"E;000005"});
}

TEST_F(BaseForm, DialogButtonsByMessageType) {
    struct Case {
        const char* type;
        std::vector<std::string> buttons;
        const char* dialogType;
    } cases[] = {
        {"D", {"Yes=是(&Y)", "No=否(&N)", "Cancel=取消"}, "mtWarning"},
        {"C", {"OK=确定", "Cancel=取消"}, "mtWarning"},
        {"Q", {"OK=确定", "Cancel=取消"}, "mtConfirmation"},
        {"I", {"OK=确定"}, "mtInformation"},
        {"R", {"OK=确定"}, "mtCustom"},
    };
    for (const Case& c : cases) {
        form->ShowMessageCodeEx(c.type, "000001", {}, {});
        EXPECT_EQ(user.Dialogs().back().buttons, c.buttons) << c.type;
        EXPECT_EQ(user.Dialogs().back().type, c.dialogType) << c.type;
    }
    // The scripted answer No comes back as mrNo from a D-type message.
    user.Press("No");
    EXPECT_EQ(form->ShowMessageCodeEx("D", "000001", {}, {}), ui::mrNo);
}

TEST_F(BaseForm, WithoutAManagerTheMessageSaysSo) {
    form->Manager = Variant();
    EXPECT_EQ(form->GetMessageText("E", "000006"), "Can not Get Message\rType= E, ID= 000006 ");
}

// Before AfterContext the defaults hold: format kind 1, separator "/", and the built-in captions.
// After it, system keys match regardless of case, and keys the server omits (SYS009) keep their
// defaults.
TEST_F(BaseForm, SystemInformationAndItsDefaults) {
    EXPECT_EQ(form->GetDateFormatKind(), 1);
    EXPECT_EQ(form->GetDateSeparator(), "/");
    EXPECT_EQ(form->SysInfoValue("SYS008"), "商品分类方式二");
    manager->Counter()->SetSysInfo({{"Sys001", Variant("4")}, {"Sys002", Variant("-")}, {"SYS008", Variant("款式")}});
    form->AfterContext();
    EXPECT_EQ(form->GetDateFormatKind(), 4);
    EXPECT_EQ(form->GetDateSeparator(), "-");
    EXPECT_EQ(form->SysInfoValue("sys008"), "款式");
    EXPECT_EQ(form->SysInfoValue("SYS009"), "商品分类方式三");
}

// Code page 437 in StewardC.ini at creation gives English captions and the Tahoma font, with the
// GB2312 charset kept. The fixture's form, made earlier, keeps 宋体.
TEST_F(BaseForm, EnglishInterfaceFallbackCaptions) {
    root.Write("StewardC.ini", "[CodePage]\nUICodePage=437\n");
    TSpyForm* english = ui::CreateForm<TSpyForm>(nullptr);
    EXPECT_EQ(english->SysInfoValue("SYS007"), "Inv.Cate.1");
    EXPECT_EQ(english->SysInfoValue("SYS010"), "Inv.Cate.4");
    EXPECT_EQ(english->edPrintDate->Font()->Name(), "Tahoma");
    EXPECT_EQ(english->edPrintDate->Font()->Charset(), ui::GB2312_CHARSET);
    english->Free();
    EXPECT_EQ(form->edPrintDate->Font()->Name(), "宋体");
}

TEST_F(BaseForm, EnvironmentAndCaption) {
    // The clock is fixed at noon, so env[7] can be compared exactly.
    os::ScopedClock clock(rtl::EncodeDate(2024, 3, 5) + 0.5);
    form->SetModuleFile("/opt/KPAB02C.so");
    form->UserID = "U1";
    form->CompanyID = "C1";
    form->DatabaseName = "DB";
    form->SetProgramDefaults();
    Variant env = rtl::VarArrayCreate(0, form->EnvCount);
    ASSERT_TRUE(form->FillEnvironment(env, form->EnvCount));
    EXPECT_TRUE(env[0].IsEmpty());
    EXPECT_EQ(env[1].AsString(), "KPAB02");
    EXPECT_EQ(env[2].AsInteger(), 9);
    EXPECT_EQ(env[3].AsInteger(), 2);
    EXPECT_EQ(env[4].AsString(), "C1");
    EXPECT_EQ(env[5].AsString(), "U1");
    EXPECT_EQ(env[6].AsString(), "DB");
    EXPECT_EQ(env[7].AsDate(), rtl::EncodeDate(2024, 3, 5) + 0.5);
    EXPECT_EQ(env[8].AsString(), "KPAB02S.Class1");
    EXPECT_EQ(env[9].AsString(), "R");
    // ProductID 5 adds "-普及版" to the caption; 1 adds nothing.
    form->CompanyTitle = "示范公司";
    form->ProductID = 5;
    form->SetCaptionText(true);
    EXPECT_EQ(form->Caption(), "KPAB02-普及版[示范公司]");
    form->ProductID = 1;
    form->SetCaptionText(true);
    EXPECT_EQ(form->Caption(), "KPAB02[示范公司]");
}

// Each language folder has one file per class in the form's chain, so a show opens three. A later
// class's file overrides an earlier one per attribute: the caption comes from TfrmBaseGene, while
// the hint from TTGForm survives.
TEST_F(BaseForm, AShowTranslatesFromItsClassChainInTheFolderItReadOnce) {
    for (const std::string language : {"CHS", "ENG"}) {
        const std::string folder = "MultiLanguage/" + language + "/";
        root.Write(folder + "TTGForm.Lng", "<TTGForm><btnCancel Caption=\"" + language + " base\" Hint=\"" + language + " hint\"/></TTGForm>");
        root.Write(folder + "TfrmBaseGene.Lng", "<TfrmBaseGene><btnCancel Caption=\"" + language + " generic\"/>"
                                                "<sProjectName Msg=\"" + language + " plan\"/></TfrmBaseGene>");
        root.Write(folder + "TfrmKpab02.Lng", "<TfrmKpab02><Label1 Caption=\"" + language + " module\"/></TfrmKpab02>");
    }
    root.Write("StewardC.ini", "[CodePage]\nUICodePage=936\n");
    // The interface turns English while the first file is open: the show goes on in the folder
    // it chose when it began.
    int opened = 0;
    form->LangController->AfterOpen = rtl::TNotifyEvent::Lambda([&](rtl::TObject*) {
        if (++opened == 1) root.Write("StewardC.ini", "[CodePage]\nUICodePage=437\n");
    });
    form->Show();
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(form->btnCancel->Caption(), "CHS generic") << "the later class's file overrides";
    EXPECT_EQ(form->btnCancel->Hint(), "CHS hint");
    EXPECT_EQ(form->Label1->Caption(), "CHS module");
    EXPECT_EQ(form->lstCondition->Column(0)->Caption(), "CHS plan");
    // The next operation reads the configuration as it is now.
    EXPECT_EQ(form->LangText("TfrmBaseGene", "sProjectName", false, "方案名称"), "ENG plan");
}

// Cancel closes the form, and the processed messages free it. form is cleared so TearDown does not
// free it again.
TEST_F(BaseForm, CancelClosesAndFreesTheForm) {
    bool destroyed = false;
    form->OnDestroy = rtl::TNotifyEvent::Lambda([&](rtl::TObject*) { destroyed = true; });
    form->Show();
    form->btnCancel->Click();
    ui::Application().ProcessMessages();
    EXPECT_TRUE(destroyed);
    form = nullptr;
}

}  // namespace
