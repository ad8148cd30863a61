// The code converter: which texts are converted between the Simplified (GB) and Traditional
// (Big5) scripts, in which direction and when — a whole form once, every value crossing between
// the interface and the database, message texts and the system's message dialog. The
// conversion itself is the translator library's (TTranslator).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "module/language/LanguageController.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/Dialogs.h"

namespace ui {
class TCustomForm;
class TFont;
}  // namespace ui
class TTranslator;

// Directions of a conversion; any other value converts nothing.
inline constexpr int kBig5ToGB = 1;
inline constexpr int kGBToBig5 = 2;

class TCodeConverter : public rtl::TComponent {
public:
    // Reads the client configuration and, when a conversion is needed, loads the translator
    // library; a library that cannot be loaded fails the construction with its error.
    explicit TCodeConverter(rtl::TComponent* owner);
    ~TCodeConverter() override;
    static const rtl::ClassInfo& StaticClassInfo();
    const rtl::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    // Values are texts or arrays of values (nested one-dimensional arrays, two-dimensional
    // arrays). A converted element comes back as a byte string: a number thus becomes its text.
    rtl::Variant ConvertText(int direction, const rtl::Variant& value) const;
    rtl::Variant ToUI(const rtl::Variant& value) const;
    rtl::Variant FromUI(const rtl::Variant& value) const noexcept;  // never fails
    rtl::Variant DBToUI(const rtl::Variant& value) const;
    rtl::Variant UIToDB(const rtl::Variant& value) const noexcept;  // never fails
    std::string ToGB(const std::string& text) const;
    std::string ToBig5(const std::string& text) const;
    // One text in a direction; without a translator, or for another direction, the text itself.
    std::string ConvertString(int direction, const std::string& text) const;
    // Each text as ConvertString converts it, in place, in one call of the translator.
    void ConvertEach(int direction, std::vector<std::string>& texts) const;

    // Converts the texts and fonts of the form and of the components it owns, in place.
    void ConvertForm(ui::TCustomForm* form) const;
    // The system's message dialog, owned by the converter's form; an empty text shows nothing.
    int ShowMessageDialog(const std::string& text, ui::TMsgDlgType type, const ui::TMsgDlgButtons& buttons) const;
    // Type 0, 1 or 4: SimSun in GB2312; 2 or 3: SimSun in Big5; any other leaves the font.
    static void ApplyChineseFont(int type, ui::TFont* font);

    const std::string& SysCodePage() const noexcept { return sysCodePage_; }
    const std::string& UICodePage() const noexcept { return uiCodePage_; }
    const std::string& DBCodePage() const noexcept { return dbCodePage_; }
    uint8_t CaptionConvertType() const noexcept { return captionConvertType_; }
    uint8_t DataConvertType() const noexcept { return dataConvertType_; }
    bool HasTranslator() const noexcept { return translator_ != nullptr; }

    TDesignType DesignType() const noexcept { return designType_; }
    void SetDesignType(TDesignType v) noexcept { designType_ = v; }

private:
    std::string sysCodePage_ = "936";
    std::string uiCodePage_ = "936";
    std::string dbCodePage_ = "936";
    uint8_t captionConvertType_ = 0;
    uint8_t dataConvertType_ = 0;
    TDesignType designType_ = TDesignType::dtClient;
    std::unique_ptr<TTranslator> translator_;
};
