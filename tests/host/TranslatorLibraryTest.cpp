// The translator library Tglanguage.so through its C entry points: conversion, the buffer
// rule, texts that are no UTF-8, the glossary file and its edits.
#include <gtest/gtest.h>

#include <opencc/SimpleConverter.hpp>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/outside/translator/Tglanguage.h"
#include "platform/os/DynLibs.h"
#include "tests/support/Fixtures.h"

using namespace kpatest;

namespace {

using TextFn = decltype(&::GBtoBIG5);
using SaveFn = decltype(&::SaveOrder);

// The text an entry point answers, asked for as a caller should: the length first, then the
// text into a buffer of that length; or the entry point's error.
struct Answer {
    int64_t code = 0;
    std::string text;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Answer& a) { return os << a.code << " \"" << a.text << "\""; }

Answer Ok(std::string text) { return {static_cast<int64_t>(text.size()), std::move(text)}; }
Answer Error(int64_t code) { return {code, {}}; }

Answer Call(TextFn fn, std::string_view text) {
    const int64_t needed = fn(text.data(), static_cast<int64_t>(text.size()), nullptr, 0);
    if (needed <= 0) return {needed, {}};
    std::string out(static_cast<std::size_t>(needed) + 8, '\xAB');
    const int64_t again = fn(text.data(), static_cast<int64_t>(text.size()), out.data(), needed);
    EXPECT_EQ(again, needed) << "two lengths for one text";
    EXPECT_EQ(out.substr(static_cast<std::size_t>(needed)), std::string(8, '\xAB')) << "written beyond the capacity";
    out.resize(static_cast<std::size_t>(needed));
    return {again, out};
}

class TranslatorLibrary : public ::testing::Test {
protected:
    TempDir dir;
    ScopedRegistry reg;  // no launcher key: no glossary unless KPA_GLOSSARY names one
    ScopedEnv glossaryEnv{"KPA_GLOSSARY", std::nullopt};
    os::DynLib lib{"Tglanguage.dll"};
    TextFn toBig5 = nullptr;
    TextFn toGb = nullptr;
    TextFn getBig5 = nullptr;
    TextFn getGb = nullptr;
    SaveFn save = nullptr;

    void SetUp() override {
        ASSERT_TRUE(lib) << os::LastLibraryError();
        toBig5 = reinterpret_cast<TextFn>(lib.Symbol("GBtoBIG5"));
        toGb = reinterpret_cast<TextFn>(lib.Symbol("BIG5toGB"));
        getBig5 = reinterpret_cast<TextFn>(lib.Symbol("GetBIG5Data"));
        getGb = reinterpret_cast<TextFn>(lib.Symbol("GetGBData"));
        save = reinterpret_cast<SaveFn>(lib.Symbol("SaveOrder"));
        ASSERT_TRUE(toBig5 && toGb && getBig5 && getGb && save);
    }

    Answer Big5(std::string_view text) { return Call(toBig5, text); }
    Answer Gb(std::string_view text) { return Call(toGb, text); }
    int64_t Save(std::string_view s, std::string_view t) {
        return save(s.data(), static_cast<int64_t>(s.size()), t.data(), static_cast<int64_t>(t.size()));
    }
    // A glossary file in the temporary folder, named by KPA_GLOSSARY.
    std::string UseGlossary(const std::string& text) {
        const std::string path = dir.Write("Glossary.txt", text);
        setenv("KPA_GLOSSARY", path.c_str(), 1);
        return path;
    }
};

struct Pair {
    const char* simplified;
    const char* traditional;
};

// OpenCC's Taiwan standard on its own, both ways.
constexpr Pair kCharacters[] = {
    {"薪资决策分析信息文档", "薪資決策分析信息文檔"},
    {"发展头发", "發展頭髮"},          // one Simplified character, two Traditional ones, by phrase
    {"里面的面条", "裡面的麵條"},      // the Taiwan variant
    {"后台处理完毕!", "後臺處理完畢!"},
    {"作业 http 地址: C01\\KPA\\KPAH03.htm", "作業 http 地址: C01\\KPA\\KPAH03.htm"},
    {"𠀋 emoji 😀 与 ASCII", "𠀋 emoji 😀 與 ASCII"},
    {"plain ASCII text", "plain ASCII text"},
};

}  // namespace

TEST_F(TranslatorLibrary, ConvertsCharactersTaiwanStandardBothWays) {
    for (const Pair& p : kCharacters) {
        EXPECT_EQ(Big5(p.simplified), Ok(p.traditional)) << p.simplified;
        EXPECT_EQ(Gb(p.traditional), Ok(p.simplified)) << p.traditional;
    }
}

TEST_F(TranslatorLibrary, TextAlreadyInTheTargetScriptPassesUnchanged) {
    UseGlossary("数据库\t資料庫\n");
    for (const Pair& p : kCharacters) {
        EXPECT_EQ(Big5(p.traditional), Ok(p.traditional)) << p.traditional;
        EXPECT_EQ(Gb(p.simplified), Ok(p.simplified)) << p.simplified;
    }
    EXPECT_EQ(Big5("打開資料庫"), Ok("打開資料庫"));
    EXPECT_EQ(Gb("打开数据库"), Ok("打开数据库"));
}

TEST_F(TranslatorLibrary, TheEmptyTextHasTheEmptyResult) {
    char buffer[4] = {'x', 'x', 'x', 'x'};
    for (TextFn fn : {toBig5, toGb}) {
        EXPECT_EQ(fn(nullptr, 0, nullptr, 0), 0);
        EXPECT_EQ(fn("", 0, buffer, 4), 0);
        EXPECT_EQ(fn("简体", 0, buffer, 4), 0);
        EXPECT_EQ(std::string(buffer, 4), "xxxx");
    }
}

TEST_F(TranslatorLibrary, WritesOnlyWhenTheWholeResultFits) {
    const std::string text = "简体中文";  // 12 bytes, and so is the result
    std::string buffer(16, '\xAB');
    EXPECT_EQ(toBig5(text.data(), 12, buffer.data(), 11), 12);
    EXPECT_EQ(buffer, std::string(16, '\xAB'));
    EXPECT_EQ(toBig5(text.data(), 12, buffer.data(), 12), 12);
    EXPECT_EQ(buffer, "簡體中文" + std::string(4, '\xAB'));
    EXPECT_EQ(toBig5(text.data(), 12, buffer.data(), 0), 12);
}

TEST_F(TranslatorLibrary, RefusesInvalidArguments) {
    char buffer[8];
    struct Case {
        const char* text;
        int64_t length;
        char* out;
        int64_t capacity;
    } cases[] = {
        {"简体", -1, buffer, 8},
        {nullptr, 3, buffer, 8},
        {"简体", 6, nullptr, 8},
        {"简体", 6, buffer, -1},
    };
    for (TextFn fn : {toBig5, toGb, getBig5, getGb}) {
        for (const Case& c : cases) EXPECT_EQ(fn(c.text, c.length, c.out, c.capacity), TGL_INVALID_ARGUMENT);
    }
    EXPECT_EQ(save(nullptr, 2, "x", 1), TGL_INVALID_ARGUMENT);
    EXPECT_EQ(save("x", 1, "y", -1), TGL_INVALID_ARGUMENT);
}

TEST_F(TranslatorLibrary, LengthsAreExplicitNotUpToANul) {
    using namespace std::string_literals;
    EXPECT_EQ(Big5("简体\0简体"s), Ok("簡體\0簡體"s));
    EXPECT_EQ(Gb("\0簡體\0"s), Ok("\0简体\0"s));
    // Only the bytes given: the text is the middle of a longer one, and not NUL-terminated.
    const std::string longer = "头发简体中文头发";
    EXPECT_EQ(Big5(std::string_view(longer).substr(6, 12)), Ok("簡體中文"));
}

TEST_F(TranslatorLibrary, BytesThatAreNoUtf8PassUnchangedAndTheRestIsConverted) {
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"\xFF简体", "\xFF簡體"},
        {"简体\xE7", "簡體\xE7"},                  // cut short at the end
        {"简\xE4\xBD体", "簡\xE4\xBD體"},           // cut short inside
        {"\xC0\x80头发", "\xC0\x80頭髮"},           // an overlong NUL
        {"\xED\xA0\x80发展", "\xED\xA0\x80發展"},   // a surrogate
        {"\xF4\x90\x80\x80发", "\xF4\x90\x80\x80發"},  // beyond U+10FFFF
        {"头\xEF\xB7\x90发", "頭\xEF\xB7\x90發"},   // the noncharacter U+FDD0
        {"\x80\x80\x80", "\x80\x80\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Big5(c.text), Ok(c.expected)) << c.text;
        EXPECT_EQ(Gb(c.expected), Ok(c.text)) << c.expected;
    }
}

// Chinese phrases and characters next to runs of characters that stand in no dictionary key
// (ASCII, digits, punctuation, full-width forms, characters beyond the first plane) of every
// length around the sentinel's, inside and at both ends of a text.
std::vector<std::string> MixedTexts(const std::vector<std::string>& chinese) {
    const std::vector<std::string> runs = {"", " ", "ab", "abc", "abcd", "a b c d e", "2024/03/05", ", ",
                                           "(&G)", "[F2]", "http://intra/docs/C01\\KPA\\KPAH03.htm",
                                           "１２３", "😀😀", "\t\r\n", "—…", "𠀋"};
    std::vector<std::string> texts;
    for (const std::string& run : runs) {
        for (std::size_t i = 0; i < chinese.size(); ++i) {
            const std::string& a = chinese[i];
            const std::string& b = chinese[(i + 1) % chinese.size()];
            for (const std::string& t : {run, run + a, a + run, a + run + b, run + a + run + b + run, a + run + run + b}) {
                texts.push_back(t);
            }
        }
    }
    return texts;
}

TEST_F(TranslatorLibrary, ConvertsEveryTextAsOpenCCAloneDoes) {
    const opencc::SimpleConverter s2tw("s2tw.json");
    const opencc::SimpleConverter tw2s("tw2s.json");
    // Phrases whose conversion depends on their neighbours (发展/头发, 里面/面条), so that a run
    // that let a phrase reach across it, or cut one, would show.
    const std::vector<std::string> simplified = {"头发", "发展", "里面的面条", "后台处理完毕", "打开数据库",
                                                 "薪资决策分析信息文档", "干", "面", "系统"};
    std::vector<std::string> traditional;
    for (const std::string& t : simplified) traditional.push_back(s2tw.Convert(t));
    for (const std::string& t : MixedTexts(simplified)) EXPECT_EQ(Big5(t), Ok(s2tw.Convert(t))) << t;
    for (const std::string& t : MixedTexts(traditional)) EXPECT_EQ(Gb(t), Ok(tw2s.Convert(t))) << t;
}

TEST_F(TranslatorLibrary, TextsJoinedWithNulsConvertAsEachAlone) {
    using namespace std::string_literals;
    UseGlossary("数据库\t資料庫\n打印机\t印表機\n打印\t列印\n");
    // Glossary terms and phrases on both sides of a NUL, a character cut short before one,
    // stray continuation bytes after one, empty texts between two.
    const std::vector<std::string> texts = {"打开数据库", "数据", "库存", "头", "发展", "打印", "机器", "简体\xE7",
                                            "\xA0\x80简体", "", "", "plain ascii", "里面", "面条", "打印机"};
    for (auto fn : {toBig5, toGb}) {
        std::string joined;
        std::string each;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string text = fn == toGb ? Big5(texts[i]).text : texts[i];
            if (i > 0) {
                joined += '\0';
                each += '\0';
            }
            joined += text;
            each += Call(fn, text).text;
        }
        EXPECT_EQ(Call(fn, joined), Ok(each));
    }
}

TEST_F(TranslatorLibrary, GlossaryTermsOverrideTheCharacterConversionBothWays) {
    EXPECT_EQ(Big5("打开数据库"), Ok("打開數據庫"));
    UseGlossary("数据库\t資料庫\n");
    EXPECT_EQ(Big5("打开数据库"), Ok("打開資料庫"));
    EXPECT_EQ(Gb("打開資料庫"), Ok("打开数据库"));
    EXPECT_EQ(Gb("打開數據庫"), Ok("打开数据库"));  // OpenCC's spelling still comes back
}

TEST_F(TranslatorLibrary, LongestGlossaryTermFirst) {
    UseGlossary("打印\t列印\n打印机\t印表機\n");
    EXPECT_EQ(Big5("打印机打印报表"), Ok("印表機列印報表"));
    EXPECT_EQ(Gb("印表機列印報表"), Ok("打印机打印报表"));
}

TEST_F(TranslatorLibrary, GlossaryTextsAreNotConvertedAgain) {
    // A pair that keeps a word in one script; OpenCC alone makes 後臺 of it.
    UseGlossary("后台\t后台\n");
    EXPECT_EQ(Big5("后台处理"), Ok("后台處理"));
    EXPECT_EQ(Gb("后台處理"), Ok("后台处理"));
}

TEST_F(TranslatorLibrary, GlossaryFileFormat) {
    UseGlossary(
        "\xEF\xBB\xBF软件\t軟體\r\n"  // after a byte-order mark
        "# comment\r\n"
        "\r\n"
        "软件\t軟件甲\r\n"   // a second pair of the same Simplified term
        "硬件\t軟體\r\n"     // a second pair of the same Traditional term
        "网络\r\n"           // no tab
        "甲\t乙\t丙\r\n"     // two tabs
        "\t空\r\n"           // an empty side
        "#注释\t註釋\r\n"    // a comment
        "坏\xFF\t壞\r\n"     // no UTF-8
        "   \r\n"
        "数据库\t資料庫");   // no line end
    const struct {
        TextFn fn;
        const char* term;
        Answer expected;
    } cases[] = {
        {getBig5, "软件", Ok("軟體")},
        {getGb, "軟體", Ok("软件")},
        {getBig5, "硬件", Ok("軟體")},
        {getGb, "軟件甲", Ok("软件")},
        {getBig5, "网络", Error(TGL_NOT_FOUND)},
        {getBig5, "甲", Error(TGL_NOT_FOUND)},
        {getBig5, "甲\t乙", Error(TGL_NOT_FOUND)},
        {getGb, "空", Error(TGL_NOT_FOUND)},
        {getBig5, "#注释", Error(TGL_NOT_FOUND)},
        {getGb, "壞", Error(TGL_NOT_FOUND)},
        {getBig5, "数据库", Ok("資料庫")},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.fn, c.term), c.expected) << c.term;
}

TEST_F(TranslatorLibrary, GlossaryIsReadAgainWhenItsFileChanges) {
    const std::string path = UseGlossary("数据库\t資料庫\n");
    EXPECT_EQ(Big5("数据库"), Ok("資料庫"));
    dir.Write("Glossary.txt", "# changed\n数据库\t資料庫乙\n");
    EXPECT_EQ(Big5("数据库"), Ok("資料庫乙"));
    std::remove(path.c_str());
    EXPECT_EQ(Big5("数据库"), Ok("數據庫"));
    EXPECT_EQ(Call(getBig5, "数据库"), Error(TGL_NOT_FOUND));
}

TEST_F(TranslatorLibrary, GlossaryLiesBesideTheLanguageFoldersOfTheClient) {
    dir.Write("client/MultiLanguage/Glossary.txt", "数据库\t資料庫\n");
    for (const std::string& root : {dir.Path() + "client/", dir.Path() + "client"}) {
        WriteStewardKey(reg, root, dir.Path() + "server/");
        EXPECT_EQ(Big5("数据库"), Ok("資料庫")) << root;
    }
    // KPA_GLOSSARY comes first.
    UseGlossary("数据库\t資料庫乙\n");
    EXPECT_EQ(Big5("数据库"), Ok("資料庫乙"));
    unsetenv("KPA_GLOSSARY");
    // The server's folder is not the client's.
    WriteStewardKey(reg, "", dir.Path() + "client/");
    EXPECT_EQ(Big5("数据库"), Ok("數據庫"));
    EXPECT_EQ(Save("打印", "列印"), TGL_NO_GLOSSARY);
}

TEST_F(TranslatorLibrary, LookupsAnswerWholeTermsOnly) {
    UseGlossary("数据库\t資料庫\n");
    EXPECT_EQ(Call(getBig5, "数据库"), Ok("資料庫"));
    EXPECT_EQ(Call(getGb, "資料庫"), Ok("数据库"));
    EXPECT_EQ(Call(getBig5, "资料库"), Error(TGL_NOT_FOUND));
    EXPECT_EQ(Call(getBig5, "数据库表"), Error(TGL_NOT_FOUND));
    EXPECT_EQ(Call(getBig5, "数据"), Error(TGL_NOT_FOUND));
    EXPECT_EQ(Call(getGb, "数据库"), Error(TGL_NOT_FOUND));  // the wrong direction
    EXPECT_EQ(Call(getBig5, ""), Error(TGL_NOT_FOUND));
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(getBig5("数据库", 9, small, 4), 9);
    EXPECT_EQ(std::string(small, 4), "xxxx");
}

TEST_F(TranslatorLibrary, SaveOrderPutsThePairAndSavesTheFile) {
    const std::string path = UseGlossary("# terms\n软件\t軟體\n\n硬件\t硬體\n数据库\t資料庫\n");
    EXPECT_EQ(Save("打印", "列印"), 0);
    EXPECT_EQ(ReadFile(path), "# terms\n软件\t軟體\n\n硬件\t硬體\n数据库\t資料庫\n打印\t列印\n");
    EXPECT_EQ(Big5("打印"), Ok("列印"));
    EXPECT_EQ(Call(getGb, "列印"), Ok("打印"));

    // Every pair sharing a term gives way, the first in place: each term keeps one partner.
    EXPECT_EQ(Save("软件", "硬體"), 0);
    EXPECT_EQ(ReadFile(path), "# terms\n软件\t硬體\n\n数据库\t資料庫\n打印\t列印\n");
    EXPECT_EQ(Call(getBig5, "硬件"), Error(TGL_NOT_FOUND));
    EXPECT_EQ(Call(getGb, "軟體"), Error(TGL_NOT_FOUND));
    EXPECT_EQ(Gb("硬體"), Ok("软件"));
}

TEST_F(TranslatorLibrary, SaveOrderKeepsTheFilesLineEndsAndMark) {
    const std::string path = UseGlossary("\xEF\xBB\xBF软件\t軟體\r\n");
    EXPECT_EQ(Save("打印", "列印"), 0);
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF软件\t軟體\r\n打印\t列印\r\n");
}

TEST_F(TranslatorLibrary, SaveOrderStartsAMissingFile) {
    const std::string path = dir.File("Glossary.txt");
    setenv("KPA_GLOSSARY", path.c_str(), 1);
    EXPECT_EQ(Save("打印", "列印"), 0);
    EXPECT_EQ(ReadFile(path), "打印\t列印\n");
    EXPECT_EQ(Big5("打印报表"), Ok("列印報表"));
}

TEST_F(TranslatorLibrary, SaveOrderRefusesWhatIsNoPairAndLeavesTheFile) {
    using namespace std::string_literals;
    const std::string before = "软件\t軟體\n";
    const std::string path = UseGlossary(before);
    const std::pair<std::string, std::string> cases[] = {
        {"", "列印"},       {"打印", ""},         {"打\t印", "列印"}, {"打印", "列\n印"},
        {"打印", "列\r印"}, {"#打印", "列印"},     {"打\xFF", "列印"}, {"打印", "列\0印"s},
    };
    for (const auto& [s, t] : cases) {
        EXPECT_EQ(Save(s, t), TGL_INVALID_ARGUMENT) << s << " " << t;
        EXPECT_EQ(ReadFile(path), before);
    }
}

TEST_F(TranslatorLibrary, SaveOrderReportsAFileItCannotWrite) {
    const std::string path = dir.File("missing-folder/Glossary.txt");
    setenv("KPA_GLOSSARY", path.c_str(), 1);
    EXPECT_EQ(Save("打印", "列印"), TGL_GLOSSARY_IO);
    EXPECT_EQ(Big5("打印"), Ok("打印"));
    // Nothing is left beside the file either.
    UseGlossary("软件\t軟體\n");
    ASSERT_EQ(Save("打印", "列印"), 0);
    EXPECT_EQ(ListFiles(dir.Path()), std::vector<std::string>{"Glossary.txt"});
}

TEST_F(TranslatorLibrary, ConcurrentCallsAgreeWithOneThread) {
    UseGlossary("数据库\t資料庫\n打印\t列印\n");
    const std::vector<std::string> texts = {"薪资决策分析信息文档", "打印数据库报表", "发展头发", "", "后台\xFF处理"};
    // The threads are the first to convert in this process: they meet the converters' building.
    constexpr int kThreads = 4;
    std::vector<std::vector<Answer>> seen(kThreads);  // each thread's first round
    std::vector<int> changed(kThreads, 0);            // answers of later rounds that differ from it
    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n) {
        threads.emplace_back([&, n] {
            for (int round = 0; round < 100; ++round) {
                std::size_t k = 0;
                for (const std::string& text : texts) {
                    for (TextFn fn : {toBig5, toGb}) {
                        std::string out(64, '\0');
                        const int64_t got = fn(text.data(), static_cast<int64_t>(text.size()), out.data(), 64);
                        out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
                        if (round == 0) {
                            seen[n].push_back({got, out});
                        } else if (!(seen[n][k] == Answer{got, out})) {
                            ++changed[n];
                        }
                        ++k;
                    }
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    std::vector<Answer> expected;
    for (const std::string& text : texts) {
        expected.push_back(Big5(text));
        expected.push_back(Gb(text));
    }
    EXPECT_EQ(expected[2], Ok("列印資料庫報表"));
    for (int n = 0; n < kThreads; ++n) EXPECT_EQ(seen[n], expected) << "thread " << n;
    EXPECT_EQ(changed, std::vector<int>(kThreads, 0));
}

// The glossary the suite ships (copied beside the language folders of the run layout).
TEST_F(TranslatorLibrary, ShippedGlossaryCorrectsOpenCCAndGoesBothWays) {
    std::ifstream in(KPA_SOURCE_DIR "/host/outside/translator/Glossary.txt", std::ios::binary);
    ASSERT_TRUE(in) << "the shipped glossary";
    std::vector<Pair> pairs;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::set<std::string> simplified;
    std::set<std::string> traditional;
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string s = line.substr(0, tab);
        const std::string t = line.substr(tab + 1);
        ASSERT_EQ(t.find('\t'), std::string::npos) << line;
        EXPECT_TRUE(simplified.insert(s).second) << "twice: " << s;
        EXPECT_TRUE(traditional.insert(t).second) << "twice: " << t;
        // Each pair puts right what OpenCC alone writes otherwise.
        EXPECT_NE(Big5(s).text, t) << s;
    }
    ASSERT_GE(simplified.size(), 10u);
    UseGlossary(ReadFile(KPA_SOURCE_DIR "/host/outside/translator/Glossary.txt"));
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == '#') continue;
        const std::string s = line.substr(0, line.find('\t'));
        const std::string t = line.substr(line.find('\t') + 1);
        EXPECT_EQ(Big5(s), Ok(t)) << s;
        EXPECT_EQ(Gb(t), Ok(s)) << t;
        // A term's result is no term of the same direction: converting twice changes nothing.
        EXPECT_EQ(simplified.count(t), 0u) << t;
        EXPECT_EQ(traditional.count(s), 0u) << s;
    }
}
