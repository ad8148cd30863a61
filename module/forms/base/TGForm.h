// The base of every form of the module: one look and one language handling for all of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

#include "module/language/LangKeys.h"

class TCodeConverter;
class TTgLangController;

class TTGForm : public ui::TForm {
public:
    explicit TTGForm(rtl::TComponent* owner);
    static const rtl::ClassInfo& StaticClassInfo();
    const rtl::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    // Translates target from the language files of its classes (root-most first).
    virtual void ApplyLanguage(rtl::TComponent* target, bool wholeChain);
    virtual void ApplyLanguageBelowBase(rtl::TComponent* target, bool wholeChain);

    // Converts every text of the form for display, once.
    void ConvertForDisplay();
    bool Converted() const noexcept { return converted_; }
    int ShowMessageBox(const std::string& text, ui::TMsgDlgType type, const ui::TMsgDlgButtons& buttons);
    // The code pages of the client configuration: the system's ("936", "950" or "437") and the
    // interface's ("437" is the English interface).
    const std::string& SystemCodePage() const noexcept { return systemCodePage_; }
    const std::string& InterfaceCodePage() const noexcept { return interfaceCodePage_; }
    std::string LangText(const std::string& section, const std::string& ident, bool convert, const std::string& def);
    // A text the module reads by key: every key is listed in module/language/LangKeys.h, where
    // the language check finds it.
    std::string LangText(const TLangKey& key, bool convert) {
        return LangText(key.Section, key.Ident, convert, key.Default);
    }

    virtual void FormCreate(rtl::TObject* sender);
    virtual void FormShow(rtl::TObject* sender);

    // ---- Components of the design -----------------------------------------------------------
    TCodeConverter* TgConverter;
    TTgLangController* LangController;

protected:
    // A show (its translation, conversion and language texts) reads the configuration once.
    void DoShow() override;
    // The class names whose language files translate target, root-most first.
    std::vector<std::string> LanguageChain(rtl::TComponent* target, bool wholeChain, bool belowBase) const;

private:
    bool converted_ = false;
    bool translateOnShow_ = true;
    std::string systemCodePage_;
    std::string interfaceCodePage_;
};

// Gives a button whose glyph holds one picture a disabled picture beside it: the glyph becomes
// twice as wide, the original on the left, its embossed grey form on the right, and the button
// shows two pictures. A glyph that already holds more pictures, or none, is left alone.
void AddDisabledImage(ui::TBitmap* glyph, int numGlyphs, const std::function<void(int)>& setNumGlyphs);
// The embossed grey picture of a glyph, of the glyph's size.
void MakeDisabledImage(const ui::TBitmap& glyph, ui::TBitmap& disabled);
