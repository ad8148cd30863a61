#include <gtest/gtest.h>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

using namespace rtl;

namespace {

TEST(CodePages, RealGbkAndBig5Bytes) {
    // 中文 in GBK is D6 D0 CE C4; in Big5 A4 A4 A4 E5. 體 exists only in Big5 and GBK (not GB2312).
    EXPECT_EQ(EncodeCodePage(u"中文", 936), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(EncodeCodePage(u"中文", 950), "\xA4\xA4\xA4\xE5");
    EXPECT_EQ(DecodeCodePage("\xD6\xD0\xCE\xC4", 936), u"中文");
    EXPECT_EQ(DecodeCodePage("\xA4\xA4\xA4\xE5", 950), u"中文");
    EXPECT_EQ(EncodeCodePage(u"體", 936), "\xF3\x77");
    EXPECT_EQ(DecodeCodePage("\xC5\xE9", 950), u"體");
    // The euro sign is Microsoft's 0x80 in 936.
    EXPECT_EQ(EncodeCodePage(u"€", 936), "\x80");
    EXPECT_EQ(EncodeCodePage(u"é", 437), "\x82");
}

TEST(CodePages, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(EncodeCodePage(u"a한b", 936), "a?b");
    EXPECT_THROW(EncodeCodePageStrict(u"a한b", 936), EConvertError);
    EXPECT_THROW(DecodeCodePageStrict("\xD6", 936), EConvertError);
    EXPECT_THROW(EncodeCodePage(u"x", 99999), EConvertError);
    EXPECT_FALSE(IsCodePageSupported(99999));
    EXPECT_TRUE(IsCodePageSupported(950));
}

TEST(CodePages, Utf8StrictAndLenient) {
    EXPECT_EQ(Utf8ToWide("a中😀"), u"a中😀");
    EXPECT_EQ(WideToUtf8(u"a中😀"), "a中😀");
    EXPECT_THROW(Utf8ToWide("\xD6\xD0"), EConvertError);
    EXPECT_THROW(Utf8ToWide("\xC0\x80"), EConvertError);  // overlong
    EXPECT_THROW(Utf8ToWide("\xED\xA0\x80"), EConvertError);  // surrogate
    EXPECT_EQ(Utf8ToWideLenient("a\xFF"), u"a\uFFFD");
    EXPECT_THROW(WideToUtf8(std::u16string(1, char16_t(0xD800))), EConvertError);
    EXPECT_TRUE(IsValidUtf8("中文"));
    EXPECT_FALSE(IsValidUtf8("\xD6\xD0"));
}

TEST(Utf8CodePoints, MalformedBytesReadAsReplacementsOneByteEach) {
    const struct {
        std::string text;
        std::u32string codePoints;
    } cases[] = {
        {"", U""},
        {"a中😀", U"a中😀"},
        {"a\xFF", U"a\uFFFD"},
        {"\xC0\x80", U"\uFFFD\uFFFD"},                  // overlong
        {"\xE4\xB8x", U"\uFFFD\uFFFDx"},                // cut short
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},        // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\x80中", U"\uFFFD中"},                         // a stray continuation byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCodePoints(c.text), c.codePoints) << c.text;
        // The same reading as the lenient UTF-16 conversion.
        EXPECT_EQ(CodePointsToUtf8(Utf8ToCodePoints(c.text)), WideToUtf8Lenient(Utf8ToWideLenient(c.text))) << c.text;
    }
    EXPECT_EQ(CodePointsToUtf8(U"a中😀"), "a中😀");
}

TEST(Utf8CodePoints, OneAtATime) {
    const struct {
        std::string text;
        size_t at;
        bool ok;
        char32_t cp;
        size_t next;
    } utf8[] = {
        {"a中b", 0, true, U'a', 1},
        {"a中b", 1, true, U'中', 4},
        {"😀", 0, true, U'😀', 4},
        {"a\xE4\xB8", 1, false, 0, 1},  // cut short: nothing read
        {"中", 1, false, 0, 1},          // inside a character
    };
    for (const auto& c : utf8) {
        size_t i = c.at;
        char32_t cp = 0;
        EXPECT_EQ(DecodeUtf8At(c.text, i, cp), c.ok) << c.text << " at " << c.at;
        EXPECT_EQ(i, c.next) << c.text << " at " << c.at;
        if (c.ok) {
            EXPECT_EQ(cp, c.cp) << c.text << " at " << c.at;
        }
    }
    const struct {
        std::u16string text;
        size_t at;
        bool ok;
        char32_t cp;
        size_t next;
    } utf16[] = {
        {u"a😀", 1, true, U'😀', 3},
        {u"中", 0, true, U'中', 1},
        {std::u16string{char16_t(0xD800), u'x'}, 0, false, 0xD800, 1},  // a high surrogate alone
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)}, 0, false, 0xDC00, 1},  // low before high
    };
    for (const auto& c : utf16) {
        size_t i = c.at;
        char32_t cp = 0;
        EXPECT_EQ(DecodeUtf16At(c.text, i, cp), c.ok) << c.at;
        EXPECT_EQ(i, c.next) << c.at;
        EXPECT_EQ(cp, c.cp) << c.at;
    }
    std::u16string wide;
    AppendUtf16(wide, U'中');
    AppendUtf16(wide, U'😀');
    EXPECT_EQ(wide, u"中😀");
}

TEST(Utf8Characters, StartsCountsAndStepsByLeadBytes) {
    const std::string text = "a中b";  // a at 0, 中 at 1..3, b at 4
    const struct {
        std::string text;
        size_t pos;
        size_t prior;
        size_t next;
    } cases[] = {
        {text, 0, 0, 1},
        {text, 1, 0, 4},
        {text, 2, 1, 4},   // inside 中: back to its start, on to the next
        {text, 4, 1, 5},
        {text, 5, 4, 5},
        {text, 99, 4, 5},  // past the end: as at the end
        {"\x80\x80", 2, 0, 2},  // stray continuation bytes: never before the start
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8PriorCharStart(c.text, c.pos), c.prior) << c.text << " at " << c.pos;
        EXPECT_EQ(Utf8NextCharStart(c.text, c.pos), c.next) << c.text << " at " << c.pos;
    }
    const struct {
        std::string text;
        size_t count;
    } counts[] = {{"", 0}, {"a中😀", 3}, {"\xFF\xFE", 2}, {"中\x80", 1}};
    for (const auto& c : counts) EXPECT_EQ(Utf8CharCount(c.text), c.count) << c.text;
    EXPECT_TRUE(IsUtf8Continuation('\x80'));
    EXPECT_TRUE(IsUtf8Continuation('\xBF'));
    EXPECT_FALSE(IsUtf8Continuation('\xC0'));
    EXPECT_FALSE(IsUtf8Continuation('a'));
}

}  // namespace
