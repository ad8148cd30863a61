/*
 * Binds the entry points of the translator library and wraps each text call so that callers get a
 * string or an ETranslatorError. The library is loaded in the constructor and released in the
 * destructor. Every text call goes through CallText, which grows its buffer to the length the
 * library answers. Convert turns an error answer into an exception, ConvertEach joins many texts
 * with NULs into one call and splits the answer, and Lookup treats kNotFound as "no term". The two
 * conversions are required when loading, while the glossary calls and SaveOrder tolerate missing
 * entry points.
 */
#include "module/language/TranslatorU.h"

#include <utility>

#include "platform/rtl/Variants.h"

namespace {

// The library's answers (docs/translator.md).
constexpr int64_t kInvalidArgument = -1;
constexpr int64_t kNoConverter = -2;
constexpr int64_t kNotFound = -3;

// Codes without a case of their own fall to the numbered message; kNotFound only reaches it
// through Convert.
std::string ErrorText(int64_t code) {
    switch (code) {
        case kInvalidArgument: return "Translator library: invalid argument";
        case kNoConverter: return "Translator library: the character converter could not be loaded";
        default: return "Translator library error " + std::to_string(code);
    }
}

// Asks with a buffer of the size a result usually has; a longer result is asked for again with
// the length the library named. Answers the library's error, or 0 with the result.
int64_t CallText(TTranslator::TextFn fn, std::string_view text, std::string& result) {
    const auto length = static_cast<int64_t>(text.size());
    // The first guess is half again the input plus 16 bytes: a 10-byte text starts with a capacity
    // of 31.
    int64_t capacity = length + length / 2 + 16;
    std::string out;
    // The length only changes between two calls when the glossary file changed in between.
    for (int attempt = 0; attempt < 4; ++attempt) {
        out.resize(static_cast<std::size_t>(capacity));
        const int64_t needed = fn(text.data(), length, out.data(), capacity);
        // An error answer returns before the size check, so a negative value is never used as a
        // buffer length.
        if (needed < 0) return needed;
        // When the answer fits, the buffer is trimmed to it. Otherwise the next call asks with
        // exactly the length named, so an answer of 40 after a capacity of 31 retries with 40.
        if (needed <= capacity) {
            out.resize(static_cast<std::size_t>(needed));
            result = std::move(out);
            return 0;
        }
        capacity = needed;
    }
    // Four calls in a row that each asked for more room end here rather than looping forever.
    throw ETranslatorError("Translator library: the length of the result keeps changing");
}

std::string Convert(TTranslator::TextFn fn, std::string_view text) {
    std::string result;
    if (const int64_t error = CallText(fn, text, result); error != 0) throw ETranslatorError(ErrorText(error));
    return result;
}

std::vector<std::string> ConvertEach(TTranslator::TextFn fn, const std::vector<std::string_view>& texts) {
    std::vector<std::string> results(texts.size());
    std::string joined;
    std::vector<std::size_t> inJoined;  // the texts that go into the joined call, in order
    std::size_t bytes = 0;
    // Each text is counted with one separator byte, so the reserve covers the joined text.
    for (std::string_view t : texts) bytes += t.size() + 1;
    joined.reserve(bytes);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // A text that holds a NUL could not be told apart after joining, so it is converted on its
        // own.
        if (texts[i].find('\0') != std::string_view::npos) {
            results[i] = Convert(fn, texts[i]);
            continue;
        }
        // Separators go only between texts, so k joined texts carry k − 1 NULs.
        if (!inJoined.empty()) joined += '\0';
        joined += texts[i];
        inJoined.push_back(i);
    }
    if (inJoined.empty()) return results;
    // The joined text is empty only when a single empty text was joined; the library is then not
    // called, and the empty result still splits into one empty part.
    const std::string converted = joined.empty() ? std::string() : Convert(fn, joined);
    std::vector<std::string_view> parts;
    parts.reserve(inJoined.size());
    // Each NUL ends one part and the text after the last NUL is the final part. For example,
    // "ab\0cd" gives "ab" and "cd".
    for (std::size_t from = 0;;) {
        const std::size_t nul = converted.find('\0', from);
        parts.push_back(std::string_view(converted).substr(from, nul == std::string::npos ? std::string::npos : nul - from));
        if (nul == std::string::npos) break;
        from = nul + 1;
    }
    if (parts.size() != inJoined.size()) {
        // Not what the library promises; each text alone is still right.
        for (std::size_t i : inJoined) results[i] = Convert(fn, texts[i]);
        return results;
    }
    // The parts are views into converted, so they are copied into strings before it goes out of
    // scope.
    for (std::size_t k = 0; k < inJoined.size(); ++k) results[inJoined[k]] = std::string(parts[k]);
    return results;
}

std::optional<std::string> Lookup(TTranslator::TextFn fn, std::string_view term) {
    // A missing optional entry point answers the same as a term the glossary lacks.
    if (!fn) return std::nullopt;
    std::string result;
    const int64_t error = CallText(fn, term, result);
    if (error == kNotFound) return std::nullopt;
    if (error != 0) throw ETranslatorError(ErrorText(error));
    return result;
}

}  // namespace

TTranslator::TTranslator(std::string_view libraryName) {
    // LoadLib can throw after the library is loaded, when an entry point is missing. The
    // destructor does not run for a constructor that throws, so the handle is released here.
    try {
        LoadLib(libraryName);
    } catch (...) {
        FreeLib();
        throw;
    }
}

TTranslator::~TTranslator() { FreeLib(); }

void TTranslator::LoadLib(std::string_view libraryName) {
    // A second call on a loaded library keeps the handle and entry points it has.
    if (FHandle) return;
    FHandle = os::LoadLibrary(libraryName);
    if (!FHandle) throw ETranslatorError(rtl::Format("Load Library %s Error!", {std::string(libraryName)}));
    // The glossary entry points may stay null; only the two conversions are checked below.
    FGBtoBIG5 = reinterpret_cast<TextFn>(os::GetProcAddress(FHandle, "GBtoBIG5"));
    FBIG5toGB = reinterpret_cast<TextFn>(os::GetProcAddress(FHandle, "BIG5toGB"));
    FGetBIG5Data = reinterpret_cast<TextFn>(os::GetProcAddress(FHandle, "GetBIG5Data"));
    FGetGBData = reinterpret_cast<TextFn>(os::GetProcAddress(FHandle, "GetGBData"));
    FSaveOrder = reinterpret_cast<SaveOrderFn>(os::GetProcAddress(FHandle, "SaveOrder"));
    if (!FGBtoBIG5 || !FBIG5toGB) throw ETranslatorError("Get Library Procedure Address Error!");
}

void TTranslator::FreeLib() noexcept {
    if (FHandle) os::FreeLibrary(FHandle);
    FHandle = nullptr;
    // Nulling the pointers makes HasGlossary false and Lookup answer nothing after release.
    FGBtoBIG5 = FBIG5toGB = FGetBIG5Data = FGetGBData = nullptr;
    FSaveOrder = nullptr;
}

std::string TTranslator::GBtoBIG5(std::string_view text) const { return Convert(FGBtoBIG5, text); }

std::string TTranslator::BIG5toGB(std::string_view text) const { return Convert(FBIG5toGB, text); }

std::vector<std::string> TTranslator::GBtoBIG5(const std::vector<std::string_view>& texts) const {
    return ConvertEach(FGBtoBIG5, texts);
}

std::vector<std::string> TTranslator::BIG5toGB(const std::vector<std::string_view>& texts) const {
    return ConvertEach(FBIG5toGB, texts);
}

std::optional<std::string> TTranslator::GetBIG5Data(std::string_view term) const { return Lookup(FGetBIG5Data, term); }

std::optional<std::string> TTranslator::GetGBData(std::string_view term) const { return Lookup(FGetGBData, term); }

bool TTranslator::SaveOrder(std::string_view gb, std::string_view big5) const {
    if (!FSaveOrder) return false;
    // Only an answer of 0 counts as saved.
    return FSaveOrder(gb.data(), static_cast<int64_t>(gb.size()), big5.data(), static_cast<int64_t>(big5.size())) == 0;
}
