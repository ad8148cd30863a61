/*
 * Checks the client module's code-page converter. Configure writes a temporary registry key and
 * StewardC.ini, and sets KPA_ACP for the system code page; together these decide a caption kind
 * and a data kind. Those kinds then decide how values, whole forms, fonts, message dialogs and
 * dataset fields are converted. Each converter is built after Configure, and a test that
 * reconfigures builds a new one. The form tests build real components, convert them once and
 * compare each text, style and font with the expected result; the last tests check the greyed
 * picture made for disabled buttons.
 */
#include <gtest/gtest.h>

#include "module/controls/SelectPnl.h"
#include "module/forms/base/TGForm.h"
#include "module/forms/batch/Kpab02CF.h"
#include "platform/data/DBClient.h"
#include "module/language/CodeConverter.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedUser.h"

using kpatest::ScopedEnv;
using kpatest::ScopedRegistry;
using kpatest::TempDir;
using rtl::Variant;

namespace {

// A client configuration with the given code pages; the system code page comes from KPA_ACP.
class Converter : public ::testing::Test {
protected:
    TempDir root;
    ScopedRegistry reg;
    // Held in an optional so Configure can end the previous KPA_ACP override before starting the
    // next one, because a test may configure more than once.
    std::optional<ScopedEnv> acp;
    void Configure(const std::string& ui, const std::string& db, const std::string& sys) {
        // Points both paths of the key at the temporary folder where the next line writes
        // StewardC.ini.
        kpatest::WriteStewardKey(reg, root.Path(), root.Path(), std::string("0"));
        root.Write("StewardC.ini", "[CodePage]\nUICodePage=" + ui + "\nDBCodePage=" + db + "\n");
        // Resetting before emplacing destroys the old override first, so two ScopedEnv objects
        // never hold KPA_ACP at the same time.
        acp.reset();
        acp.emplace("KPA_ACP", sys);
    }
};

// Maps UI, data and system code pages to the two kinds. In every row the translator exists exactly
// when either kind is non-zero: the 437 row has no kind and no translator, while the 0/1 row has
// one.
TEST_F(Converter, ConversionKindsDecideTheTranslator) {
    struct Case {
        const char *ui, *db, *sys;
        int caption, data;
        bool translator;
    } cases[] = {
        {"936", "936", "936", 0, 0, false},
        {"950", "936", "936", 2, 2, true},
        {"950", "950", "950", 2, 0, true},
        {"936", "950", "950", 4, 1, true},
        // Data to convert but no caption conversion: the translator is needed all the same.
        {"936", "950", "936", 0, 1, true},
        {"437", "936", "936", 0, 0, false},
    };
    for (const Case& c : cases) {
        Configure(c.ui, c.db, c.sys);
        // A new converter for each row, built after Configure so that it sees that row's settings.
        TCodeConverter cc(nullptr);
        SCOPED_TRACE(std::string(c.ui) + "/" + c.db + "/" + c.sys);
        EXPECT_EQ(cc.CaptionConvertType(), c.caption);
        EXPECT_EQ(cc.DataConvertType(), c.data);
        EXPECT_EQ(cc.HasTranslator(), c.translator);
        EXPECT_EQ(cc.UICodePage(), c.ui);
    }
}

TEST_F(Converter, ValuesConvertElementByElement) {
    Configure("950", "936", "936");
    TCodeConverter cc(nullptr);
    // Nested one-dimensional arrays, numbers as their text, unset elements kept.
    Variant nested = rtl::VarArrayOf({Variant("开始"), rtl::VarArrayOf({Variant("结束"), Variant(12)}), Variant::Null(), Variant()});
    // kGBToBig5 walks the nested array. Element 0 and the inner text change, the integer 12 comes
    // back as the string "12", and the Null and unset elements keep their types.
    Variant out = cc.ConvertText(kGBToBig5, nested);
    EXPECT_EQ(out[0].AsString(), "開始");
    EXPECT_EQ(out[1][0].AsString(), "結束");
    EXPECT_EQ(out[1][1].Type(), rtl::VarType::String);
    EXPECT_EQ(out[1][1].AsString(), "12");
    EXPECT_TRUE(out[2].IsNull());
    EXPECT_TRUE(out[3].IsEmpty());
    EXPECT_EQ(nested[0].AsString(), "开始") << "the input is left as it was";

    // A two-dimensional array of texts back from Traditional, as UIToDB does for Big5 data.
    Configure("950", "936", "936");
    TCodeConverter toDb(nullptr);
    // Bounds of 0..1 in both dimensions make a 2x2 grid. The integer at (1,0) comes back as the
    // text "7", as the nested number did above.
    rtl::VarArray grid(0, 1, 0, 1);
    grid.At(0, 0) = Variant("條件");
    grid.At(0, 1) = Variant("選擇");
    grid.At(1, 0) = Variant(7);
    grid.At(1, 1) = Variant("項目");
    // With UI 950 and data 936 (kind 2 in the table), UIToDB converts Traditional back to
    // Simplified cell by cell.
    const Variant db = toDb.UIToDB(Variant(grid));
    EXPECT_EQ(db(0, 0).AsString(), "条件");
    EXPECT_EQ(db(0, 1).AsString(), "选择");
    EXPECT_EQ(db(1, 0).AsString(), "7");
    EXPECT_EQ(db(1, 1).AsString(), "项目");

    // Directions: ToUI follows the caption kind, FromUI reverses it; 0 copies.
    EXPECT_EQ(cc.ToUI(Variant("确定")).AsString(), "確定");
    // FromUI runs opposite to the direction ToUI takes for kind 2, so the Simplified text comes
    // back.
    EXPECT_EQ(cc.FromUI(Variant("確定")).AsString(), "确定");
    EXPECT_EQ(cc.DBToUI(Variant("系统")).AsString(), "系統");
    // Kind 0 returns a copy. Kind 3 gives no direction here, so the integer 5 stays an Integer
    // instead of turning into text.
    EXPECT_EQ(cc.ConvertText(0, Variant("系统")).AsString(), "系统");
    EXPECT_EQ(cc.ConvertText(3, Variant(5)).Type(), rtl::VarType::Integer) << "no direction: the copy stays";
    // Empty strings come back empty in both directions.
    EXPECT_EQ(cc.ToGB(""), "");
    EXPECT_EQ(cc.ToBig5(""), "");
    EXPECT_EQ(cc.ToGB("資料"), "资料");
}

// With all three code pages at 936, both kinds are 0 and there is no translator. Even an explicit
// kGBToBig5 request and UIToDB return their input unchanged.
TEST_F(Converter, WithoutTranslatorEverythingPassesThrough) {
    Configure("936", "936", "936");
    TCodeConverter cc(nullptr);
    EXPECT_EQ(cc.ToBig5("开始"), "开始");
    EXPECT_EQ(cc.ConvertText(kGBToBig5, Variant("开始")).AsString(), "开始");
    EXPECT_EQ(cc.UIToDB(Variant("開始")).AsString(), "開始");
}

// A small form with the kinds of component the whole-form conversion visits.
struct SampleForm {
    ui::TForm* form;
    ui::TLabel* label;
    ui::TComboBox* combo;
    ui::TComboBox* simple;
    ui::TListBox* list;
    ui::TEdit* edit;
    ui::TListView* view;
    ui::TPopupMenu* menu;
    TSelectPanel* panel;
    // Every component is owned by the form, so freeing the form in the destructor frees them all.
    // The combo starts as a drop-down list with item 1 selected, and the simple combo has no
    // items.
    SampleForm() {
        form = ui::CreateForm<ui::TForm>(nullptr);
        form->SetCaption("选择");
        label = new ui::TLabel(form);
        label->SetParent(form);
        label->SetCaption("开始");
        label->SetHint("结束");
        combo = new ui::TComboBox(form);
        combo->SetParent(form);
        combo->SetStyle(ui::TComboBoxStyle::csDropDownList);
        combo->Items()->SetText("条件\n选择\n");
        combo->SetItemIndex(1);
        simple = new ui::TComboBox(form);
        simple->SetParent(form);
        simple->SetStyle(ui::TComboBoxStyle::csSimple);
        list = new ui::TListBox(form);
        list->SetParent(form);
        list->Items()->SetText("项目\n");
        edit = new ui::TEdit(form);
        edit->SetParent(form);
        edit->SetText("开始");
        view = new ui::TListView(form);
        view->SetParent(form);
        view->Columns()->Add()->SetCaption("名称");
        view->Columns()->Add()->SetCaption("说明");
        ui::TListItem* row = view->Items()->Add();
        row->SetCaption("系统");
        row->SubItems()->Add("开始");
        // This second row has no cells, and the conversion must not add any; the whole-form test
        // checks a SubItems count of 0.
        view->Items()->Add()->SetCaption("结束");  // no cells
        // The popup menu has no parent and is reached only through the form's ownership, yet the
        // conversion still turns on its owner drawing.
        menu = new ui::TPopupMenu(form);
        panel = new TSelectPanel(form);
        panel->SetParent(form);
        rtl::TStrings words;
        words.Add("开始");
        words.Add("从");
        panel->SetBeginWords(&words);
    }
    ~SampleForm() { form->Free(); }
};

// For 950/936/936 both kinds are 2. Captions, hints, list entries and list-view column, row and
// cell texts of owned components become Traditional, and non-simple combos and list boxes become
// owner-drawn. Fonts take the Big5 charset, while the form's own caption stays Simplified because
// the system is 936.
TEST_F(Converter, WholeFormToTraditional) {
    Configure("950", "936", "936");
    TCodeConverter cc(nullptr);
    SampleForm f;
    cc.ConvertForm(f.form);
    EXPECT_EQ(f.form->Caption(), "选择") << "the form's caption only on a Big5 system";
    EXPECT_EQ(f.label->Caption(), "開始");
    EXPECT_EQ(f.label->Hint(), "結束");
    EXPECT_EQ(f.edit->Text(), "开始") << "Text is never converted";
    EXPECT_EQ(f.combo->Items()->ToVector(), (std::vector<std::string>{"條件", "選擇"}));
    // Replacing the combo's items keeps item 1 selected.
    EXPECT_EQ(f.combo->ItemIndex(), 1);
    EXPECT_EQ(f.combo->Style(), ui::TComboBoxStyle::csOwnerDrawFixed);
    EXPECT_EQ(f.simple->Style(), ui::TComboBoxStyle::csSimple);
    EXPECT_EQ(f.list->Items()->ToVector(), std::vector<std::string>{"項目"});
    EXPECT_EQ(f.list->Style(), ui::TListBoxStyle::lbOwnerDrawFixed);
    EXPECT_EQ(f.view->Columns()->Items(0)->Caption(), "名稱");
    EXPECT_EQ(f.view->Columns()->Items(1)->Caption(), "說明");
    EXPECT_EQ(f.view->Items()->Item(0)->Caption(), "系統");
    EXPECT_EQ((*f.view->Items()->Item(0)->SubItems())[0], "開始");
    EXPECT_EQ(f.view->Items()->Item(1)->SubItems()->Count(), 0);
    EXPECT_TRUE(f.menu->OwnerDraw());
    EXPECT_EQ(f.label->Font()->Name(), "SimSun");
    EXPECT_EQ(f.label->Font()->Charset(), ui::CHINESEBIG5_CHARSET);
    // The conversion also changes global state: the screen's menu font charset and the
    // application's hint flag.
    EXPECT_EQ(ui::Screen().MenuFont()->Charset(), ui::CHINESEBIG5_CHARSET);
    EXPECT_TRUE(ui::Application().ShowHint());
    // The selection panel's words are Traditional and laid out through the property.
    EXPECT_EQ((*f.panel->BeginWords())[0], "開始");
    EXPECT_EQ((*f.panel->BeginWords())[1], "從");
}

// For 936/950/950 the caption kind is 4 and the data kind is 1. No control text changes, but the
// form's caption turns Traditional because the system is Big5; owner drawing still applies and
// fonts take the GB2312 charset.
TEST_F(Converter, WholeFormOnBig5SystemWithSimplifiedInterface) {
    Configure("936", "950", "950");
    TCodeConverter cc(nullptr);
    SampleForm f;
    // A drop-down combo becomes variable-height owner-draw, where the drop-down list in the
    // previous test became fixed-height.
    f.combo->SetStyle(ui::TComboBoxStyle::csDropDown);
    cc.ConvertForm(f.form);
    EXPECT_EQ(f.form->Caption(), "選擇") << "a Big5 system converts the form's caption";
    EXPECT_EQ(f.label->Caption(), "开始") << "4 is no direction: no text changes";
    EXPECT_EQ(f.combo->Items()->ToVector(), (std::vector<std::string>{"条件", "选择"}));
    EXPECT_EQ(f.label->Font()->Name(), "SimSun");
    EXPECT_EQ(f.label->Font()->Charset(), ui::GB2312_CHARSET);
    EXPECT_EQ(f.combo->Style(), ui::TComboBoxStyle::csOwnerDrawVariable);
    EXPECT_EQ(f.list->Style(), ui::TListBoxStyle::lbOwnerDrawFixed);
    EXPECT_TRUE(f.menu->OwnerDraw());
    EXPECT_EQ(f.view->Columns()->Items(0)->Caption(), "名称");
}

// Every text the whole-form conversion reaches on the module's form, by where it stands.
std::vector<std::pair<std::string, std::string>> PlacedTexts(ui::TForm* form) {
    // Lists texts in component order, then column, row and cell order, each named by its place.
    // Lists taken before and after a conversion therefore pair up index by index, provided nothing
    // is added or removed.
    std::vector<std::pair<std::string, std::string>> texts;
    for (rtl::TComponent* c : form->ComponentList()) {
        for (const char* name : {"Caption", "Hint"}) {
            // Only components that publish Caption or Hint contribute, and their texts are read
            // through the published property.
            if (rtl::IsPublishedProp(c, name)) texts.emplace_back(c->Name() + "." + name, rtl::GetStrProp(c, name));
        }
        if (auto* lv = dynamic_cast<ui::TCustomListView*>(c)) {
            for (int i = 0; i < lv->Columns()->Count(); ++i) {
                texts.emplace_back(c->Name() + ".Columns_" + std::to_string(i), lv->Columns()->Items(i)->Caption());
            }
            for (int r = 0; r < lv->Items()->Count(); ++r) {
                ui::TListItem* row = lv->Items()->Item(r);
                texts.emplace_back(c->Name() + ".Items_" + std::to_string(r), row->Caption());
                for (int k = 0; k < row->SubItems()->Count(); ++k) {
                    texts.emplace_back(c->Name() + ".Items_" + std::to_string(r) + "." + std::to_string(k), (*row->SubItems())[k]);
                }
            }
        }
    }
    return texts;
}

// Every placed text after ConvertForm must equal ToBig5 of the same text before, including
// repeated names, empty cells and the link text. More than 20 texts must change, so the test
// cannot pass on unchanged texts alone.
TEST_F(Converter, TheModulesFormGetsEachTextAsConvertingItAloneGives) {
    Configure("950", "936", "950");
    auto* form = ui::CreateForm<TfrmKpab02>(nullptr);
    // The documents the form lists, texts repeated in several places and empty ones.
    for (const char* name : {"薪资总额趋势分析", "部门薪资结构分析", "后台处理完毕", "薪资总额趋势分析"}) {
        ui::TListItem* row = form->lview02->Items()->Add();
        row->SetCaption(name);
        // Each row gets a link cell and an empty cell.
        row->SubItems()->Add("http://intra/docs/C01\\KPA\\KPAH01.htm");
        row->SubItems()->Add("");
    }
    // Copying Label1's caption into its hint makes one text stand in two places.
    form->Label1->SetHint(form->Label1->Caption());
    form->btnOk->SetHint("确定");
    form->SetCaption("薪工决策分析[示范公司]");
    const std::vector<std::pair<std::string, std::string>> before = PlacedTexts(form);
    // The caption is kept apart and checked on its own, because with a 950 system code page the
    // form's caption changes as well.
    const std::string caption = form->Caption();
    form->TgConverter->ConvertForm(form);
    const std::vector<std::pair<std::string, std::string>> after = PlacedTexts(form);
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first);
        EXPECT_EQ(after[i].second, form->TgConverter->ToBig5(before[i].second)) << before[i].first;
        changed += after[i].second != before[i].second;
    }
    EXPECT_GT(changed, 20);
    EXPECT_EQ(form->Caption(), form->TgConverter->ToBig5(caption));
    EXPECT_EQ(form->Label1->Caption(), "選擇薪工決策分析信息文檔");
    form->Free();
}

// A control whose caption, when set, rewrites the hint of another: the conversion meets a text
// it did not read beforehand.
class TLinkedLabel : public ui::TLabel {
public:
    using ui::TLabel::TLabel;
    // Registers Caption again for this class with its own getter and setter, so anything that sets
    // Caption through the published property reaches SetLinkedCaption.
    static const rtl::ClassInfo& StaticClassInfo() {
        static const rtl::ClassInfo info = rtl::ClassBuilder<TLinkedLabel>("TLinkedLabel", &ui::TLabel::StaticClassInfo())
                                               .Str("Caption", &TLinkedLabel::LinkedCaption, &TLinkedLabel::SetLinkedCaption)
                                               .Build();
        return info;
    }
    const rtl::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
    std::string LinkedCaption() const { return Caption(); }
    // Writing the caption rewrites Other's hint to a fixed prefix plus the new value.
    void SetLinkedCaption(const std::string& v) {
        SetCaption(v);
        if (Other) Other->SetHint("后来的" + v);
    }
    // Not owned by this label; the test points it at a sibling on the same form.
    ui::TLabel* Other = nullptr;
};

// Trace: linked's caption 开始 is written back as 開始, and its setter sets other's hint to 后来的開始. The
// conversion then converts that hint to 後來的開始, replacing the original 结束. The result holds when
// other's hint is converted after linked's caption has been written.
TEST_F(Converter, ATextChangedWhileTheFormIsConvertedIsConvertedToo) {
    Configure("950", "936", "936");
    TCodeConverter cc(nullptr);
    ui::TForm* form = ui::CreateForm<ui::TForm>(nullptr);
    auto* linked = new TLinkedLabel(form);
    auto* other = new ui::TLabel(form);
    linked->Other = other;
    // SetCaption here is the plain label setter, not the property setter, so other's hint is left
    // alone until the next line sets it.
    linked->SetCaption("开始");
    other->SetHint("结束");
    cc.ConvertForm(form);
    EXPECT_EQ(linked->Caption(), "開始");
    EXPECT_EQ(other->Hint(), "後來的開始") << "the hint written during the conversion, converted";
    form->Free();
}

// Kinds 0, 1 and 4 give SimSun with charset 134, and kinds 2 and 3 give SimSun with 136. Kind 5
// leaves Arial with charset 0. The whole-form tests see 136 and 134 as the Big5 and GB2312
// charsets.
TEST_F(Converter, FontRule) {
    struct Case {
        int type;
        std::string name;
        int charset;
    } cases[] = {{0, "SimSun", 134}, {1, "SimSun", 134}, {4, "SimSun", 134}, {2, "SimSun", 136}, {3, "SimSun", 136}, {5, "Arial", 0}};
    for (const Case& c : cases) {
        ui::TFont font;
        font.SetName("Arial");
        font.SetCharset(0);
        TCodeConverter::ApplyChineseFont(c.type, &font);
        EXPECT_EQ(font.Name(), c.name) << c.type;
        EXPECT_EQ(font.Charset(), c.charset) << c.type;
    }
}

// The converter is owned by the form. An empty text returns 0 and shows nothing. A real text
// restores a minimized owner, is padded with blanks, takes the owner's caption and the SimSun
// GB2312 font, and returns the pressed button's result.
TEST_F(Converter, MessageDialog) {
    Configure("936", "936", "936");
    ui::TForm* form = ui::CreateForm<ui::TForm>(nullptr);
    form->SetCaption("薪工");
    auto* cc = new TCodeConverter(form);
    kpatest::ScriptedUser user;
    EXPECT_EQ(cc->ShowMessageDialog("", ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK}), 0);
    EXPECT_TRUE(user.Dialogs().empty()) << "an empty text shows nothing";
    form->SetWindowState(ui::TWindowState::wsMinimized);
    // The answer is scripted before the call because the dialog is modal.
    user.Press("No");
    EXPECT_EQ(cc->ShowMessageDialog("删除?", ui::TMsgDlgType::mtConfirmation, {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo}),
              ui::mrNo);
    ASSERT_EQ(user.Dialogs().size(), 1u);
    EXPECT_EQ(user.Dialogs()[0].text, "删除?      ") << "six blanks with a 936 code page";
    EXPECT_EQ(user.Dialogs()[0].caption, "薪工");
    EXPECT_EQ(user.Dialogs()[0].fontName, "SimSun");
    EXPECT_EQ(user.Dialogs()[0].fontCharset, 134);
    EXPECT_EQ(form->WindowState(), ui::TWindowState::wsNormal);
    form->Free();
}


// The client datasets of a base form show their texts for display and store them back in the
// data encoding; a field that handles its text already keeps its handler.
TEST_F(Converter, DataSetTextsFollowTheDisplay) {
    Configure("950", "936", "936");
    TfrmKpab02* form = ui::CreateForm<TfrmKpab02>(nullptr);
    auto* ds = new data::TClientDataSet(form);
    // A string, a memo and an integer field cover converted, self-handled and non-text fields.
    ds->FieldDefs()->Add("NCONDITION", data::TFieldType::ftString, 40);
    ds->FieldDefs()->Add("VCONDITION", data::TFieldType::ftMemo);
    ds->FieldDefs()->Add("SEQ", data::TFieldType::ftInteger);
    ds->CreateDataSet();
    ds->Fields(0)->SetDisplayLabel("方案名称");
    bool ownHandler = false;
    // This field's own OnGetText must survive HookDataSetFields and still run after
    // ConvertForDisplay.
    ds->Fields(1)->OnGetText = data::TFieldGetTextEvent::Lambda([&](data::TField*, std::string& t, bool) {
        ownHandler = true;
        t = "own";
    });
    ds->Append();
    ds->Fields(0)->SetAsString("条件");
    ds->Fields(1)->SetAsString("选择");
    ds->Fields(2)->SetAsInteger(3);
    ds->Post();
    // Hooking converts display labels at once: 方案名称 becomes 方案名稱.
    form->HookDataSetFields();
    EXPECT_EQ(ds->Fields(0)->DisplayLabel(), "方案名稱");
    EXPECT_EQ(ds->Fields(0)->Text(), "条件") << "values pass unchanged until the form is converted";
    form->ConvertForDisplay();
    EXPECT_EQ(ds->Fields(0)->Text(), "條件");
    EXPECT_EQ(ds->Fields(1)->Text(), "own");
    EXPECT_TRUE(ownHandler);
    EXPECT_EQ(ds->Fields(2)->Text(), "3");
    ds->Edit();
    // Text entered in Traditional is stored converted back to Simplified.
    ds->Fields(0)->SetText("項目");
    ds->Post();
    EXPECT_EQ(ds->Fields(0)->AsString(), "项目") << "stored in the data encoding";
    form->Free();
}

// ---- Disabled pictures ---------------------------------------------------------------------------

constexpr ui::TColor kTransparent = 0x00FF00;  // the bottom-left pixel

// Fills a w by h bitmap with the transparent colour, so whatever a test paints on top is the only
// opaque content.
void Glyph(ui::TBitmap& b, int w, int h) {
    b.SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) b.SetPixels(x, y, kTransparent);
    }
}

// Trace: the light 8x8 block covers 2..9. Its outer ring touches green and is marked, like the
// dark pixel at (4,4), and marked pixels are drawn in shadow. Each leaves a highlight one down and
// right, even on a transparent pixel such as (10,10). (7,7) and (11,11) stay button face.
TEST(DisabledImage, MaskMarksDarkPixelsAndEdgesOnly) {
    ui::TBitmap g;
    Glyph(g, 12, 12);
    // A light 8x8 block: its border touches the transparent colour, its inside does not.
    for (int y = 2; y < 10; ++y) {
        for (int x = 2; x < 10; ++x) g.SetPixels(x, y, 0xF0F0F0);
    }
    g.SetPixels(4, 4, 0x101010);  // dark inside
    ui::TBitmap d;
    MakeDisabledImage(g, d);
    const auto face = static_cast<ui::TColor>(ui::ColorToRGB(ui::clBtnFace));
    const auto shadow = static_cast<ui::TColor>(ui::ColorToRGB(ui::clBtnShadow));
    const auto highlight = static_cast<ui::TColor>(ui::ColorToRGB(ui::clBtnHighlight));
    ASSERT_EQ(d.Width(), 12);
    EXPECT_EQ(d.Pixels(0, 0), face) << "transparent pixels are never marked";
    EXPECT_EQ(d.Pixels(2, 2), shadow) << "a light pixel next to the transparent colour";
    EXPECT_EQ(d.Pixels(4, 4), shadow) << "a dark pixel";
    EXPECT_EQ(d.Pixels(5, 5), highlight) << "the highlight of (4,4) one down and right";
    EXPECT_EQ(d.Pixels(7, 7), face) << "a light pixel inside the block";
    EXPECT_EQ(d.Pixels(10, 10), highlight) << "the highlight of the block's corner (9,9)";
    EXPECT_EQ(d.Pixels(11, 11), face);
}

// A 16x16 picture becomes 32x16, with the original on the left and its disabled copy on the right,
// and the callback sets the glyph count to 2. The black pixel at (5,5) reappears as shadow at
// (21,5), while the button that already has two pictures keeps its size.
TEST(DisabledImage, SingleImageButtonsGetTwo) {
    ui::TForm* form = ui::CreateForm<ui::TForm>(nullptr);
    auto* one = new ui::TSpeedButton(form);
    ui::TBitmap g;
    Glyph(g, 16, 16);
    g.SetPixels(5, 5, 0);
    one->Glyph()->Assign(&g);
    auto* two = new ui::TSpeedButton(form);
    ui::TBitmap g2;
    Glyph(g2, 32, 16);
    two->Glyph()->Assign(&g2);
    two->SetNumGlyphs(2);
    for (ui::TSpeedButton* b : {one, two}) {
        AddDisabledImage(b->Glyph(), b->NumGlyphs(), [b](int n) { b->SetNumGlyphs(n); });
    }
    EXPECT_EQ(one->Glyph()->Width(), 32);
    EXPECT_EQ(one->Glyph()->Height(), 16);
    EXPECT_EQ(one->NumGlyphs(), 2);
    EXPECT_EQ(one->Glyph()->Pixels(5, 5), 0) << "the original on the left";
    EXPECT_EQ(one->Glyph()->Pixels(16 + 5, 5), static_cast<ui::TColor>(ui::ColorToRGB(ui::clBtnShadow)));
    EXPECT_EQ(two->Glyph()->Width(), 32);
    EXPECT_EQ(two->NumGlyphs(), 2) << "a button that has two pictures is left alone";
    form->Free();
}

}  // namespace
