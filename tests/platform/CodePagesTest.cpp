/*
 * Tests conversion between UTF-16, UTF-8, code points and code page bytes, checked against fixed
 * byte strings and against one another. Lenient calls substitute for what they cannot convert: '?'
 * when encoding and U+FFFD when decoding. Strict calls and the UTF-8 readers raise EConvertError
 * instead, and RaisedMessage turns such a raise into a string that can be compared. Utf8ToCodePage
 * is held to the same bytes and the same error as reading the UTF-8 into UTF-16 and then calling
 * EncodeCodePage. The last tests step through text one character or one lead byte at a time.
 */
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
    // GBK has 體 where GB2312 does not, so encoding it to 936 must succeed; decoding reads it back
    // from its Big5 bytes.
    EXPECT_EQ(EncodeCodePage(u"體", 936), "\xF3\x77");
    EXPECT_EQ(DecodeCodePage("\xC5\xE9", 950), u"體");
    // The euro sign is Microsoft's 0x80 in 936.
    EXPECT_EQ(EncodeCodePage(u"€", 936), "\x80");
    EXPECT_EQ(EncodeCodePage(u"é", 437), "\x82");
}

TEST(CodePages, UnmappableCharactersBecomeQuestionMarks) {
    // Lenient encoding puts one '?' for the Hangul syllable that 936 cannot map and keeps the
    // letters around it.
    EXPECT_EQ(EncodeCodePage(u"a한b", 936), "a?b");
    // The strict form raises instead of substituting.
    EXPECT_THROW(EncodeCodePageStrict(u"a한b", 936), EConvertError);
    // A single lead byte with no trail byte after it cannot be decoded strictly.
    EXPECT_THROW(DecodeCodePageStrict("\xD6", 936), EConvertError);
    // An unknown code page raises even in the lenient call.
    EXPECT_THROW(EncodeCodePage(u"x", 99999), EConvertError);
    EXPECT_FALSE(IsCodePageSupported(99999));
    EXPECT_TRUE(IsCodePageSupported(950));
}

// The text of the conversion error a call raises, or "" when it raises none.
template <typename Call>
std::string RaisedMessage(Call call) {
    // Only EConvertError is caught here. Any other exception leaves the test, and a call that
    // returns normally yields the empty string.
    try {
        call();
    } catch (const EConvertError& e) {
        return e.what();
    }
    return {};
}

TEST(CodePages, Utf8GoesToACodePageAsItsWideTextDoes) {
    // About 80000 bytes, with wide, supplementary and unmappable characters between the runs of
    // ASCII, so long inputs go through the same comparison.
    const std::string longText = std::string(30000, 'a') + "中文體한€😀" + std::string(50000, 'z');
    const std::string texts[] = {
        "", "abc", "中文", "體", "a한b", "€", "😀x", "A\x1C\x7F\x1A" "B", "部门\x03研发部", longText,
        // Malformed: a GBK byte pair, an overlong form, a surrogate, a cut-short character.
        "\xD6\xD0", "ok\xC0\x80", "\xED\xA0\x80", "中\xE4\xB8",
    };
    // The list also holds 1200, CP_UTF8 and the unsupported 99999; for 99999 the expected result
    // is whatever error EncodeCodePage raises.
    for (const int codePage : {936, 950, 437, 1252, 1200, CP_UTF8, 99999}) {
        for (const std::string& text : texts) {
            std::string expected;
            // When the reference call raises, expected stays empty. got must then stay empty too,
            // and the two messages must match word for word.
            const std::string expectedError = RaisedMessage([&] { expected = EncodeCodePage(Utf8ToWide(text), codePage); });
            std::string got;
            EXPECT_EQ(RaisedMessage([&] { got = Utf8ToCodePage(text, codePage); }), expectedError)
                << codePage << " " << text.substr(0, 20);
            EXPECT_EQ(got, expected) << codePage << " " << text.substr(0, 20);
        }
    }
    // Malformed UTF-8 is reported before an unknown code page, as Utf8ToWide reports it.
    EXPECT_EQ(RaisedMessage([] { Utf8ToCodePage("a\xFF", 99999); }), "Invalid UTF-8 byte $FF at position 2");
    EXPECT_EQ(RaisedMessage([] { Utf8ToCodePage("a", 99999); }), "Code page 99999 is not supported");
    // Empty text raises nothing even on an unsupported page. Through the loop above, the same must
    // hold for EncodeCodePage of empty text.
    EXPECT_EQ(Utf8ToCodePage("", 99999), "");
}

TEST(CodePages, AsciiTextsFollowEachCodePagesOwnTable) {
    const struct {
        int codePage;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {936, u"abc 123", "abc 123"},
        {950, u"A\x01\x7F", "A\x01\x7F"},
        // The IBM PC table swaps three control characters.
        {437, u"A\x1C\x7F\x1A" u"B", "A\x1A\x1C\x7F" "B"},
        {37, u"A1", "\xC1\xF1"},  // EBCDIC
        {1200, u"AB", std::string("A\0B\0", 4)},
    };
    // Each case runs both ways and in both modes, so every table must round-trip its own bytes.
    // The 1200 case builds its std::string with an explicit length because of its zero bytes.
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeCodePage(c.text, c.codePage), c.bytes) << c.codePage;
        EXPECT_EQ(EncodeCodePageStrict(c.text, c.codePage), c.bytes) << c.codePage;
        EXPECT_EQ(DecodeCodePage(c.bytes, c.codePage), c.text) << c.codePage;
        EXPECT_EQ(DecodeCodePageStrict(c.bytes, c.codePage), c.text) << c.codePage;
    }
}

TEST(CodePages, EachTextConvertsAloneWhateverCameBefore) {
    // Long texts, short ones after them, code pages and strictness taking turns.
    const std::u16string longWide(100000, u'中');
    std::string longGbk;
    for (int i = 0; i < 100000; ++i) longGbk += "\xD6\xD0";
    const std::u16string midWide(20000, u'文');
    std::string midBig5;
    for (int i = 0; i < 20000; ++i) midBig5 += "\xA4\xE5";
    // Both rounds make the same calls and must give the same results. Nothing left behind by a
    // long conversion, a strict failure or another code page may change a later result.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(EncodeCodePage(longWide, 936), longGbk);
        EXPECT_EQ(EncodeCodePage(u"中", 936), "\xD6\xD0");
        EXPECT_EQ(EncodeCodePage(midWide, 950), midBig5);
        EXPECT_EQ(EncodeCodePage(u"中", 950), "\xA4\xA4");
        EXPECT_EQ(DecodeCodePage(longGbk, 936), longWide);
        EXPECT_EQ(DecodeCodePage("\xD6\xD0", 936), u"中");
        EXPECT_EQ(DecodeCodePage(midBig5, 950), midWide);
        EXPECT_EQ(DecodeCodePage("\xA4\xE5", 950), u"文");
        EXPECT_THROW(EncodeCodePageStrict(u"a한b", 936), EConvertError);
        EXPECT_EQ(EncodeCodePage(u"a한b", 936), "a?b");
        EXPECT_THROW(DecodeCodePageStrict("\xD6", 936), EConvertError);
        // The trailing lone lead byte decodes leniently to U+FFFD after the "a".
        EXPECT_EQ(DecodeCodePage("a\xD6", 936), u"a\uFFFD");
        EXPECT_EQ(Utf8ToCodePage("中", 950), "\xA4\xA4");
        EXPECT_EQ(Utf8ToCodePage("中", 936), "\xD6\xD0");
    }
}

TEST(CodePages, Utf8StrictAndLenient) {
    EXPECT_EQ(Utf8ToWide("a中😀"), u"a中😀");
    EXPECT_EQ(WideToUtf8(u"a中😀"), "a中😀");
    // GBK bytes are not valid UTF-8, so strict reading raises.
    EXPECT_THROW(Utf8ToWide("\xD6\xD0"), EConvertError);
    EXPECT_THROW(Utf8ToWide("\xC0\x80"), EConvertError);  // overlong
    EXPECT_THROW(Utf8ToWide("\xED\xA0\x80"), EConvertError);  // surrogate
    // The lenient reader puts U+FFFD in place of the invalid byte.
    EXPECT_EQ(Utf8ToWideLenient("a\xFF"), u"a\uFFFD");
    // A lone high surrogate cannot be written as UTF-8.
    EXPECT_THROW(WideToUtf8(std::u16string(1, char16_t(0xD800))), EConvertError);
    EXPECT_TRUE(IsValidUtf8("中文"));
    EXPECT_FALSE(IsValidUtf8("\xD6\xD0"));
}

TEST(CodePages, WideToUtf8IntoABufferReplacesItsContent) {
    const std::u16string texts[] = {u"", u"abc", u"é", u"中文", u"a😀b", std::u16string(5000, u'體')};
    std::string out = "left over";
    for (const std::u16string& text : texts) {
        // out starts as "left over". Each call must leave exactly the text's UTF-8, even for the
        // empty text, so nothing of the earlier content may remain.
        WideToUtf8(text, out);
        EXPECT_EQ(out, WideToUtf8(text));
    }
    const std::u16string lone{u'a', char16_t(0xDC00)};
    // Both overloads raise the same message, and code unit 1 is reported as position 2.
    EXPECT_EQ(RaisedMessage([&] { WideToUtf8(lone, out); }), RaisedMessage([&] { WideToUtf8(lone); }));
    EXPECT_EQ(RaisedMessage([&] { WideToUtf8(lone); }), "Unpaired surrogate $DC00 at position 2");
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
    // Each malformed byte gives one U+FFFD. The overlong pair gives two, the cut-short pair two
    // before the "x", and the surrogate three. The four bytes past U+10FFFF give four, and the
    // stray continuation byte gives one.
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
        // On success the index moves past the character, for example from 1 to 4 over the three
        // bytes of 中. On failure it stays where it was, and cp is not checked.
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
        // Unlike the UTF-8 reader, a failed read here moves the index on by one and sets cp to the
        // lone surrogate unit. That is why cp is checked in every case.
        EXPECT_EQ(DecodeUtf16At(c.text, i, cp), c.ok) << c.at;
        EXPECT_EQ(i, c.next) << c.at;
        EXPECT_EQ(cp, c.cp) << c.at;
    }
    std::u16string wide;
    // 中 appends one unit and 😀 appends a surrogate pair, three units in all.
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
        // Prior gives the start of the character containing pos, or of the one before it when pos
        // is already a start. Next gives the start of the following character. Both clamp pos to
        // the text length, so 99 acts like 5, and neither goes below 0.
        EXPECT_EQ(Utf8PriorCharStart(c.text, c.pos), c.prior) << c.text << " at " << c.pos;
        EXPECT_EQ(Utf8NextCharStart(c.text, c.pos), c.next) << c.text << " at " << c.pos;
    }
    const struct {
        std::string text;
        size_t count;
    } counts[] = {{"", 0}, {"a中😀", 3}, {"\xFF\xFE", 2}, {"中\x80", 1}};
    // Only bytes that are not continuation bytes are counted: the two invalid bytes of "\xFF\xFE"
    // count as two, and the stray continuation byte after 中 counts as none.
    for (const auto& c : counts) EXPECT_EQ(Utf8CharCount(c.text), c.count) << c.text;
    // Continuation bytes run from 0x80 to 0xBF, while 0xC0 already starts a character.
    EXPECT_TRUE(IsUtf8Continuation('\x80'));
    EXPECT_TRUE(IsUtf8Continuation('\xBF'));
    EXPECT_FALSE(IsUtf8Continuation('\xC0'));
    EXPECT_FALSE(IsUtf8Continuation('a'));
}

}  // namespace
