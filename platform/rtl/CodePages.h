// Text encodings. Inside the program texts are UTF-8 (std::string) and wide texts UTF-16
// (std::u16string); real code pages (GBK 936, Big5 950, 437 ...) exist only at the edges.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

inline constexpr int CP_UTF8 = 65001;
inline constexpr int CP_GBK = 936;
inline constexpr int CP_BIG5 = 950;
inline constexpr int CP_OEM_US = 437;

// UTF-8 <-> UTF-16. The strict forms raise EConvertError on malformed input; the lenient forms
// put U+FFFD (or its UTF-8 bytes) in place of what cannot be read.
std::u16string Utf8ToWide(std::string_view s);
std::string WideToUtf8(std::u16string_view s);
std::u16string Utf8ToWideLenient(std::string_view s);
std::string WideToUtf8Lenient(std::u16string_view s);
// WideToUtf8 into out, reusing its storage.
void WideToUtf8(std::u16string_view s, std::string& out);
bool IsValidUtf8(std::string_view s);
// The length of the well-formed UTF-8 sequence at s[i], or 0 when the bytes there are none.
size_t Utf8SequenceLength(std::string_view s, size_t i);
void AppendUtf8(std::string& out, char32_t cp);
void AppendUtf16(std::u16string& out, char32_t cp);

// One code point at s[i]: true with i moved past it, or false with i unchanged when the bytes
// there are no well-formed sequence (overlong, a surrogate, past U+10FFFF or cut short).
bool DecodeUtf8At(std::string_view s, size_t& i, char32_t& cp);
// One code point at s[i], i moved past it; a lone surrogate is answered as it is, with false.
bool DecodeUtf16At(std::u16string_view s, size_t& i, char32_t& cp);

// Texts as code points and back. A byte that starts no well-formed sequence reads as U+FFFD and
// the reading goes on with the next byte, as in Utf8ToWideLenient.
std::u32string Utf8ToCodePoints(std::string_view s);
std::string CodePointsToUtf8(std::u32string_view s);

// Characters by their bytes, for caret and length work on texts that may not be well-formed: a
// character starts at every byte that is not a continuation byte (10xxxxxx).
inline bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
// The start of the character that ends at byte pos (pos clamped to the text); 0 at the start.
size_t Utf8PriorCharStart(std::string_view s, size_t pos);
// The start of the character after the one at byte pos; the text's size at its end.
size_t Utf8NextCharStart(std::string_view s, size_t pos);
size_t Utf8CharCount(std::string_view s);

// The ICU converter name of a code page number, or empty when the code page is unknown.
std::string CodePageConverterName(int codePage);
bool IsCodePageSupported(int codePage);

// Wide text to the bytes of a code page and back. Characters the code page cannot hold become
// "?" (encoding) or U+FFFD (decoding), as the platform's conversions do. An unknown code page
// raises EConvertError.
std::string EncodeCodePage(std::u16string_view text, int codePage);
std::u16string DecodeCodePage(std::string_view bytes, int codePage);

// UTF-8 text to the bytes of a code page in one pass: the same as EncodeCodePage(Utf8ToWide(utf8)),
// raising as Utf8ToWide on malformed UTF-8.
std::string Utf8ToCodePage(std::string_view utf8, int codePage);

// Strict forms: raise EConvertError naming the first character or byte that does not convert.
std::string EncodeCodePageStrict(std::u16string_view text, int codePage);
std::u16string DecodeCodePageStrict(std::string_view bytes, int codePage);

// The system ANSI code page: the environment variable KPA_ACP when set to a number, else from the
// locale (LC_ALL, LC_CTYPE, LANG): zh_CN and zh_SG give 936, zh_TW and zh_HK give 950, any other 1252.
int GetACP();

// Texts compared as the user's locale sorts them (pinyin for the Simplified Chinese code page,
// strokes for the Traditional one): the order of sorted lists.
int CompareLocaleText(std::string_view a, std::string_view b, bool ignoreCase = true);

}  // namespace rtl
