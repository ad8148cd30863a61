// TTranslator: the binding of the suite's translator library "Tglanguage.dll", which converts
// texts between GB (Simplified) and Big5 (Traditional) characters. Its calls are in
// docs/translator.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/DynLibs.h"
#include "platform/rtl/SysUtils.h"

// The library cannot be loaded, lacks a conversion entry point, or fails a call.
class ETranslatorError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "ETranslatorError"; }
};

class TTranslator {
public:
    // A text call: writes the result into out when it fits and answers the length it needs;
    // negative answers are the library's errors.
    using TextFn = int64_t (*)(const char* text, int64_t length, char* out, int64_t capacity);
    using SaveOrderFn = int64_t (*)(const char* simplified, int64_t simplifiedLength, const char* traditional,
                                    int64_t traditionalLength);

    static constexpr const char* LibraryName = "Tglanguage.dll";

    // Loads the library and looks up its entry points. Raises ETranslatorError
    // "Load Library <name> Error!" when it cannot be loaded and "Get Library Procedure Address
    // Error!" when "GBtoBIG5" or "BIG5toGB" is missing (the library is released again).
    explicit TTranslator(std::string_view libraryName = LibraryName);
    ~TTranslator();
    TTranslator(const TTranslator&) = delete;
    TTranslator& operator=(const TTranslator&) = delete;

    // The conversions; a failing call raises ETranslatorError.
    std::string GBtoBIG5(std::string_view text) const;
    std::string BIG5toGB(std::string_view text) const;
    // Many texts, each converted as the call above converts it alone, in as few calls of the
    // library as it allows: texts joined with NULs convert as each alone (docs/translator.md),
    // so every text without a NUL goes into one call. The results in the order of the texts.
    std::vector<std::string> GBtoBIG5(const std::vector<std::string_view>& texts) const;
    std::vector<std::string> BIG5toGB(const std::vector<std::string_view>& texts) const;

    // The library's glossary, through its optional entry points: a whole term's partner
    // (nothing when the glossary does not hold it or the library has no glossary), and putting a
    // pair into the glossary file (false when the library has no such call or cannot save).
    bool HasGlossary() const noexcept { return FGetBIG5Data && FGetGBData && FSaveOrder; }
    std::optional<std::string> GetBIG5Data(std::string_view term) const;
    std::optional<std::string> GetGBData(std::string_view term) const;
    bool SaveOrder(std::string_view gb, std::string_view big5) const;

private:
    void LoadLib(std::string_view libraryName);
    void FreeLib() noexcept;

    os::LibHandle FHandle = nullptr;
    TextFn FGBtoBIG5 = nullptr;
    TextFn FBIG5toGB = nullptr;
    TextFn FGetBIG5Data = nullptr;
    TextFn FGetGBData = nullptr;
    SaveOrderFn FSaveOrder = nullptr;
};
