#include "module/forms/base/TGForm.h"

#include "module/lib/StewardINI.h"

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
    {
        const TStewardIniC ini;
        systemCodePage_ = ini.SysCodePage;
        interfaceCodePage_ = ini.UICodePage;
    }
    OnCreate = rtl::TNotifyEvent(this, &TTGForm::FormCreate);
    OnShow = rtl::TNotifyEvent(this, &TTGForm::FormShow);
}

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
    }
}

void TTGForm::FormShow(rtl::TObject*) {
    if (translateOnShow_) ApplyLanguage(this, true);
}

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

void TTGForm::ApplyLanguage(rtl::TComponent* target, bool wholeChain) {
    // The language files are read by the language controller; without one nothing changes.
    (void)LanguageChain(target, wholeChain, false);
}

void TTGForm::ApplyLanguageBelowBase(rtl::TComponent* target, bool wholeChain) {
    (void)LanguageChain(target, wholeChain, true);
}

void TTGForm::ConvertForDisplay() { converted_ = true; }

int TTGForm::ShowMessageBox(const std::string& text, ui::TMsgDlgType type, const ui::TMsgDlgButtons& buttons) {
    if (text.empty()) return 0;
    std::string shown = text;
    if (systemCodePage_ == "936" || interfaceCodePage_ == "936") shown += "      ";
    ui::TMessageForm* dlg = ui::CreateMessageDialog(shown, type, buttons);
    struct Freer {
        ui::TMessageForm* f;
        ~Freer() { f->Free(); }
    } freer{dlg};
    if (WindowState() == ui::TWindowState::wsMinimized) SetWindowState(ui::TWindowState::wsNormal);
    dlg->SetCaption(Caption());
    dlg->Font()->SetName("SimSun");
    dlg->Font()->SetCharset(interfaceCodePage_ == "950" ? ui::CHINESEBIG5_CHARSET : ui::GB2312_CHARSET);
    return dlg->ShowModal();
}

std::string TTGForm::LangText(const std::string&, const std::string&, bool, const std::string& def) { return def; }
