// TTranslator, the binding of the translator library: loading and its two errors, the
// conversions, and the round trip GB -> Big5 -> GB of every text the module and its suite show.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "module/forms/batch/Kpab02CF.h"
#include "module/language/TranslatorU.h"
#include "platform/os/Environment.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/TypInfo.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "tests/support/Fixtures.h"

using namespace kpatest;

namespace {

// Root of the source tree. The literal scans, the seed file and the shipped glossary path are all
// built from it.
const std::string kSource = KPA_SOURCE_DIR;
// The fixture points KPA_GLOSSARY at this file. Tests that edit the glossary work on a copy in the
// temporary folder, so this file is only ever read.
const std::string kShippedGlossary = kSource + "/host/outside/translator/Glossary.txt";

// Binary mode gives back the file's bytes as they are: CR LF pairs and multibyte text stay
// unchanged. The later comparisons with converted text and with the file after SaveOrder depend on
// this.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bytes are taken as unsigned char so that 0x80 and above compare as large values rather than
// negative ones. Any such byte marks the text as beyond ASCII, which is how Chinese literals are
// picked out.
bool HasNonAscii(const std::string& s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return true;
    }
    return false;
}

// The contents of the string literals of a C++ source (escapes \" \\ \n \t \r resolved), comments
// and character literals left out.
std::vector<std::string> StringLiterals(const std::string& code) {
    std::vector<std::string> found;
    std::size_t i = 0;
    const std::size_t n = code.size();
    while (i < n) {
        // For a line comment, i jumps to its newline, and the final else steps over that newline
        // on the next pass. A comment with no newline after it ends the scan.
        if (code.compare(i, 2, "//") == 0) {
            i = code.find('\n', i);
            if (i == std::string::npos) break;
        } else if (code.compare(i, 2, "/*") == 0) {
            i = code.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
        } else if (code[i] == '\'') {
            // Character literals are skipped so that a quote such as '"' is not taken as the start
            // of a string. A backslash skips the escaped character, and the ++i after the loop
            // steps past the closing quote.
            for (++i; i < n && code[i] != '\''; ++i) {
                if (code[i] == '\\') ++i;
            }
            ++i;
        } else if (code.compare(i, 2, "R\"") == 0) {
            // For a raw string, the delimiter between R" and ( is rebuilt into the closing
            // sequence. For example, R"x(a)x" gives the close sequence )x" and the literal a,
            // taken with no escape handling.
            const std::size_t open = code.find('(', i);
            const std::string close = ")" + code.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = code.find(close, open);
            found.push_back(code.substr(open + 1, end - open - 1));
            i = end + close.size();
        } else if (code[i] == '"') {
            std::string text;
            for (++i; i < n && code[i] != '"'; ++i) {
                if (code[i] != '\\') {
                    text += code[i];
                    continue;
                }
                const char e = code[++i];
                text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
            }
            // This steps past the closing quote. Empty literals are recorded too; the caller
            // filters out the texts without a high byte.
            ++i;
            found.push_back(text);
        } else {
            ++i;
        }
    }
    return found;
}

// Every literal with Chinese (or any non-ASCII) text in the module's sources.
std::set<std::string> ModuleLiterals() {
    std::set<std::string> texts;
    // Every .cpp and .h file below module/ is scanned. The set drops duplicates and orders texts
    // bytewise, so each distinct literal is round-tripped once however often it occurs.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource + "/module")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        // The vector from StringLiterals is a temporary, so its strings are moved into the set
        // rather than copied.
        for (std::string& literal : StringLiterals(ReadText(entry.path().string()))) {
            if (HasNonAscii(literal)) texts.insert(std::move(literal));
        }
    }
    return texts;
}

// The Chinese texts of the demo company: the message catalogue, program and document names,
// users, templates ('...' literals of the seed, '' as a quote).
std::set<std::string> CompanyTexts() {
    const std::string sql = ReadText(kSource + "/host/companydb/seed.sql");
    std::set<std::string> texts;
    // The outer loop runs from quote to quote. The inner loop leaves i on the closing quote, so
    // the next search from i + 1 finds the opening quote of the next text. A text running to the
    // end of the file leaves i at size(), and the search then answers npos.
    for (std::size_t i = sql.find('\''); i != std::string::npos; i = sql.find('\'', i + 1)) {
        std::string text;
        for (++i; i < sql.size(); ++i) {
            // A doubled quote inside a text adds one quote and skips its second half, so 'it''s'
            // gives it's. A lone quote ends the text.
            if (sql[i] == '\'' && i + 1 < sql.size() && sql[i + 1] == '\'') {
                text += '\'';
                ++i;
            } else if (sql[i] == '\'') {
                break;
            } else {
                text += sql[i];
            }
        }
        if (HasNonAscii(text)) texts.insert(text);
    }
    return texts;
}

// The texts an object shows: its string properties, the lines of its string lists and the
// items of its collections (list columns), as the whole-form conversion reaches them.
void CollectTexts(const rtl::TObject* object, std::set<std::string>& texts) {
    // Every property in the class info is visited. Name is skipped because it identifies the
    // component rather than being a text the form shows.
    for (const rtl::PropInfo* p : object->GetClassInfo().AllProps()) {
        if (p->Name == "Name") continue;
        if (p->Kind == rtl::TypeKind::String) {
            std::string text = rtl::GetStrProp(object, p->Name);
            // Empty string properties are dropped. String-list lines are taken as they are, empty
            // ones included.
            if (!text.empty()) texts.insert(std::move(text));
        } else if (p->Kind == rtl::TypeKind::Class) {
            // Only class properties holding a string list or a collection are followed. A
            // collection recurses into each item, so properties of items such as list columns are
            // gathered too. Other object properties are not walked.
            const rtl::TObject* sub = rtl::GetObjectProp(object, p->Name);
            if (const auto* lines = dynamic_cast<const rtl::TStrings*>(sub)) {
                for (int i = 0; i < lines->Count(); ++i) texts.insert((*lines)[i]);
            } else if (const auto* items = dynamic_cast<const ui::TCollection*>(sub)) {
                for (int i = 0; i < items->Count(); ++i) CollectTexts(items->Item(i), texts);
            }
        }
    }
}

std::set<std::string> FormTexts(const ui::TForm* form) {
    std::set<std::string> texts;
    CollectTexts(form, texts);
    // The walk is depth-first over ownership: each owned component's texts are gathered, then the
    // components it owns. std::function lets the lambda call itself.
    std::function<void(const rtl::TComponent*)> walk = [&](const rtl::TComponent* owner) {
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            CollectTexts(owner->Components(i), texts);
            walk(owner->Components(i));
        }
    };
    walk(form);
    return texts;
}

// The base form's language texts, with the defaults it shows when the language file has none.
const char* const kBaseFormLanguageTexts[] = {
    "选择条件文字",
    "选择条件信息",
    "环境设置",
    "判断日期的函数第一个参数错误, 只能传下列三种物件:",
    "判断年月的函数第一个参数错误, 只能传下列三种物件:",
    "-普及版",
    "方案名称",
    "创建时间",
    "确实要删除此方案吗？",
    "方案名不可空白!",
    "方案名长度不可大于20!",
    "此方案名称已经存在！",
    "更改方案名失败!",
};

bool Loaded(const char* file) {
    // RTLD_NOLOAD makes dlopen only look up an object already in the process, never load it, so
    // this answers whether the library is currently loaded. The handle found carries a reference,
    // hence the dlclose.
    void* h = dlopen((os::GetExecutableFolder() + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

// Each test gets a temporary folder, a scoped registry and KPA_GLOSSARY set to the shipped
// glossary. Tests that need another glossary nest a further ScopedEnv inside the test.
class Translator : public ::testing::Test {
protected:
    TempDir dir;
    ScopedRegistry reg;
    ScopedEnv glossary{"KPA_GLOSSARY", kShippedGlossary};
};

}  // namespace

// Default construction loads the library named by LibraryName. The two conversions and HasGlossary
// show the real translator with its glossary is in use.
TEST_F(Translator, LoadsTheLibraryByItsSystemName) {
    EXPECT_STREQ(TTranslator::LibraryName, "Tglanguage.dll");
    TTranslator translator;
    EXPECT_EQ(translator.GBtoBIG5("简体中文"), "簡體中文");
    EXPECT_EQ(translator.BIG5toGB("簡體中文"), "简体中文");
    EXPECT_TRUE(translator.HasGlossary());
}

TEST_F(Translator, AMissingLibraryIsAnError) {
    // Both an unknown bare name and an absolute path to a missing file raise ETranslatorError. Its
    // message embeds the name exactly as it was passed.
    for (const char* name : {"NoSuchTranslator.dll", "/nowhere/Tglanguage.dll"}) {
        try {
            TTranslator translator(name);
            ADD_FAILURE() << "created without " << name;
        } catch (const ETranslatorError& e) {
            EXPECT_EQ(std::string(e.what()), "Load Library " + std::string(name) + " Error!");
            EXPECT_STREQ(e.ClassName(), "ETranslatorError");
        }
    }
}

TEST_F(Translator, ALibraryWithoutAConversionEntryPointIsAnErrorAndReleased) {
    // The translator is given the .dll name while the loaded object is looked up as .so. The first
    // check makes sure the library is not already loaded, so the last check proves construction
    // unloaded it again after failing.
    ASSERT_FALSE(Loaded("KpaTestTranslatorOneWay.so"));
    try {
        TTranslator translator("KpaTestTranslatorOneWay.dll");
        ADD_FAILURE() << "created without BIG5toGB";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Get Library Procedure Address Error!");
    }
    EXPECT_FALSE(Loaded("KpaTestTranslatorOneWay.so"));
}

// This test library has the conversion entry points but no glossary ones. Lookups answer nullopt,
// SaveOrder reports false, and the conversions still run.
TEST_F(Translator, WithoutTheGlossaryEntryPointsTheConversionsStillWork) {
    {
        TTranslator translator("KpaTestTranslator.dll");
        EXPECT_TRUE(Loaded("KpaTestTranslator.so"));
        EXPECT_FALSE(translator.HasGlossary());
        EXPECT_EQ(translator.GetBIG5Data("数据库"), std::nullopt);
        EXPECT_EQ(translator.GetGBData("資料庫"), std::nullopt);
        EXPECT_FALSE(translator.SaveOrder("打印", "列印"));
        EXPECT_EQ(translator.BIG5toGB("繁體"), "繁體");
    }
    EXPECT_FALSE(Loaded("KpaTestTranslator.so"));  // freeing the translator released it
}

TEST_F(Translator, AResultLongerThanTheFirstBufferIsAskedForAgain) {
    TTranslator translator("KpaTestTranslator.dll");
    const std::string text(100000, 'a');
    // The test library answers its input three times over, so 100000 bytes come back as 300000.
    // That result does not fit the first buffer, and the binding must ask again with a larger one.
    // The one-character and empty inputs check the small ends.
    EXPECT_EQ(translator.GBtoBIG5(text), text + text + text);
    EXPECT_EQ(translator.GBtoBIG5("简"), "简简简");
    EXPECT_EQ(translator.GBtoBIG5(""), "");
}

TEST_F(Translator, FailuresOfTheLibraryAreRaised) {
    TTranslator translator("KpaTestTranslator.dll");
    // Both trigger words make the test library fail. Each failure must come out as
    // ETranslatorError, not as a wrong or empty text.
    EXPECT_THROW(translator.BIG5toGB("fail"), ETranslatorError);
    EXPECT_THROW(translator.BIG5toGB("grow"), ETranslatorError);
}

TEST_F(Translator, TheEmptyTextGivesTheEmptyText) {
    TTranslator translator;
    EXPECT_EQ(translator.GBtoBIG5(""), "");
    EXPECT_EQ(translator.BIG5toGB(""), "");
    // A default string_view has a null data pointer. It must convert like an empty string.
    EXPECT_EQ(translator.GBtoBIG5(std::string_view()), "");
}

TEST_F(Translator, TheGlossaryOverridesTheCharacterConversion) {
    TTranslator translator;
    // Glossary words replace whole phrases, so the result differs from converting each character.
    // The reverse direction maps them back.
    EXPECT_EQ(translator.GBtoBIG5("用户信息查询"), "使用者資訊查詢");
    EXPECT_EQ(translator.BIG5toGB("使用者資訊查詢"), "用户信息查询");
    EXPECT_EQ(translator.GBtoBIG5("大型图标(&G)"), "大型圖示(&G)");
    {
        // A glossary path to a file that does not exist gives the plain character conversion. The
        // same translator changes behaviour, so the variable is read again on each conversion.
        ScopedEnv none("KPA_GLOSSARY", dir.File("none.txt"));
        EXPECT_EQ(translator.GBtoBIG5("用户信息查询"), "用戶信息查詢");
        EXPECT_EQ(translator.GBtoBIG5("大型图标(&G)"), "大型圖標(&G)");
    }
}

TEST_F(Translator, GlossaryLookupsAndEdits) {
    TTranslator translator;
    EXPECT_EQ(translator.GetBIG5Data("数据库"), "資料庫");
    EXPECT_EQ(translator.GetGBData("資料庫"), "数据库");
    EXPECT_EQ(translator.GetBIG5Data("薪资"), std::nullopt);

    // From here on the glossary is a copy in the temporary folder, so SaveOrder writes there. The
    // new pair then overrides the character result inside longer texts, in both directions.
    ScopedEnv copy("KPA_GLOSSARY", dir.Write("Glossary.txt", ReadText(kShippedGlossary)));
    EXPECT_EQ(translator.GBtoBIG5("薪资"), "薪資");
    EXPECT_TRUE(translator.SaveOrder("薪资", "薪水"));
    EXPECT_EQ(translator.GBtoBIG5("本月薪资"), "本月薪水");
    EXPECT_EQ(translator.BIG5toGB("本月薪水"), "本月薪资");
    EXPECT_EQ(translator.GetBIG5Data("薪资"), "薪水");
    // An empty source word is refused. The final file check shows that the accepted pair alone was
    // appended, as a tab-separated line ended by LF.
    EXPECT_FALSE(translator.SaveOrder("", "薪水"));
    EXPECT_EQ(ReadText(dir.File("Glossary.txt")), ReadText(kShippedGlossary) + "薪资\t薪水\n");
}

namespace {

// GB -> Big5 -> GB gives the text back, and a text already converted passes unchanged.
void ExpectRoundTrip(const TTranslator& translator, const std::set<std::string>& texts) {
    for (const std::string& text : texts) {
        // Four checks are made per text. GB to Big5 and back gives the text again, Big5 passed
        // through GBtoBIG5 stays Big5, and simplified text passed through BIG5toGB stays as it is.
        const std::string big5 = translator.GBtoBIG5(text);
        EXPECT_EQ(translator.BIG5toGB(big5), text) << "via " << big5;
        EXPECT_EQ(translator.GBtoBIG5(big5), big5) << text;
        EXPECT_EQ(translator.BIG5toGB(text), text);
    }
}

}  // namespace

TEST_F(Translator, EveryTextOfTheModuleComesBackFromTraditional) {
    std::set<std::string> texts = ModuleLiterals();
    // This guard makes sure the scan found the module's sources; an empty set would pass the round
    // trip vacuously. The base form's texts are added, then the whole set runs with the glossary
    // and again with none.
    ASSERT_TRUE(texts.count("选择薪工决策分析信息文档")) << "the module's sources";
    texts.insert(std::begin(kBaseFormLanguageTexts), std::end(kBaseFormLanguageTexts));
    TTranslator translator;
    ExpectRoundTrip(translator, texts);
    {
        ScopedEnv none("KPA_GLOSSARY", dir.File("none.txt"));
        ExpectRoundTrip(translator, texts);
    }
}

TEST_F(Translator, EveryTextOfTheModulesFormComesBackFromTraditional) {
    // The registry key and folders are written before the form is created. The texts are taken
    // before Free, and ProcessMessages then runs whatever the freed form left pending.
    WriteStewardKey(reg, dir.Path(), dir.Path());
    auto* form = ui::CreateForm<TfrmKpab02>(nullptr);
    const std::set<std::string> texts = FormTexts(form);
    form->Free();
    ui::Application().ProcessMessages();
    // This sample of captions guards that the walk reached the form's controls. Each caption must
    // match byte for byte, leading space included.
    for (const char* caption : {"确定", " 条件方案", "基本选项", "系统选项", "制表日期", "作业名称",
                                "作业 http 地址", "说明", "退出", "选择薪工决策分析信息文档", "[F2]日期快手"}) {
        EXPECT_TRUE(texts.count(caption)) << caption;
    }
    TTranslator translator;
    ExpectRoundTrip(translator, texts);
}

TEST_F(Translator, EveryTextOfTheDemoCompanyComesBackFromTraditional) {
    const std::set<std::string> texts = CompanyTexts();
    // This guard makes sure the seed was found and parsed; without it an empty set would pass.
    ASSERT_TRUE(texts.count("薪资总额趋势分析")) << "the demo company's seed";
    TTranslator translator;
    ExpectRoundTrip(translator, texts);
}

namespace {

// Each text converted together with all the others comes out as converting it alone gives.
void ExpectTogetherAsAlone(const TTranslator& translator, const std::vector<std::string>& texts) {
    // The views point into texts, which outlives them. Each batch result must sit at its input's
    // index and equal the single-text conversion, so a batch that shifts, merges or drops entries
    // fails.
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    const std::vector<std::string> big5 = translator.GBtoBIG5(views);
    const std::vector<std::string> gb = translator.BIG5toGB(views);
    ASSERT_EQ(big5.size(), texts.size());
    ASSERT_EQ(gb.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(big5[i], translator.GBtoBIG5(texts[i])) << texts[i];
        EXPECT_EQ(gb[i], translator.BIG5toGB(texts[i])) << texts[i];
    }
}

}  // namespace

TEST_F(Translator, EveryTextOfTheModuleConvertsTogetherAsAlone) {
    WriteStewardKey(reg, dir.Path(), dir.Path());
    auto* form = ui::CreateForm<TfrmKpab02>(nullptr);
    std::set<std::string> all = FormTexts(form);
    form->Free();
    ui::Application().ProcessMessages();
    // The set merges the form texts, the module literals, the seed texts and the base form's
    // texts, so a text found by several sources is converted once.
    for (const std::set<std::string>& more : {ModuleLiterals(), CompanyTexts()}) all.insert(more.begin(), more.end());
    all.insert(std::begin(kBaseFormLanguageTexts), std::end(kBaseFormLanguageTexts));
    TTranslator translator;
    // In both scripts, with the words the glossary holds next to each other across texts, and
    // the texts that cannot join the others: empty ones and ones holding a NUL.
    std::vector<std::string> texts(all.begin(), all.end());
    for (const std::string& t : all) texts.push_back(translator.GBtoBIG5(t));
    // Glossary words are split across neighbouring texts, so a batch must not match a word across
    // a boundary. Two empty texts and texts with one extra escaped byte at the end or the start
    // test the edges.
    for (const char* t : {"数据", "库", "打印", "机", "", "", "简体\xE7", "\x80简体"}) texts.emplace_back(t);
    // The explicit length keeps the embedded NUL inside the string, where the char* constructor
    // would stop at it.
    texts.push_back(std::string("客户\0端", 7));
    ExpectTogetherAsAlone(translator, texts);
    {
        ScopedEnv none("KPA_GLOSSARY", dir.File("none.txt"));
        ExpectTogetherAsAlone(translator, texts);
    }
    // An empty batch must give an empty result rather than fail.
    EXPECT_TRUE(translator.GBtoBIG5(std::vector<std::string_view>{}).empty());
}
