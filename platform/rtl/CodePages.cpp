/*
 * Converts text between UTF-8, UTF-16, code points and ICU-backed code pages, and compares text
 * with an ICU collator. The UTF helpers reject overlong forms, surrogates and values past
 * U+10FFFF; lenient variants put U+FFFD in place of each bad byte or unit, and strict ones raise
 * EConvertError. Each thread keeps its ICU converters in a map, one slot per code page, fronted by
 * a cache of the last slot used, and each slot records which ASCII bytes map to themselves so that
 * pure-ASCII text can skip ICU. GetACP derives the active code page from the environment, and
 * CompareLocaleText picks its collation locale from that page.
 */
#include "platform/rtl/CodePages.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <type_traits>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace rtl {

namespace {

// The Unicode replacement character, written by the lenient paths in place of each bad byte or
// unit.
constexpr char16_t kReplacement = 0xFFFD;

// Inlined where whole texts are read.
inline bool ReadUtf8(std::string_view s, size_t& i, char32_t& cp) {
    // The caller must ensure i < s.size(). On failure i is left where it was. For C3 A9, len is 2
    // and cp starts at 0x03, then becomes (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so it
    // is accepted and i moves on by 2. The overlong C0 80 yields 0 < 0x80 and is rejected.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    int len;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        // Continuation bytes 0x80 to 0xBF and the bytes 0xF8 to 0xFF cannot start a sequence.
        return false;
    }
    // A sequence cut short by the end of the text is rejected before any byte past the end is
    // read.
    if (i + len > s.size()) return false;
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
    return true;
}
}  // namespace

bool DecodeUtf8At(std::string_view s, size_t& i, char32_t& cp) { return ReadUtf8(s, i, cp); }

bool DecodeUtf16At(std::u16string_view s, size_t& i, char32_t& cp) {
    // Always consumes at least one unit. For D83D DE00 the result is 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600, and i moves on by 2. A lone surrogate returns false with cp holding that
    // unit.
    cp = s[i++];
    if (cp < 0xD800 || cp > 0xDFFF) return true;
    if (cp <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i++] - 0xDC00);
        return true;
    }
    return false;
}

// Encodes whatever value it is given without checking it; the callers pass decoded or replacement
// values.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // 0x1F600 becomes 0xF600; its top ten bits, 0x3D, give D83D and its low ten bits, 0x200,
        // give DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

std::u32string Utf8ToCodePoints(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp;
        // Each bad byte becomes one U+FFFD, and decoding resumes at the very next byte.
        if (!DecodeUtf8At(s, i, cp)) {
            cp = kReplacement;
            ++i;
        }
        out.push_back(cp);
    }
    return out;
}

std::string CodePointsToUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s) AppendUtf8(out, cp);
    return out;
}

size_t Utf8PriorCharStart(std::string_view s, size_t pos) {
    // Positions past the end are clamped to the end. For "aé" (61 C3 A9) and pos 3, p steps from 2
    // over the continuation byte to 1, which is returned. At 0 the walk stops even if byte 0 is a
    // continuation byte.
    size_t p = std::min(pos, s.size());
    if (p == 0) return 0;
    --p;
    while (p > 0 && IsUtf8Continuation(s[p])) --p;
    return p;
}

size_t Utf8NextCharStart(std::string_view s, size_t pos) {
    if (pos >= s.size()) return s.size();
    ++pos;
    while (pos < s.size() && IsUtf8Continuation(s[pos])) ++pos;
    return pos;
}

size_t Utf8CharCount(std::string_view s) {
    size_t n = 0;
    // Counts the bytes that are not continuation bytes, so a stray lead byte counts as one
    // character.
    for (char c : s) n += IsUtf8Continuation(c) ? 0 : 1;
    return n;
}

namespace {

[[noreturn]] void RaiseInvalidUtf8(std::string_view s, size_t i) {
    // The reported position is 1-based.
    throw EConvertError(Format("Invalid UTF-8 byte $%.2x at position %d", {int(static_cast<unsigned char>(s[i])), int(i + 1)}));
}

template <bool Strict>
std::u16string Utf8ToWideImpl(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {  // ASCII fast path
            out.push_back(b);
            ++i;
            continue;
        }
        char32_t cp;
        // In strict mode the first bad byte raises; in lenient mode each bad byte becomes U+FFFD
        // and reading goes on from the next byte.
        if (ReadUtf8(s, i, cp)) {
            AppendUtf16(out, cp);
        } else if constexpr (Strict) {
            RaiseInvalidUtf8(s, i);
        } else {
            out.push_back(kReplacement);
            ++i;
        }
    }
    return out;
}

// The caller must already have room for up to four bytes at p.
inline char* WriteUtf8(char* p, char32_t cp) {
    if (cp < 0x80) {
        *p++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *p++ = static_cast<char>(0xC0 | (cp >> 6));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (cp >> 12));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (cp >> 18));
        *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return p;
}

// Appends to out.
template <bool Strict>
void WideToUtf8Impl(std::u16string_view s, std::string& out) {
    const size_t start = out.size();
    // A surrogate pair is two units and four bytes, so three bytes per unit covers pairs as well.
    out.resize(start + s.size() * 3);  // a UTF-16 unit never takes more than 3 bytes
    char* p = out.data() + start;
    size_t i = 0;
    while (i < s.size()) {
        const char16_t u = s[i];
        if (u < 0xD800 || u > 0xDFFF) {  // one unit, one character
            p = WriteUtf8(p, u);
            ++i;
            continue;
        }
        char32_t c;
        if (!DecodeUtf16At(s, i, c)) {
            if constexpr (Strict) {
                // DecodeUtf16At has already stepped past the bad unit, so i here is that unit's
                // 1-based position.
                throw EConvertError(Format("Unpaired surrogate $%.4x at position %d", {int(c), int(i)}));
            } else {
                c = kReplacement;
            }
        }
        p = WriteUtf8(p, c);
    }
    // Trims the unused part of the space grown above.
    out.resize(static_cast<size_t>(p - out.data()));
}

template <bool Strict>
std::string WideToUtf8Impl(std::u16string_view s) {
    std::string out;
    out.reserve(s.size() * 3 / 2 + 1);
    WideToUtf8Impl<Strict>(s, out);
    return out;
}

struct ConverterDeleter {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterDeleter>;

// A code page's converter on one thread, and what is known of it.
struct CodePageSlot {
    ConverterPtr conv;  // none: the code page is not supported
    ConverterPtr utf8;  // reads UTF-8 for conv, opened when first needed
    int callbacks = -1;  // the callbacks set last: 1 stop, 0 substitute
    // ASCII characters the code page writes as the same single byte and reads back, when its
    // tables are stateless: a text of these alone converts to itself without ICU.
    std::array<bool, 128> keepsAscii{};
};

UConverter* Prepared(CodePageSlot& slot, bool strict) {
    UConverter* conv = slot.conv.get();
    // Callbacks are reset only when the mode differs from the last one set on this converter. STOP
    // makes ICU report unmappable or illegal input as a failure; SUBSTITUTE writes the
    // substitution characters instead.
    if (slot.callbacks != int(strict)) {
        UErrorCode status = U_ZERO_ERROR;
        if (strict) {
            ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
            ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        } else {
            ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
            ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
        }
        slot.callbacks = int(strict);
    }
    return conv;
}

void FindKeptAscii(CodePageSlot& slot) {
    const UConverterType type = ucnv_getType(slot.conv.get());
    // Other converter types, such as the UTF ones, are skipped, so keepsAscii stays all false and
    // every text goes through ICU.
    if (type != UCNV_SBCS && type != UCNV_DBCS && type != UCNV_MBCS) return;
    UConverter* conv = Prepared(slot, true);  // only real mappings count, no substitutes
    for (char16_t c = 0; c < 0x80; ++c) {
        const char byte = static_cast<char>(c);
        char bytes[8];
        UChar chars[4];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t nb = ucnv_fromUChars(conv, bytes, sizeof bytes, reinterpret_cast<const UChar*>(&c), 1, &status);
        const int32_t nc = ucnv_toUChars(conv, chars, 4, &byte, 1, &status);
        // A character counts only if it both encodes to the one byte equal to itself and that byte
        // decodes back to it.
        slot.keepsAscii[c] = U_SUCCESS(status) && nb == 1 && bytes[0] == byte && nc == 1 && chars[0] == c;
    }
}

// Opening a converter costs far more than using one: keep one per code page and thread.
CodePageSlot& OpenSlot(int codePage) {
    // Converters are kept per thread, since an ICU converter must not be used from two threads at
    // once. Map nodes never move, so slot pointers stay valid, and an unsupported page keeps an
    // empty slot, so opening is tried only once.
    thread_local std::map<int, CodePageSlot> slots;
    auto [it, opened] = slots.try_emplace(codePage);
    CodePageSlot& slot = it->second;
    if (opened) {
        if (const std::string name = CodePageConverterName(codePage); !name.empty()) {
            UErrorCode status = U_ZERO_ERROR;
            ConverterPtr conv(ucnv_open(name.c_str(), &status));
            if (U_SUCCESS(status) && conv) {
                // Unmappable characters become "?", as the platform's conversions do.
                status = U_ZERO_ERROR;
                // The substitution applies only to the lenient mode; in strict mode the STOP
                // callback raises instead.
                ucnv_setSubstChars(conv.get(), "?", 1, &status);
                slot.conv = std::move(conv);
                FindKeptAscii(slot);
            }
        }
    }
    return slot;
}

// Texts come in runs of one code page: the last one is answered first.
struct LastSlot {
    int codePage = 0;
    CodePageSlot* slot = nullptr;
};
thread_local LastSlot lastSlot;

CodePageSlot& Slot(int codePage) {
    // A thread working through many texts of one code page reaches its slot without searching the
    // map.
    if (!lastSlot.slot || lastSlot.codePage != codePage) lastSlot = {codePage, &OpenSlot(codePage)};
    return *lastSlot.slot;
}

[[noreturn]] void RaiseUnsupported(int codePage) {
    throw EConvertError(Format("Code page %d is not supported", {codePage}));
}

CodePageSlot& SupportedSlot(int codePage) {
    CodePageSlot& slot = Slot(codePage);
    if (!slot.conv) RaiseUnsupported(codePage);
    return slot;
}

template <typename Char>
bool KeptAsIs(const CodePageSlot& slot, std::basic_string_view<Char> text) {
    for (const Char ch : text) {
        // Cast to unsigned so that bytes of 0x80 and up, held in a signed char, count as non-ASCII
        // rather than as negative indexes.
        const auto c = static_cast<std::make_unsigned_t<Char>>(ch);
        if (c >= 0x80 || !slot.keepsAscii[c]) return false;
    }
    return true;
}

// ICU writes into a buffer the thread reuses and the result is made at its exact size (short
// results then need no memory of their own); long texts are converted straight into the result.
template <typename String, typename Convert>
String Converted(size_t capacity, Convert convert) {
    // Results needing more than 64 KiB are written straight into a string of their own.
    constexpr size_t kReusedLimit = 64 * 1024;
    if (capacity > kReusedLimit) {
        String out(capacity, 0);
        out.resize(convert(out.data(), capacity));
        return out;
    }
    thread_local String reused;
    // The reused buffer only ever grows; the result copies just the count the conversion reports.
    if (reused.size() < capacity) reused.resize(capacity);
    return String(reused.data(), convert(reused.data(), capacity));
}

[[noreturn]] void RaiseUnwritable(int codePage, UErrorCode status) {
    throw EConvertError(Format("Text cannot be written in code page %d (%s)", {codePage, u_errorName(status)}));
}

std::string Encode(std::u16string_view text, int codePage, bool strict) {
    // UTF-8 is handled without ICU, and a strict conversion raises on unpaired surrogates.
    if (codePage == CP_UTF8) return strict ? WideToUtf8(text) : WideToUtf8Lenient(text);
    if (text.empty()) return {};
    CodePageSlot& slot = SupportedSlot(codePage);
    // Each unit is a kept ASCII character, so each is written as its own byte.
    if (KeptAsIs(slot, text)) return std::string(text.begin(), text.end());
    UConverter* conv = Prepared(slot, strict);
    // The capacity follows ICU's bound for the converter's longest character, so a failure here
    // reflects the text rather than the room.
    const auto capacity = static_cast<size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(conv)));
    return Converted<std::string>(capacity, [&](char* out, size_t size) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = ucnv_fromUChars(conv, out, static_cast<int32_t>(size), reinterpret_cast<const UChar*>(text.data()),
                                          static_cast<int32_t>(text.size()), &status);
        if (U_FAILURE(status)) RaiseUnwritable(codePage, status);
        return static_cast<size_t>(n);
    });
}

std::u16string Decode(std::string_view bytes, int codePage, bool strict) {
    if (codePage == CP_UTF8) return strict ? Utf8ToWide(bytes) : Utf8ToWideLenient(bytes);
    if (bytes.empty()) return {};
    CodePageSlot& slot = SupportedSlot(codePage);
    if (KeptAsIs(slot, bytes)) return std::u16string(bytes.begin(), bytes.end());
    UConverter* conv = Prepared(slot, strict);
    // The room is twice the byte count plus one. In strict mode an illegal byte sequence makes ICU
    // fail and raises; in lenient mode it is substituted.
    return Converted<std::u16string>(bytes.size() * 2 + 1, [&](char16_t* out, size_t size) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out), static_cast<int32_t>(size), bytes.data(),
                                        static_cast<int32_t>(bytes.size()), &status);
        if (U_FAILURE(status)) {
            throw EConvertError(Format("Bytes cannot be read in code page %d (%s)", {codePage, u_errorName(status)}));
        }
        return static_cast<size_t>(n);
    });
}

void ValidateUtf8(std::string_view s) {
    size_t i = 0;
    char32_t cp;
    while (i < s.size()) {
        // ASCII is passed over without decoding; the first malformed sequence raises with its
        // 1-based position.
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
        } else if (!ReadUtf8(s, i, cp)) {
            RaiseInvalidUtf8(s, i);
        }
    }
}

}  // namespace

std::u16string Utf8ToWide(std::string_view s) { return Utf8ToWideImpl<true>(s); }
std::string WideToUtf8(std::u16string_view s) { return WideToUtf8Impl<true>(s); }
void WideToUtf8(std::u16string_view s, std::string& out) {
    out.clear();
    WideToUtf8Impl<true>(s, out);
}
std::u16string Utf8ToWideLenient(std::string_view s) { return Utf8ToWideImpl<false>(s); }
std::string WideToUtf8Lenient(std::u16string_view s) { return WideToUtf8Impl<false>(s); }

size_t Utf8SequenceLength(std::string_view s, size_t i) {
    // The answer is 0 for an index past the end or a malformed sequence; "é" at 0 gives 2.
    if (i >= s.size()) return 0;
    size_t k = i;
    char32_t cp;
    return DecodeUtf8At(s, k, cp) ? k - i : 0;
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    char32_t cp;
    // An empty text is valid.
    while (i < s.size()) {
        if (!DecodeUtf8At(s, i, cp)) return false;
    }
    return true;
}

std::string CodePageConverterName(int codePage) {
    // ICU's canonical names for Microsoft's tables; "cp950" would open IBM's table instead.
    switch (codePage) {
        case 936: return "windows-936-2000";
        case 950: return "windows-950-2000";
        case 437: return "ibm-437_P100-1995";
        case 1252: return "ibm-5348_P100-1997";
        case 54936: return "gb18030";
        case 65001: return "UTF-8";
        case 1200: return "UTF-16LE";
        case 1201: return "UTF-16BE";
        default: break;
    }
    // For other pages, the "windows-" alias is tried first and then the "ibm-" one; the answer is
    // the canonical name ICU gives, or empty when neither alias is known.
    for (const char* prefix : {"windows-", "ibm-"}) {
        const std::string name = prefix + std::to_string(codePage);
        UErrorCode status = U_ZERO_ERROR;
        if (const char* canonical = ucnv_getCanonicalName(name.c_str(), "", &status); canonical && U_SUCCESS(status)) {
            return canonical;
        }
    }
    return {};
}

// Answering opens the page's converter and caches it for this thread.
bool IsCodePageSupported(int codePage) { return codePage == CP_UTF8 || Slot(codePage).conv != nullptr; }

std::string EncodeCodePage(std::u16string_view text, int codePage) { return Encode(text, codePage, false); }
std::u16string DecodeCodePage(std::string_view bytes, int codePage) { return Decode(bytes, codePage, false); }
std::string EncodeCodePageStrict(std::u16string_view text, int codePage) { return Encode(text, codePage, true); }
std::u16string DecodeCodePageStrict(std::string_view bytes, int codePage) { return Decode(bytes, codePage, true); }

std::string Utf8ToCodePage(std::string_view utf8, int codePage) {
    if (codePage == CP_UTF8 || utf8.empty()) {
        // Even when no conversion is needed, malformed UTF-8 raises.
        ValidateUtf8(utf8);
        return std::string(utf8);
    }
    CodePageSlot& slot = Slot(codePage);
    if (!slot.conv) {
        // Malformed input is reported before an unsupported code page.
        ValidateUtf8(utf8);
        RaiseUnsupported(codePage);
    }
    // For a kept ASCII text the UTF-8 bytes already are the code page bytes.
    if (KeptAsIs(slot, utf8)) return std::string(utf8);
    // Characters the code page cannot write become "?"; only malformed UTF-8 fails.
    UConverter* conv = Prepared(slot, false);
    if (!slot.utf8) {
        // ICU reads the UTF-8 and stops at what is not well-formed, as ValidateUtf8 does.
        UErrorCode status = U_ZERO_ERROR;
        slot.utf8.reset(ucnv_open("UTF-8", &status));
        if (U_FAILURE(status) || !slot.utf8) throw EConvertError("UTF-8 cannot be read");
        ucnv_setToUCallBack(slot.utf8.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
    UConverter* fromUtf8 = slot.utf8.get();
    // UTF-8 has at least as many bytes as UTF-16 has units.
    const auto capacity = static_cast<size_t>(UCNV_GET_MAX_BYTES_FOR_STRING(utf8.size(), ucnv_getMaxCharSize(conv)));
    return Converted<std::string>(capacity, [&](char* out, size_t size) {
        UChar pivot[256];
        UChar* pivotSource = pivot;
        UChar* pivotTarget = pivot;
        char* target = out;
        const char* source = utf8.data();
        UErrorCode status = U_ZERO_ERROR;
        // ucnv_convertEx reads UTF-8 into a 256-unit UTF-16 pivot and writes the code page from
        // it. Both trailing flags are true: the converters are reset first and the whole input is
        // flushed in one call.
        ucnv_convertEx(conv, fromUtf8, &target, out + size, &source, utf8.data() + utf8.size(), pivot, &pivotSource,
                       &pivotTarget, pivot + std::size(pivot), true, true, &status);
        if (U_FAILURE(status)) {
            // Sorts out the cause: malformed input raises as invalid UTF-8, and any other failure
            // raises as unwritable text.
            ValidateUtf8(utf8);  // raises for malformed UTF-8
            RaiseUnwritable(codePage, status);
        }
        return static_cast<size_t>(target - out);
    });
}

int CompareLocaleText(std::string_view a, std::string_view b, bool ignoreCase) {
    // One collator per code page and strength and thread; building one takes a while.
    thread_local std::map<std::pair<int, bool>, std::unique_ptr<icu::Collator>> collators;
    const int acp = GetACP();
    // The collator is keyed by code page and case mode, so a change in GetACP's answer builds a
    // new one.
    auto& slot = collators[{acp, ignoreCase}];
    if (!slot) {
        // Page 936 uses zh_CN, 950 uses zh_TW, and every other page uses en_US.
        const char* locale = acp == 936 ? "zh_CN" : acp == 950 ? "zh_TW" : "en_US";
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(icu::Collator::createInstance(icu::Locale(locale), status));
        if (U_FAILURE(status) || !slot) {
            // The failed slot is emptied, so the next call tries to build a collator again;
            // meanwhile CompareText or plain byte order decides.
            slot.reset();
            const int c = ignoreCase ? CompareText(a, b) : a.compare(b);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        // SECONDARY strength ignores case but still tells accents apart; TERTIARY also tells case
        // apart.
        slot->setStrength(ignoreCase ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = slot->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                 icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    // If ICU cannot compare the two texts, byte order decides.
    if (U_FAILURE(status)) return a < b ? -1 : (a == b ? 0 : 1);
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}


namespace {
std::string EnvText(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
}  // namespace

int GetACP() {
    int cp;
    // A positive integer in KPA_ACP overrides the locale; anything else there is ignored.
    if (const std::string forced = EnvText("KPA_ACP"); !forced.empty() && TryStrToInt(forced, cp) && cp > 0) {
        return cp;
    }
    std::string locale;
    // The first non-empty variable wins, so LC_ALL overrides LC_CTYPE, which overrides LANG; all
    // are read afresh on every call.
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        locale = EnvText(var);
        if (!locale.empty()) break;
    }
    const std::string l = LowerCase(locale);
    if (l.starts_with("zh_cn") || l.starts_with("zh_sg")) return 936;
    // Matching is on the lowercased prefix, so "zh_TW.UTF-8" gives 950. Any other locale, or none,
    // gives 1252.
    if (l.starts_with("zh_tw") || l.starts_with("zh_hk") || l.starts_with("zh_mo")) return 950;
    return 1252;
}

}  // namespace rtl
