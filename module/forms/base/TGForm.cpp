#include "module/forms/base/TGForm.h"

#include "module/controls/F2Button.h"
#include "module/controls/SelectPnl.h"
#include "module/controls/TgkEdit.h"
#include "module/language/CodeConverter.h"
#include "module/language/LanguageController.h"
#include "module/lib/LibStrs.h"
#include "module/lib/StewardINI.h"
#include "platform/os/Files.h"
#include "platform/ui/Buttons.h"

const rtl::ClassInfo& TTGForm::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TTGForm>("TTGForm", &ui::TForm::StaticClassInfo())
                                           .Method("FormCreate", &TTGForm::FormCreate)
                                           .Method("FormShow", &TTGForm::FormShow)
                                           .Build();
    return info;
}

TTGForm::TTGForm(rtl::TComponent* owner) : ui::TForm(owner) {
    SetBounds(0, 0, 400, 191);
    SetCaption("TGForm");
    SetColor(ui::clBtnFace);
    Font()->SetName("宋体");
    Font()->SetHeight(-13);
    Font()->SetCharset(ui::DEFAULT_CHARSET);
    SetKeyPreview(true);
    SetPosition(ui::TPosition::poScreenCenter);
    SetShowHint(true);
    // The converter reads the client configuration when it is made; a translator library that
    // cannot be loaded fails the form's creation with the library's error.
    TgConverter = new TCodeConverter(this);
    TgConverter->SetName("TgConverter");
    LangController = new TTgLangController(this);
    LangController->SetName("LangController");
    systemCodePage_ = TgConverter->SysCodePage();
    interfaceCodePage_ = TgConverter->UICodePage();
    OnCreate = rtl::TNotifyEvent(this, &TTGForm::FormCreate);
    OnShow = rtl::TNotifyEvent(this, &TTGForm::FormShow);
}

// ---- Disabled pictures ---------------------------------------------------------------------------

void MakeDisabledImage(const ui::TBitmap& glyph, ui::TBitmap& disabled) {
    const int w = glyph.Width(), h = glyph.Height();
    const ui::TColor transparent = glyph.TransparentColor();
    // The marked pixels: dark ones, and any next to the transparent colour (a missing neighbour
    // at the border is the pixel itself).
    std::vector<bool> marked(static_cast<size_t>(w) * static_cast<size_t>(h), false);
    auto at = [&](int x, int y) { return glyph.Pixels(x, y); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const ui::TColor c = at(x, y);
            if (c == transparent) continue;
            const uint32_t rgb = static_cast<uint32_t>(c);
            const int sum = static_cast<int>((rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF));
            const bool edge = at(x, y > 0 ? y - 1 : y) == transparent || at(x, y + 1 < h ? y + 1 : y) == transparent ||
                              at(x > 0 ? x - 1 : x, y) == transparent || at(x + 1 < w ? x + 1 : x, y) == transparent;
            marked[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = sum < 384 || edge;
        }
    }
    // Button face, then the mask in the highlight colour one pixel down and right, then in the
    // shadow colour in place: the embossed look of a disabled button.
    disabled.SetSize(w, h);
    const auto face = static_cast<ui::TColor>(ui::ColorToRGB(ui::clBtnFace));
    const auto highlight = static_cast<ui::TColor>(ui::ColorToRGB(ui::clBtnHighlight));
    const auto shadow = static_cast<ui::TColor>(ui::ColorToRGB(ui::clBtnShadow));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) disabled.SetPixels(x, y, face);
    }
    for (const auto& [dx, colour] : {std::pair{1, highlight}, std::pair{0, shadow}}) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (marked[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]) {
                    disabled.SetPixels(x + dx, y + dx, colour);
                }
            }
        }
    }
}

void AddDisabledImage(ui::TBitmap* glyph, int numGlyphs, const std::function<void(int)>& setNumGlyphs) {
    if (!glyph || glyph->Empty() || numGlyphs != 1) return;
    const int w = glyph->Width(), h = glyph->Height();
    ui::TBitmap original;
    original.Assign(glyph);
    ui::TBitmap disabled;
    MakeDisabledImage(original, disabled);
    const ui::TColor transparent = original.TransparentColor();
    glyph->SetSize(w * 2, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            glyph->SetPixels(x, y, original.Pixels(x, y));
            glyph->SetPixels(w + x, y, disabled.Pixels(x, y));
        }
    }
    // The transparent colour stays the original's (its bottom-left pixel is still the left half's).
    (void)transparent;
    setNumGlyphs(2);
}

namespace {

template <typename B>
void AddDisabledImageTo(B* button) {
    if (button) AddDisabledImage(button->Glyph(), button->NumGlyphs(), [button](int n) { button->SetNumGlyphs(n); });
}

}  // namespace

// ---- Creation and showing ----------------------------------------------------------------------

void TTGForm::FormCreate(rtl::TObject*) {
    converted_ = false;
    translateOnShow_ = true;
    for (rtl::TComponent* c : ComponentList()) {
        if (const rtl::PropInfo* ime = rtl::GetPropInfo(c, "ImeName"); ime && ime->SetStr) ime->SetStr(*c, "");
        // The English interface writes with Tahoma in the GB2312 character set.
        if (interfaceCodePage_ == "437") {
            if (auto* font = dynamic_cast<ui::TFont*>(rtl::IsPublishedProp(c, "Font") ? rtl::GetObjectProp(c, "Font") : nullptr)) {
                font->SetCharset(ui::GB2312_CHARSET);
                font->SetName("Tahoma");
            }
        }
        if (auto* edit = dynamic_cast<TTgBtnDBEdit*>(c)) {
            AddDisabledImageTo(edit->Button());
        } else if (auto* speed = dynamic_cast<ui::TSpeedButton*>(c)) {
            AddDisabledImageTo(speed);
        } else if (auto* bit = dynamic_cast<ui::TBitBtn*>(c)) {
            AddDisabledImageTo(bit);
        } else if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
            AddDisabledImageTo(panel->ListButton);
            AddDisabledImageTo(panel->DeleteButton);
            AddDisabledImageTo(panel->ClearButton);
        } else if (c->InheritsFrom("TTgBtnDBCombo")) {
            // The outside package's data-aware combo box: only its embedded button is touched.
            if (auto* button = dynamic_cast<ui::TSpeedButton*>(rtl::IsPublishedProp(c, "Button") ? rtl::GetObjectProp(c, "Button") : nullptr)) {
                AddDisabledImageTo(button);
            }
        }
    }
}

void TTGForm::DoShow() {
    const TStewardIniScope configuration;
    ui::TForm::DoShow();
}

void TTGForm::FormShow(rtl::TObject*) {
    if (translateOnShow_) ApplyLanguage(this, true);
}

// ---- Language ----------------------------------------------------------------------------------

std::vector<std::string> TTGForm::LanguageChain(rtl::TComponent* target, bool wholeChain, bool belowBase) const {
    std::vector<std::string> names;
    if (!target) return names;
    if (!wholeChain) return {target->ClassName()};
    for (const rtl::ClassInfo* c = &target->GetClassInfo(); c; c = c->Parent) {
        if (c->Name == "TForm" || (belowBase && c->Name == "TTGForm")) break;
        names.insert(names.begin(), c->Name);
    }
    return names;
}

namespace {

// Each language file of the chain in turn, the later overriding the earlier. A file that cannot
// be read leaves the form as the files before it left it: the reason goes to the alert log.
void ApplyChain(TTgLangController* controller, rtl::TComponent* target, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        try {
            controller->SetLangPackageName(name);
            if (!os::FileExists(controller->FileName())) continue;
            controller->SetActive(true);
            controller->GetReader()->ReadComponent(target);
        } catch (const std::exception& e) {
            WriteAlertLog("Language", name + ".Lng: " + e.what(), "D");
        }
    }
    try {
        controller->SetActive(false);
    } catch (const std::exception&) {
        // Closing drops the document; nothing there can fail the form.
    }
}

}  // namespace

void TTGForm::ApplyLanguage(rtl::TComponent* target, bool wholeChain) {
    ApplyChain(LangController, target, LanguageChain(target, wholeChain, false));
}

void TTGForm::ApplyLanguageBelowBase(rtl::TComponent* target, bool wholeChain) {
    ApplyChain(LangController, target, LanguageChain(target, wholeChain, true));
}

void TTGForm::ConvertForDisplay() {
    if (converted_) return;
    TgConverter->ConvertForm(this);
    converted_ = true;
}

int TTGForm::ShowMessageBox(const std::string& text, ui::TMsgDlgType type, const ui::TMsgDlgButtons& buttons) {
    return TgConverter->ShowMessageDialog(text, type, buttons);
}

std::string TTGForm::LangText(const std::string& section, const std::string& ident, bool convert, const std::string& def) {
    const std::string shown = convert ? TgConverter->ConvertString(TgConverter->CaptionConvertType(), def) : def;
    return ReadLangMsg(LangController->DesignType(), section, ident, shown);
}
