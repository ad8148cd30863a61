// The language controller and its readers, on language files written into a temporary launcher
// folder and a small form of the platform's controls.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "module/controls/TgRadioGroup.h"
#include "module/language/LanguageController.h"
#include "platform/rtl/CodePages.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/Fixtures.h"

using kpatest::ScopedEnv;
using kpatest::ScopedRegistry;
using kpatest::TempDir;

namespace {

// The data-aware combo box of the outside grid package, as it would be registered if it were
// ever loaded: only its class name is known to the readers.
class TwwDBCustomComboBox : public ui::TCustomComboBox {
public:
    using ui::TCustomComboBox::TCustomComboBox;
    // Built once, on the first call. It records the class name with TCustomComboBox's class info
    // as parent, which is what lets the reader factory tell this class apart.
    static const rtl::ClassInfo& StaticClassInfo() {
        static const rtl::ClassInfo info =
            rtl::ClassBuilder<TwwDBCustomComboBox>("TwwDBCustomComboBox", &ui::TCustomComboBox::StaticClassInfo()).Build();
        return info;
    }
    // Makes ClassName and class checks on an instance report TwwDBCustomComboBox rather than the
    // base combo box.
    const rtl::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
};

// A form with one control of each kind a language file reaches, and its language controller.
class TLangTestForm : public ui::TForm {
public:
    // Sets the design texts that ExpectDesignTexts and several tests compare against. Every
    // control name matches an element name used in the language files below.
    explicit TLangTestForm(rtl::TComponent* owner, bool activeWhileLoading = false) : ui::TForm(owner) {
        SetName("frmLang");
        SetCaption("设计标题");
        Button1 = Make<ui::TButton>("Button1", this);
        Button1->SetCaption("确定");
        Button1->SetHint("确定提示");
        lblName = Make<ui::TLabel>("lblName", this);
        lblName->SetCaption("名称");
        edName = Make<ui::TEdit>("edName", this);
        edName->Font()->SetName("宋体");
        cboKind = Make<ui::TComboBox>("cboKind", this);
        // A drop-down list with item 0 selected lets the indexed-lines test check that the
        // selection survives and shows its translated text.
        cboKind->SetStyle(ui::TComboBoxStyle::csDropDownList);
        cboKind->Items()->Add("全部");
        cboKind->SetItemIndex(0);
        memNote = Make<ui::TMemo>("memNote", this);
        memNote->Lines()->Add("备注");
        rgKind = Make<TTgRadioGroup>("rgKind", this);
        rgKind->Items()->Add("甲");
        rgKind->Items()->Add("乙");
        lvDocs = Make<ui::TListView>("lvDocs", this);
        lvDocs->SetViewStyle(ui::TViewStyle::vsReport);
        lvDocs->SetWidth(300);
        lvDocs->Columns()->Add()->SetCaption("名称");
        lvDocs->Columns()->Add()->SetCaption("地址");
        lvDocs->Items()->Add()->SetCaption("第一行");
        sbMain = Make<ui::TStatusBar>("sbMain", this);
        sbMain->Panels()->Add()->SetText("就绪");
        // A panel that owns a label of its own (ownership, not parenthood).
        pnlOwner = Make<ui::TPanel>("pnlOwner", this);
        pnlOwner->SetCaption("面板");
        // The owner is the panel, so Make does not parent this label; SetParent places it on the
        // panel explicitly.
        lblOwned = Make<ui::TLabel>("lblOwned", pnlOwner);
        lblOwned->SetParent(pnlOwner);
        lblOwned->SetCaption("所属");
        LangController = new TTgLangController(this);
        LangController->SetName("LangController");
        // With activeWhileLoading the controller is switched on during construction.
        // activeInConstructor records whether it was already open at that point, and a test shows
        // it is not open until loading ends.
        if (activeWhileLoading) {
            // As a stored form writes them: Active before the package name.
            LangController->SetActive(true);
            activeInConstructor = LangController->Active();
            LangController->SetLangPackageName("TfrmLang");
        }
    }

    ui::TButton* Button1;
    ui::TLabel* lblName;
    ui::TEdit* edName;
    ui::TComboBox* cboKind;
    ui::TMemo* memNote;
    TTgRadioGroup* rgKind;
    ui::TListView* lvDocs;
    ui::TStatusBar* sbMain;
    ui::TPanel* pnlOwner;
    ui::TLabel* lblOwned;
    TTgLangController* LangController;
    // Starts true, so a false reading can only come from the constructor's check.
    bool activeInConstructor = true;

private:
    template <typename C>
    C* Make(const char* name, rtl::TComponent* owner) {
        auto* c = new C(owner);
        c->SetName(name);
        if constexpr (std::is_base_of_v<ui::TControl, C>) {
            if (owner == this) c->SetParent(this);
        }
        return c;
    }
};

// Each test gets fresh client and server folders, a scoped registry and KPA_ACP set to 936, all
// undone when the fixture ends. form holds at most one form, and TearDown frees it.
class LanguageFiles : public ::testing::Test {
protected:
    TempDir client;
    TempDir server;
    ScopedRegistry reg;
    ScopedEnv acp{"KPA_ACP", "936"};
    TLangTestForm* form = nullptr;

    void SetUp() override {
        // Records the two temporary folders in the scoped registry so that dtClient and dtServer
        // paths resolve inside them. It then writes interface code page 936, which selects the CHS
        // folder.
        kpatest::WriteStewardKey(reg, client.Path(), server.Path());
        UseCodePage("936");
    }
    void TearDown() override {
        if (form) form->Free();
    }
    void UseCodePage(const std::string& uiCodePage) {
        // Overwrites StewardC.ini on each call; the last code page written is the one
        // LanguageFolder(dtClient) reads.
        client.Write("StewardC.ini", "[CodePage]\nUICodePage=" + uiCodePage + "\n");
    }
    // A UTF-8 language file in the folder of a language.
    std::string Lng(const std::string& package, const std::string& body, const std::string& language = "CHS") {
        // Returns the path it wrote, which the failure test hands to a separate parser.
        return client.Write("MultiLanguage/" + language + "/" + package + ".Lng",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);
    }
    TLangTestForm* MakeForm() {
        form = ui::CreateForm<TLangTestForm>(nullptr);
        return form;
    }
    // Opens the package's file and translates the form from it.
    void Translate(const std::string& package) {
        // The order matters. The name picks the file, SetActive opens it and throws on failure,
        // and GetReader works only on an open controller.
        form->LangController->SetLangPackageName(package);
        form->LangController->SetActive(true);
        form->LangController->GetReader()->ReadComponent(form);
    }
    void ExpectDesignTexts() const {
        EXPECT_EQ(form->Caption(), "设计标题");
        EXPECT_EQ(form->Button1->Caption(), "确定");
        EXPECT_EQ(form->Button1->Hint(), "确定提示");
        EXPECT_EQ(form->cboKind->Items()->ToVector(), std::vector<std::string>{"全部"});
        EXPECT_EQ(form->lvDocs->Column(0)->Caption(), "名称");
    }
};

// ---- The language folder --------------------------------------------------------------------

TEST_F(LanguageFiles, FolderFollowsTheInterfaceCodePage) {
    // Each folder gets a placeholder file so that it exists; a folder that does not exist gives an
    // empty result, as the next test shows.
    for (const char* language : {"CHS", "CHT", "ENG"}) client.Write("MultiLanguage/" + std::string(language) + "/keep", "");
    struct Case {
        const char* codePage;
        std::string folder;
    } cases[] = {
        {"936", client.Path() + "MultiLanguage/CHS/"},
        {"950", client.Path() + "MultiLanguage/CHT/"},
        {"437", client.Path() + "MultiLanguage/ENG/"},
        {"1252", ""},
        {"", ""},
    };
    // 936 selects CHS, 950 CHT and 437 ENG. With 1252 or an empty code page there is no folder,
    // and LanguageFileName gives the bare name, "" + "TfrmX.Lng".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        UseCodePage(c.codePage);
        EXPECT_EQ(LanguageFolder(dtClient), c.folder);
        EXPECT_EQ(LanguageFileName(dtClient, "TfrmX"), c.folder + "TfrmX.Lng");
    }
}

TEST_F(LanguageFiles, MissingFolderGivesTheBareFileName) {
    client.Write("MultiLanguage/CHS/keep", "");
    UseCodePage("950");  // no CHT folder
    EXPECT_EQ(LanguageFolder(dtClient), "");
    EXPECT_EQ(LanguageFileName(dtClient, "TfrmX"), "TfrmX.Lng");
}

TEST_F(LanguageFiles, ServerDesignReadsTheServerConfiguration) {
    client.Write("MultiLanguage/CHS/keep", "");
    server.Write("MultiLanguage/ENG/keep", "");
    // The server's code page 437 selects ENG in the server folder, while the client's 936 still
    // selects CHS in the client folder.
    server.Write("StewardS.ini", "[CodePage]\nUICodePage=437\n");
    EXPECT_EQ(LanguageFileName(dtServer, "TfrmX"), server.Path() + "MultiLanguage/ENG/TfrmX.Lng");
    EXPECT_EQ(LanguageFileName(dtClient, "TfrmX"), client.Path() + "MultiLanguage/CHS/TfrmX.Lng");

    // The stored order sets the name before the design type: the file follows the design type.
    auto* controller = new TTgLangController(nullptr);
    // Before DesignType is set, the default dtClient applies, so the first FileName lies in the
    // client folder. Changing the design type recomputes the file name from the kept package name.
    controller->SetLangPackageName("TfrmX");
    EXPECT_EQ(controller->FileName(), client.Path() + "MultiLanguage/CHS/TfrmX.Lng");
    controller->SetDesignType(dtServer);
    EXPECT_EQ(controller->FileName(), server.Path() + "MultiLanguage/ENG/TfrmX.Lng");
    EXPECT_EQ(controller->LangPackageName(), "TfrmX");
    controller->Free();
}

// ---- Translating a form ---------------------------------------------------------------------------

TEST_F(LanguageFiles, ElementsApplyToTheirComponentsWhereverTheyStand) {
    // Button1 appears twice: first nested inside unrelated elements, then directly under frmLang.
    // The nested one is applied and the direct one is not, so elements are found by name at any
    // depth and only the first match counts.
    Lng("TfrmLang",
        "<frmLang>\n"
        "  <Group><Inner><Button1 Caption=\"OK\" Hint=\"Confirm\"/></Inner></Group>\n"
        "  <Button1 Caption=\"Second\" Width=\"99\"/>\n"
        "  <lblName Caption=\"Name\"/>\n"
        "</frmLang>");
    MakeForm();
    const int width = form->Button1->Width();
    Translate("TfrmLang");
    EXPECT_EQ(form->Button1->Caption(), "OK");
    EXPECT_EQ(form->Button1->Hint(), "Confirm");
    EXPECT_EQ(form->Button1->Width(), width);  // the second Button1 is never read
    EXPECT_EQ(form->lblName->Caption(), "Name");
}

TEST_F(LanguageFiles, DocumentElementAppliesToTheFormAndTheFormsOwnElementAfterIt) {
    // The document element's attributes go to the form whatever its name. The frmLang element is
    // applied afterwards, so its Caption wins while the root's Hint stays.
    Lng("TfrmLang", "<Root Caption=\"From root\" Hint=\"Root hint\"><frmLang Caption=\"By name\"/></Root>");
    MakeForm();
    Translate("TfrmLang");
    EXPECT_EQ(form->Caption(), "By name");
    EXPECT_EQ(form->Hint(), "Root hint");

    // A file holding only a root element still translates the form through that root.
    Lng("TfrmOther", "<Root Caption=\"Only root\"/>");
    Translate("TfrmOther");
    EXPECT_EQ(form->Caption(), "Only root");
}

TEST_F(LanguageFiles, NestedObjectPropertiesAndIdentifiers) {
    // Values are trimmed before conversion: " [fsBold,fsItalic] " becomes [fsBold,fsItalic] and "
    // taCenter " becomes taCenter. clRed and crHandPoint convert by name, and $00FF00 converts as
    // hexadecimal to 0x00FF00.
    Lng("TfrmLang",
        "<frmLang><edName Font.Name=\"Tahoma\" Font.Color=\"clRed\" Font.Style=\" [fsBold,fsItalic] \""
        " Font.Height=\"-15\" Cursor=\"crHandPoint\"/>"
        "<lblName Alignment=\" taCenter \" Color=\"$00FF00\"/></frmLang>");
    MakeForm();
    Translate("TfrmLang");
    EXPECT_EQ(form->edName->Font()->Name(), "Tahoma");
    EXPECT_EQ(form->edName->Font()->Color(), ui::clRed);
    EXPECT_EQ(rtl::GetPropText(form->edName->Font(), "Style"), "[fsBold,fsItalic]");
    EXPECT_EQ(form->edName->Font()->Height(), -15);
    EXPECT_EQ(rtl::GetPropText(form->edName, "Cursor"), "crHandPoint");
    EXPECT_EQ(form->lblName->Alignment(), ui::TAlignment::taCenter);
    EXPECT_EQ(form->lblName->Color(), 0x00FF00);
}

TEST_F(LanguageFiles, IndexedLinesGrowTheListAndKeepTheSelection) {
    // Items_3 on a one-item list pads it to four entries: index 0 is replaced, 1 and 2 are empty,
    // 3 is set. Attributes may come in any index order.
    Lng("TfrmLang",
        "<frmLang><cboKind Items_3=\"Other\" Items_0=\"All\"/>"
        "<memNote Lines_0=\"Note\" Lines_2=\"Third\"/>"
        "<rgKind Items_1=\"B\"/></frmLang>");
    MakeForm();
    Translate("TfrmLang");
    EXPECT_EQ(form->cboKind->Items()->ToVector(), (std::vector<std::string>{"All", "", "", "Other"}));
    EXPECT_EQ(form->cboKind->ItemIndex(), 0);
    EXPECT_EQ(form->cboKind->GetText(), "All");  // the kept selection shows its new text
    EXPECT_EQ(form->memNote->Lines()->ToVector(), (std::vector<std::string>{"Note", "", "Third"}));
    // Items_1 replaces only the second radio item; the first keeps its design text.
    EXPECT_EQ(form->rgKind->Items()->ToVector(), (std::vector<std::string>{"甲", "B"}));
}

TEST_F(LanguageFiles, ListViewColumnsRowsAndCollections) {
    // Columns_N.Prop and Items_N.Prop reach collection items by position, and
    // Columns.Items_1.Caption reaches the same column through the collection's Items. Columns_5
    // and Items_9 lie past the end of two columns and one row.
    Lng("TfrmLang",
        "<frmLang><lvDocs Columns_0.Caption=\"Name\" Columns_1.Width=\"120\" Items_0.Caption=\"Row one\""
        " Columns_5.Width=\"7\" Items_9.Caption=\"none\" Columns.Items_1.Caption=\"Address\"/>"
        "<sbMain Panels.Items_0.Text=\"Ready\" Panels_0.Text=\"indexed\"/></frmLang>");
    MakeForm();
    Translate("TfrmLang");
    EXPECT_EQ(form->lvDocs->Column(0)->Caption(), "Name");
    EXPECT_EQ(form->lvDocs->Column(1)->Width(), 120);
    EXPECT_EQ(form->lvDocs->Column(1)->Caption(), "Address");
    EXPECT_EQ(form->lvDocs->Items()->Item(0)->Caption(), "Row one");
    // An index past the end reaches nothing: the list view keeps its own width.
    EXPECT_EQ(form->lvDocs->Width(), 300);
    // The out-of-range Items_9 adds no row.
    EXPECT_EQ(form->lvDocs->Items()->Count(), 1);
    // The panel keeps the text set through Panels.Items_0.Text; the later Panels_0.Text does not
    // replace it.
    EXPECT_EQ(form->sbMain->Panels()->Items(0)->Text(), "Ready");
}

TEST_F(LanguageFiles, AttributesThatDoNotFitAreSkipped) {
    // Each attribute before Hint fails in its own way: an unknown property, a non-numeric width, a
    // path through a string, a string given to an object property, an unknown nested property, an
    // index on a non-list, an unknown set member, a non-boolean, and an event. Hint, read last,
    // shows that a failure does not stop the rest of the element.
    Lng("TfrmLang",
        "<frmLang><Button1 Nope=\"x\" Width=\"wide\" Caption.Name=\"x\" Font=\"x\" Font.Nope.Name=\"x\""
        " Caption_0=\"x\" Font.Style=\"[fsNone]\" Enabled=\"perhaps\" OnClick=\"Handler\" Hint=\"Still read\"/></frmLang>");
    MakeForm();
    const int width = form->Button1->Width();
    const auto style = form->Button1->Font()->Style();
    Translate("TfrmLang");
    EXPECT_EQ(form->Button1->Hint(), "Still read");
    EXPECT_EQ(form->Button1->Caption(), "确定");
    EXPECT_EQ(form->Button1->Width(), width);
    EXPECT_EQ(form->Button1->Font()->Style(), style);
    EXPECT_TRUE(form->Button1->Enabled());
}

TEST_F(LanguageFiles, ExcludedControlsKeepTheirTextsButWhatTheyOwnIsRead) {
    Lng("TfrmLang",
        "<frmLang><pnlOwner Caption=\"Panel\"/><lblOwned Caption=\"Owned\"/><Button1 Caption=\"OK\"/></frmLang>");
    MakeForm();
    // Exclusion names match after trimming and regardless of case. Excluding the panel keeps its
    // caption, but the label it owns is still translated.
    form->LangController->ExcludeControls()->Add(" PNLOWNER ");
    Translate("TfrmLang");
    EXPECT_EQ(form->pnlOwner->Caption(), "面板");
    EXPECT_EQ(form->lblOwned->Caption(), "Owned");
    EXPECT_EQ(form->Button1->Caption(), "OK");
}

TEST_F(LanguageFiles, ExcludeListChangesReachTheOpenReader) {
    Lng("TfrmLang", "<frmLang><Button1 Caption=\"OK\"/><lblName Caption=\"Name\"/></frmLang>");
    MakeForm();
    TTgLangController* lc = form->LangController;
    lc->SetLangPackageName("TfrmLang");
    lc->SetActive(true);
    lc->ExcludeControls()->Add("Button1");
    rtl::TStrings names;
    names.Add("lblName");
    // Assigning through SetObjectProp replaces the earlier Button1 entry with a copy of names, so
    // clearing names afterwards leaves lblName in the controller's list.
    rtl::SetObjectProp(lc, "ExcludeControls", &names);  // assigning copies
    names.Clear();
    EXPECT_EQ(lc->ExcludeControls()->ToVector(), std::vector<std::string>{"lblName"});
    // The controller was opened before the list changed, and its reader uses the current list:
    // Button1 is translated while lblName keeps its design caption.
    lc->GetReader()->ReadComponent(form);
    EXPECT_EQ(form->Button1->Caption(), "OK");
    EXPECT_EQ(form->lblName->Caption(), "名称");

    // Assigning null empties the list rather than keeping the old entries.
    lc->SetExcludeControls(nullptr);
    EXPECT_EQ(lc->ExcludeControls()->Count(), 0);
    EXPECT_FALSE(lc->GetReader()->IsExcluded("lblName"));
}

// ---- Readers of one component ---------------------------------------------------------------------

TEST(LangReaders, FactoryChoosesByClass) {
    xml::Document doc;
    ASSERT_TRUE(doc.LoadXML("<x/>"));
    const xml::Node node = doc.DocumentElement();
    ui::TForm* f = ui::CreateForm<ui::TForm>(nullptr);
    auto* combo = new ui::TComboBox(f);
    auto* ww = new TwwDBCustomComboBox(f);
    auto* button = new ui::TButton(f);
    // TComboBox gets the custom combo reader, and the registered TwwDBCustomComboBox class gets
    // its own reader.
    EXPECT_NE(dynamic_cast<TCustomComboBoxRead*>(TReaderFactory::CreateReader(combo, node).get()), nullptr);
    EXPECT_NE(dynamic_cast<TwwDBCustomComboBoxRead*>(TReaderFactory::CreateReader(ww, node).get()), nullptr);
    // Any other class gets a plain reader that keeps the component and node it was made for.
    auto plain = TReaderFactory::CreateReader(button, node);
    EXPECT_EQ(dynamic_cast<TCustomComboBoxRead*>(plain.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TwwDBCustomComboBoxRead*>(plain.get()), nullptr);
    EXPECT_EQ(plain->GetComponent(), button);
    EXPECT_EQ(plain->GetNode(), node);
    f->Free();
}

TEST(LangReaders, ComboReadersKeepTheSelection) {
    xml::Document doc;
    // Items_1 comes before Items_0. Both items are replaced, and selected index 1 stays for both
    // reader kinds.
    ASSERT_TRUE(doc.LoadXML("<x Items_1=\"Two\" Items_0=\"One\"/>"));
    ui::TForm* f = ui::CreateForm<ui::TForm>(nullptr);
    ui::TCustomComboBox* boxes[] = {new ui::TComboBox(f), new TwwDBCustomComboBox(f)};
    for (ui::TCustomComboBox* box : boxes) {
        SCOPED_TRACE(box->ClassName());
        box->Items()->Add("一");
        box->Items()->Add("二");
        box->SetItemIndex(1);
        TReaderFactory::CreateReader(box, doc.DocumentElement())->ReadAll();
        EXPECT_EQ(box->Items()->ToVector(), (std::vector<std::string>{"One", "Two"}));
        EXPECT_EQ(box->ItemIndex(), 1);
    }
    f->Free();
}

TEST(LangReaders, ReadItemByPositionOrName) {
    xml::Document doc;
    ASSERT_TRUE(doc.LoadXML("<Button1 Caption=\"First\" Hint=\"Second\" Width=\"80\"/>"));
    ui::TForm* f = ui::CreateForm<ui::TForm>(nullptr);
    auto* button = new ui::TButton(f);
    button->SetCaption("c");
    button->SetHint("h");
    button->SetWidth(50);
    TComponentRead reader(button, doc.DocumentElement());
    // An integer Variant picks an attribute by zero-based position, so 1 is Hint, not Caption.
    reader.ReadItem(rtl::Variant(1));
    EXPECT_EQ(button->Hint(), "Second");
    EXPECT_EQ(button->Caption(), "c");
    // A string Variant picks an attribute by name.
    reader.ReadItem(rtl::Variant("Width"));
    EXPECT_EQ(button->Width(), 80);
    // Empty, double, boolean, out-of-range (3 with three attributes, and -1) and unknown-name keys
    // read nothing. Variant(0.0) does not count as position 0, or Caption would have become First.
    for (const rtl::Variant& other : {rtl::Variant(), rtl::Variant(0.0), rtl::Variant(true), rtl::Variant(3),
                                      rtl::Variant(-1), rtl::Variant("Nope")}) {
        reader.ReadItem(other);
    }
    EXPECT_EQ(button->Caption(), "c");

    // Another component and element for the same reader.
    xml::Document other;
    ASSERT_TRUE(other.LoadXML("<l Caption=\"Label\"/>"));
    auto* label = new ui::TLabel(f);
    // The same reader is pointed at a new component and a new element before ReadAll.
    reader.SetComponent(label);
    reader.SetNode(other.DocumentElement());
    reader.ReadAll();
    EXPECT_EQ(label->Caption(), "Label");
    f->Free();
}

// ---- Properties by path -----------------------------------------------------------------------------

TEST(PropertyPaths, SetPropertyByPath) {
    ui::TForm* f = ui::CreateForm<ui::TForm>(nullptr);
    auto* label = new ui::TLabel(f);
    label->SetParent(f);
    label->SetName("lbl");
    // Cases run in order on the same label, so a failed case such as clNoSuchColour or sideways
    // must leave the previous case's value. "255" is accepted as a number and reads back as clRed.
    // A null expected means the value must equal what it was before the call.
    struct Case {
        const char* path;
        const char* value;
        bool set;
        const char* property;  // read back on the label
        const char* expected;
    } cases[] = {
        {"Caption", "Text", true, "Caption", "Text"},
        {"Font.Color", "clBlue", true, "Font.Color", "clBlue"},
        {"Font.Color", "255", true, "Font.Color", "clRed"},
        {"Font.Color", "clNoSuchColour", false, "Font.Color", "clRed"},
        {"Font.Style", "  [fsUnderline]  ", true, "Font.Style", "[fsUnderline]"},
        {"Alignment", " taRightJustify ", true, "Alignment", "taRightJustify"},
        {"Alignment", "sideways", false, "Alignment", "taRightJustify"},
        {"Width", "12x", false, "Width", nullptr},
        {"Nope", "1", false, "Caption", "Text"},
        {"Font.Nope", "1", false, "Caption", "Text"},
        {"Caption.Length", "1", false, "Caption", "Text"},
        {"Font", "Tahoma", false, "Font.Name", nullptr},
        {"OnClick", "FormShow", false, "Caption", "Text"},
        {"", "x", false, "Caption", "Text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string path = c.property;
        // GetPropText takes a single property name, so Font.X is read from the font object with
        // the five-character "Font." prefix removed.
        const std::string before = path.starts_with("Font.") ? rtl::GetPropText(label->Font(), path.substr(5))
                                                              : rtl::GetPropText(label, path);
        EXPECT_EQ(SetPropertyByPath(label, c.path, c.value), c.set);
        const std::string after = path.starts_with("Font.") ? rtl::GetPropText(label->Font(), path.substr(5))
                                                             : rtl::GetPropText(label, path);
        EXPECT_EQ(after, c.expected ? std::string(c.expected) : before);
    }
    EXPECT_FALSE(SetPropertyByPath(nullptr, "Caption", "x"));
    f->Free();
}

TEST(PropertyPaths, SetStringPropertyAndHasProperty) {
    ui::TForm* f = ui::CreateForm<ui::TForm>(nullptr);
    auto* edit = new ui::TEdit(f);
    edit->SetParent(f);
    // Lower-case "text" still finds the Text property, so the lookup ignores case.
    SetStringProperty(edit, "text", "abc");
    EXPECT_EQ(edit->Text(), "abc");
    const int width = edit->Width();
    // Width is an integer and is not changed through SetStringProperty; the unknown name and the
    // null component change nothing either.
    SetStringProperty(edit, "Width", "5");  // not a string property
    SetStringProperty(edit, "Nope", "x");
    SetStringProperty(nullptr, "Text", "x");
    EXPECT_EQ(edit->Width(), width);
    EXPECT_TRUE(HasProperty(edit, "Font"));
    EXPECT_FALSE(HasProperty(edit, "Items"));
    f->Free();
}

// ---- Opening, closing and failures ---------------------------------------------------------------

TEST_F(LanguageFiles, OpeningWithoutAFileName) {
    MakeForm();
    try {
        // With no package name there is no file to open: activation throws and the controller
        // stays closed.
        form->LangController->SetActive(true);
        FAIL() << "no error";
    } catch (const LanguageControllerError& e) {
        EXPECT_STREQ(e.what(), "Cannot Find File !");
    }
    EXPECT_FALSE(form->LangController->Active());
}

TEST_F(LanguageFiles, MissingOrMalformedFilesLeaveTheControllerClosedAndTheFormAsDesigned) {
    Lng("TfrmGood", "<frmLang Caption=\"Good\"/>");
    // Each case starts from a controller open on TfrmGood. An empty body means no file is written,
    // so the path is built by hand; the other bodies are unclosed, hold no element, or repeat an
    // attribute.
    const std::string cases[][2] = {
        {"TfrmMissing", ""},
        {"TfrmBroken", "<frmLang Caption=\"unclosed\"><Button1 Caption=\"x\"></frmLang>"},
        {"TfrmNoRoot", "<!-- nothing -->"},
        {"TfrmBadAttr", "<frmLang Caption=\"a\" Caption=\"b\"/>"},
    };
    MakeForm();
    TTgLangController* lc = form->LangController;
    for (const auto& [package, body] : cases) {
        SCOPED_TRACE(package);
        lc->SetLangPackageName("TfrmGood");
        lc->SetActive(true);
        ASSERT_TRUE(lc->Active());
        std::string file = client.Path() + "MultiLanguage/CHS/" + package + ".Lng";
        if (!body.empty()) file = Lng(package, body);
        lc->SetLangPackageName(package);
        EXPECT_FALSE(lc->Active());  // a new file closes the old one
        // The reason is the parser's own.
        xml::Document probe;
        // Loading the same file into a separate document yields the parse error whose reason the
        // controller must pass on unchanged.
        ASSERT_FALSE(probe.Load(file));
        try {
            lc->SetActive(true);
            FAIL() << "no error";
        } catch (const LanguageControllerError& e) {
            EXPECT_EQ(e.Message(), probe.ParseError().Reason);
            EXPECT_FALSE(e.Message().empty());
        }
        // After the failure the controller is closed, holds no document, refuses a reader, and the
        // form keeps its design texts.
        EXPECT_FALSE(lc->Active());
        EXPECT_EQ(lc->XMLDocument(), nullptr);
        EXPECT_THROW(lc->GetReader(), LanguageControllerError);
        ExpectDesignTexts();
    }
}

TEST_F(LanguageFiles, ReaderOfAClosedController) {
    // A controller that was never opened refuses GetReader, and the exception reports its own
    // class name.
    auto* controller = new TTgLangController(nullptr);
    try {
        controller->GetReader();
        FAIL() << "no error";
    } catch (const LanguageControllerError& e) {
        EXPECT_STREQ(e.what(), "No active LanguageController!");
        EXPECT_STREQ(e.ClassName(), "LanguageControllerError");
    }
    controller->Free();
}

TEST_F(LanguageFiles, ActiveWhileLoadingIsAppliedWhenLoadingEnds) {
    Lng("TfrmLang", "<frmLang Caption=\"Loaded\"/>");
    // The constructor switches the controller on before setting the package name, as a stored form
    // does. It is not open inside the constructor, but it is open once CreateForm returns.
    form = ui::CreateForm<TLangTestForm>(nullptr, true);
    EXPECT_FALSE(form->activeInConstructor);
    EXPECT_TRUE(form->LangController->Active());
    form->LangController->GetReader()->ReadComponent(form);
    EXPECT_EQ(form->Caption(), "Loaded");
}

TEST_F(LanguageFiles, ActiveWhileLoadingWithoutTheFileFailsTheForm) {
    // The deferred opening still fails when no TfrmLang file exists, and the error escapes
    // CreateForm.
    EXPECT_THROW(ui::CreateForm<TLangTestForm>(nullptr, true), LanguageControllerError);
}

TEST_F(LanguageFiles, EventsInOrder) {
    Lng("TfrmLang", "<Root><Button1 Caption=\"OK\"/><lblOwned Caption=\"Owned\"/></Root>");
    Lng("TfrmOther", "<Root/>");
    MakeForm();
    TTgLangController* lc = form->LangController;
    std::vector<std::string> seen;
    // note builds a handler that records the event and the sender's name; load records the
    // component and the element it is read from.
    auto note = [&seen](const char* what) {
        return rtl::TNotifyEvent::Lambda([&seen, what](rtl::TObject* sender) {
            seen.push_back(std::string(what) + ":" + static_cast<rtl::TComponent*>(sender)->Name());
        });
    };
    auto load = [&seen](const char* what) {
        return TLoadComponentEvent::Lambda([&seen, what](rtl::TComponent* c, const xml::Node& n) {
            seen.push_back(std::string(what) + ":" + c->Name() + "<" + n.NodeName() + ">");
        });
    };
    lc->BeforeOpen = note("BeforeOpen");
    lc->AfterOpen = note("AfterOpen");
    lc->BeforeClose = note("BeforeClose");
    lc->AfterClose = note("AfterClose");
    lc->BeforeLoadComponent = load("BeforeLoad");
    lc->AfterLoadComponent = load("AfterLoad");

    lc->SetLangPackageName("TfrmLang");
    lc->SetActive(true);
    lc->SetActive(true);  // already open: nothing
    lc->GetReader()->ReadComponent(form);
    lc->SetLangPackageName("TfrmLang");  // the same file: stays open
    lc->SetLangPackageName("TfrmOther");
    lc->SetActive(false);  // already closed: nothing
    // Open fires once. Reading gives a Before/After pair for each component that has an element,
    // with the form paired with the document element Root, and lblOwned is reached although the
    // panel owns it. Only the switch to another package name closes the file, it does not reopen,
    // and the final SetActive(false) adds nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "BeforeOpen:LangController",
                        "AfterOpen:LangController",
                        "BeforeLoad:frmLang<Root>",
                        "AfterLoad:frmLang<Root>",
                        "BeforeLoad:Button1<Button1>",
                        "AfterLoad:Button1<Button1>",
                        "BeforeLoad:lblOwned<lblOwned>",
                        "AfterLoad:lblOwned<lblOwned>",
                        "BeforeClose:LangController",
                        "AfterClose:LangController",
                    }));
}

TEST_F(LanguageFiles, ALoadEventMayCloseTheController) {
    Lng("TfrmLang", "<Root><Button1 Caption=\"OK\"/><lblName Caption=\"Name\"/></Root>");
    MakeForm();
    TTgLangController* lc = form->LangController;
    // Closing the controller from the handler for Button1 is allowed; the reader already running
    // keeps its document and still translates lblName.
    lc->AfterLoadComponent = TLoadComponentEvent::Lambda([lc](rtl::TComponent* c, const xml::Node&) {
        if (c->Name() == "Button1") lc->SetActive(false);
    });
    lc->SetLangPackageName("TfrmLang");
    lc->SetActive(true);
    lc->GetReader()->ReadComponent(form);
    EXPECT_FALSE(lc->Active());
    EXPECT_EQ(form->lblName->Caption(), "Name");  // the running reader finishes its document
}

TEST(LanguageControllerClass, PublishedProperties) {
    auto* lc = new TTgLangController(nullptr);
    std::vector<std::string> names;
    // The list is compared in order, inherited Name and Tag included.
    for (const rtl::PropInfo* p : lc->GetClassInfo().AllProps()) names.push_back(p->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Tag", "Active", "AfterClose", "AfterOpen", "BeforeClose",
                                               "BeforeOpen", "AfterLoadComponent", "BeforeLoadComponent",
                                               "ExcludeControls", "LangPackageName", "DesignType"}));
    EXPECT_TRUE(lc->InheritsFrom("TLanguageController"));
    EXPECT_EQ(rtl::GetPropText(lc, "DesignType"), "dtClient");
    // DesignType's stored default is 0, the value shown as dtClient.
    EXPECT_EQ(rtl::GetPropInfo(lc, "DesignType")->Default.value_or(-1), 0);
    rtl::SetPropText(lc, "DesignType", "dtServer");
    EXPECT_EQ(lc->DesignType(), dtServer);
    EXPECT_EQ(rtl::GetPropText(lc, "Active"), "False");
    // The object property gives the controller's own list, not a copy.
    EXPECT_EQ(rtl::GetObjectProp(lc, "ExcludeControls"), lc->ExcludeControls());
    lc->Free();
}

// ---- Messages -------------------------------------------------------------------------------------

TEST_F(LanguageFiles, MessagesByKey) {
    // A message is the Msg attribute of an element named by the key, at any depth. sNoMsg has no
    // Msg, and the first sLater has none either, so that answer comes from the second.
    Lng("TfrmBaseGene",
        "<TfrmBaseGene><sPublicVer Msg=\"-Basic\"/><Group><sProjectName Msg=\"Plan name\"/></Group>"
        "<sNoMsg Caption=\"x\"/><sLater/><sLater Msg=\"second\"/>"
        "<text Msg=\"t\"/><node Msg=\"n\"/><div Msg=\"d\"/><Other Msg=\"leak\"/></TfrmBaseGene>");
    // text, node and div are matched as plain element names. The keys after them could select
    // Other if read as a path expression, but each must give the default.
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"sPublicVer", "-Basic"},
        {"sProjectName", "Plan name"},
        {"sNoMsg", "default"},
        {"sMissing", "default"},
        {"sLater", "second"},
        {"text", "t"},
        {"node", "n"},
        {"div", "d"},
        // Keys that are not names match nothing, whatever they would say as a path.
        {"*", "default"},
        {"Other|//Other", "default"},
        {"Other/..", "default"},
        {"x:Other", "default"},
        {"", "default"},
        {"s Public", "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ReadLangMsg(dtClient, "TfrmBaseGene", c.key, "default"), c.expected);
    }
    // With no file, or with a file that does not parse, the default comes back instead of an
    // error.
    EXPECT_EQ(ReadLangMsg(dtClient, "TfrmNoFile", "sPublicVer", "默认"), "默认");
    Lng("TfrmBroken", "<TfrmBroken><sPublicVer Msg=\"x\"></TfrmBroken>");
    EXPECT_EQ(ReadLangMsg(dtClient, "TfrmBroken", "sPublicVer", "默认"), "默认");
}

// ---- Files kept in the original encodings ------------------------------------------------------

TEST_F(LanguageFiles, FilesDeclaredInChineseCodePagesLoad) {
    struct Case {
        const char* declared;
        int codePage;
        const char* language;
        const char* caption;
        const char* message;
    } cases[] = {
        // 喆 and 镕 are GBK characters outside GB2312.
        {"GB2312", rtl::CP_GBK, "CHS", "确定喆", "方案镕"},
        {"Big5", rtl::CP_BIG5, "CHT", "確定", "說明"},
    };
    // Each file is encoded in the code page its declaration names, with GBK used for GB2312 so
    // that the characters beyond GB2312 can be written. The interface code page is switched to
    // match the language folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        UseCodePage(c.codePage == rtl::CP_GBK ? "936" : "950");
        const std::string text = std::string("<?xml version=\"1.0\" encoding=\"") + c.declared + "\"?>\n" +
                                 "<frmLang><Button1 Caption=\"" + c.caption + "\"/><sMsg Msg=\"" + c.message +
                                 "\"/></frmLang>";
        const std::string bytes = rtl::EncodeCodePageStrict(rtl::Utf8ToWide(text), c.codePage);
        // Bytes that are not valid UTF-8 prove the loader really decodes the declared encoding.
        ASSERT_FALSE(rtl::IsValidUtf8(bytes));
        client.Write("MultiLanguage/" + std::string(c.language) + "/TfrmLang.Lng", bytes);
        MakeForm();
        Translate("TfrmLang");
        // Both the form translation and ReadLangMsg must give back the same UTF-8 texts that were
        // encoded.
        EXPECT_EQ(form->Button1->Caption(), c.caption);
        EXPECT_EQ(ReadLangMsg(dtClient, "TfrmLang", "sMsg", ""), c.message);
        // Freed and cleared inside the loop, so the next case builds a fresh form and TearDown
        // does not free this one again.
        form->Free();
        form = nullptr;
    }
}

}  // namespace
