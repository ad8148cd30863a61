#include "module/language/TranslatorU.h"

#include <utility>

#include "platform/rtl/Variants.h"

namespace {

// The library's answers (docs/translator.md).
constexpr int64_t kInvalidArgument = -1;
constexpr int64_t kNoConverter = -2;
constexpr int64_t kNotFound = -3;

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
    int64_t capacity = length + length / 2 + 16;
    std::string out;
    // The length only changes between two calls when the glossary file changed in between.
    for (int attempt = 0; attempt < 4; ++attempt) {
        out.resize(static_cast<std::size_t>(capacity));
        const int64_t needed = fn(text.data(), length, out.data(), capacity);
        if (needed < 0) return needed;
        if (needed <= capacity) {
            out.resize(static_cast<std::size_t>(needed));
            result = std::move(out);
            return 0;
        }
        capacity = needed;
    }
    throw ETranslatorError("Translator library: the length of the result keeps changing");
}

std::string Convert(TTranslator::TextFn fn, std::string_view text) {
    std::string result;
    if (const int64_t error = CallText(fn, text, result); error != 0) throw ETranslatorError(ErrorText(error));
    return result;
}

std::optional<std::string> Lookup(TTranslator::TextFn fn, std::string_view term) {
    if (!fn) return std::nullopt;
    std::string result;
    const int64_t error = CallText(fn, term, result);
    if (error == kNotFound) return std::nullopt;
    if (error != 0) throw ETranslatorError(ErrorText(error));
    return result;
}

}  // namespace

TTranslator::TTranslator(std::string_view libraryName) {
    try {
        LoadLib(libraryName);
    } catch (...) {
        FreeLib();
        throw;
    }
}

TTranslator::~TTranslator() { FreeLib(); }

void TTranslator::LoadLib(std::string_view libraryName) {
    if (FHandle) return;
    FHandle = os::LoadLibrary(libraryName);
    if (!FHandle) throw ETranslatorError(rtl::Format("Load Library %s Error!", {std::string(libraryName)}));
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
    FGBtoBIG5 = FBIG5toGB = FGetBIG5Data = FGetGBData = nullptr;
    FSaveOrder = nullptr;
}

std::string TTranslator::GBtoBIG5(std::string_view text) const { return Convert(FGBtoBIG5, text); }

std::string TTranslator::BIG5toGB(std::string_view text) const { return Convert(FBIG5toGB, text); }

std::optional<std::string> TTranslator::GetBIG5Data(std::string_view term) const { return Lookup(FGetBIG5Data, term); }

std::optional<std::string> TTranslator::GetGBData(std::string_view term) const { return Lookup(FGetGBData, term); }

bool TTranslator::SaveOrder(std::string_view gb, std::string_view big5) const {
    if (!FSaveOrder) return false;
    return FSaveOrder(gb.data(), static_cast<int64_t>(gb.size()), big5.data(), static_cast<int64_t>(big5.size())) == 0;
}
