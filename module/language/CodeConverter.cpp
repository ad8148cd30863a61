#include "module/language/CodeConverter.h"

#include "module/controls/SelectPnl.h"
#include "module/language/TranslatorU.h"
#include "module/lib/StewardINI.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

using rtl::Variant;

const rtl::ClassInfo& TCodeConverter::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TCodeConverter>("TCodeConverter", &rtl::TComponent::StaticClassInfo())
                                           .Enum("DesignType", DesignTypeEnum(), &TCodeConverter::DesignType,
                                                 &TCodeConverter::SetDesignType, 0)
                                           .Build();
    return info;
}

TCodeConverter::TCodeConverter(rtl::TComponent* owner) : rtl::TComponent(owner) {
    const TStewardIniC ini;
    if (!ini.SysCodePage.empty()) sysCodePage_ = ini.SysCodePage;
    if (!ini.UICodePage.empty()) uiCodePage_ = ini.UICodePage;
    if (!ini.DBCodePage.empty()) dbCodePage_ = ini.DBCodePage;
    captionConvertType_ = ini.CaptionConvertType;
    dataConvertType_ = ini.DataConvertType;
    // The data conversion needs the translator as much as the captions do: a Simplified
    // interface over Traditional data on a Simplified system would otherwise pass the data
    // through unconverted.
    if (captionConvertType_ != 0 || dataConvertType_ != 0) translator_ = std::make_unique<TTranslator>();
}

TCodeConverter::~TCodeConverter() = default;

// ---- Values -------------------------------------------------------------------------------------

std::string TCodeConverter::ConvertString(int direction, const std::string& text) const {
    if (!translator_ || text.empty()) return text;
    if (direction == kBig5ToGB) return translator_->BIG5toGB(text);
    if (direction == kGBToBig5) return translator_->GBtoBIG5(text);
    return text;
}

namespace {

// Every element of an array, nested arrays included, as a text in the direction. Empty and Null
// elements stay as they are: an unset value must not become an empty text on its way to the
// server.
void ConvertInPlace(const TCodeConverter& cc, int direction, Variant& v) {
    if (v.IsArray()) {
        for (Variant& item : v.Arr().Items()) ConvertInPlace(cc, direction, item);
        return;
    }
    if (v.IsEmpty() || v.IsNull()) return;
    if (direction != kBig5ToGB && direction != kGBToBig5) return;
    v = Variant(cc.ConvertString(direction, v.AsString()));
}

int Reverse(int direction) {
    return direction == kBig5ToGB ? kGBToBig5 : direction == kGBToBig5 ? kBig5ToGB : 0;
}

}  // namespace

Variant TCodeConverter::ConvertText(int direction, const Variant& value) const {
    Variant result = value;
    if (direction == 0 || !translator_ || value.IsEmpty() || value.IsNull()) return result;
    ConvertInPlace(*this, direction, result);
    return result;
}

Variant TCodeConverter::ToUI(const Variant& value) const { return ConvertText(captionConvertType_, value); }

Variant TCodeConverter::FromUI(const Variant& value) const noexcept {
    try {
        return ConvertText(Reverse(captionConvertType_), value);
    } catch (...) {
        return value;
    }
}

Variant TCodeConverter::DBToUI(const Variant& value) const { return ConvertText(dataConvertType_, value); }

Variant TCodeConverter::UIToDB(const Variant& value) const noexcept {
    try {
        return ConvertText(Reverse(dataConvertType_), value);
    } catch (...) {
        return value;
    }
}

std::string TCodeConverter::ToGB(const std::string& text) const { return ConvertString(kBig5ToGB, text); }

std::string TCodeConverter::ToBig5(const std::string& text) const { return ConvertString(kGBToBig5, text); }

// ---- Fonts and the message dialog ------------------------------------------------------------

void TCodeConverter::ApplyChineseFont(int type, ui::TFont* font) {
    if (!font) return;
    switch (type) {
        case 0:
        case 1:
        case 4:
            font->SetName("SimSun");
            font->SetCharset(ui::GB2312_CHARSET);
            break;
        case 2:
        case 3:
            font->SetName("SimSun");
            font->SetCharset(ui::CHINESEBIG5_CHARSET);
            break;
        default: break;
    }
}

int TCodeConverter::ShowMessageDialog(const std::string& text, ui::TMsgDlgType type,
                                      const ui::TMsgDlgButtons& buttons) const {
    if (text.empty()) return 0;
    std::string shown = text;
    if (uiCodePage_ == "936" || sysCodePage_ == "936") shown += "      ";
    ui::TMessageForm* dlg = ui::CreateMessageDialog(shown, type, buttons);
    struct Freer {
        ui::TMessageForm* f;
        ~Freer() { f->Free(); }
    } freer{dlg};
    auto* form = dynamic_cast<ui::TCustomForm*>(Owner());
    if (form) {
        if (form->WindowState() == ui::TWindowState::wsMinimized) form->SetWindowState(ui::TWindowState::wsNormal);
        dlg->SetCaption(form->Caption());
    }
    ApplyChineseFont(captionConvertType_, dlg->Font());
    return dlg->ShowModal();
}

// ---- The whole form -----------------------------------------------------------------------------

namespace {

const rtl::PropInfo* PropOfClass(const rtl::TObject* c, std::string_view name, std::string_view className) {
    const rtl::PropInfo* p = rtl::GetPropInfo(c, name);
    if (!p || p->Kind != rtl::TypeKind::Class || !p->PropClass || !p->PropClass->InheritsFrom(className)) return nullptr;
    return p;
}

const rtl::PropInfo* PropOfEnum(const rtl::TObject* c, std::string_view name, std::string_view typeName) {
    const rtl::PropInfo* p = rtl::GetPropInfo(c, name);
    if (!p || p->Kind != rtl::TypeKind::Enumeration || !p->Enum || p->Enum->TypeName != typeName || !p->SetOrd) return nullptr;
    return p;
}

// A published string property converted in place; unchanged texts are not set again.
void ConvertStrProp(const TCodeConverter& cc, rtl::TObject* c, std::string_view name, int d) {
    const rtl::PropInfo* p = rtl::GetPropInfo(c, name);
    if (!p || p->Kind != rtl::TypeKind::String || !p->GetStr || !p->SetStr) return;
    const std::string before = p->GetStr(*c);
    const std::string after = cc.ConvertString(d, before);
    if (after != before) p->SetStr(*c, after);
}

void ConvertListView(const TCodeConverter& cc, ui::TCustomListView* lv, int d) {
    ui::TListColumns* columns = lv->Columns();
    for (int i = 0; columns && i < columns->Count(); ++i) {
        ui::TListColumn* col = columns->Items(i);
        col->SetCaption(cc.ConvertString(d, col->Caption()));
    }
    ui::TListItems* rows = lv->Items();
    for (int r = 0; rows && r < rows->Count(); ++r) {
        ui::TListItem* row = rows->Item(r);
        row->SetCaption(cc.ConvertString(d, row->Caption()));
        rtl::TStrings* cells = row->SubItems();
        // Only the cells the row has; the lines keep their objects.
        for (int k = 0; cells && k < cells->Count(); ++k) cells->Put(k, cc.ConvertString(d, (*cells)[k]));
    }
}

void ConvertEntries(const TCodeConverter& cc, rtl::TStrings* list, int d) {
    for (int i = 0; list && i < list->Count(); ++i) list->Put(i, cc.ConvertString(d, (*list)[i]));
}

}  // namespace

void TCodeConverter::ConvertStrings(int direction, rtl::TStrings* lines) const {
    if (!lines || lines->Count() == 0) return;
    // The whole text at once, as one conversion; put back line by line so that the objects the
    // lines carry stay with them.
    rtl::TStringList converted;
    converted.SetText(ConvertString(direction, lines->Text()));
    lines->BeginUpdate();
    if (converted.Count() == lines->Count()) {
        for (int i = 0; i < lines->Count(); ++i) {
            if (converted[i] != (*lines)[i]) lines->Put(i, converted[i]);
        }
    } else {
        ConvertEntries(*this, lines, direction);
    }
    lines->EndUpdate();
}

void TCodeConverter::ConvertComponent(rtl::TComponent* c, int d) const {
    // Properties by name, where the component publishes them with that type.
    for (const char* name : {"Font", "TitleFont"}) {
        if (const rtl::PropInfo* p = PropOfClass(c, name, "TFont")) ApplyChineseFont(d, dynamic_cast<ui::TFont*>(p->GetObject(*c)));
    }
    ConvertStrProp(*this, c, "Caption", d);
    ConvertStrProp(*this, c, "Hint", d);
    ConvertStrProp(*this, c, "ButtonHint", d);
    auto* combo = dynamic_cast<ui::TCustomComboBox*>(c);
    if (const rtl::PropInfo* p = PropOfClass(c, "Items", "TStrings")) {
        const int selected = combo ? combo->ItemIndex() : -1;
        auto* items = dynamic_cast<rtl::TStrings*>(p->GetObject(*c));
        ConvertStrings(d, items);
        if (combo && items && items->Count() > 0 && combo->ItemIndex() != selected) combo->SetItemIndex(selected);
    }
    if (const rtl::PropInfo* p = PropOfClass(c, "Lines", "TStrings")) ConvertStrings(d, dynamic_cast<rtl::TStrings*>(p->GetObject(*c)));
    if (const rtl::PropInfo* p = PropOfEnum(c, "Style", "TComboBoxStyle")) {
        const int selected = combo ? combo->ItemIndex() : -1;
        const auto style = static_cast<ui::TComboBoxStyle>(p->GetOrd(*c));
        if (style == ui::TComboBoxStyle::csDropDown) {
            p->SetOrd(*c, static_cast<int64_t>(ui::TComboBoxStyle::csOwnerDrawVariable));
        } else if (style == ui::TComboBoxStyle::csDropDownList) {
            p->SetOrd(*c, static_cast<int64_t>(ui::TComboBoxStyle::csOwnerDrawFixed));
        }
        if (combo && combo->Items()->Count() > 0 && combo->ItemIndex() != selected) combo->SetItemIndex(selected);
    } else if (const rtl::PropInfo* q = PropOfEnum(c, "Style", "TListBoxStyle")) {
        if (static_cast<ui::TListBoxStyle>(q->GetOrd(*c)) == ui::TListBoxStyle::lbStandard) {
            q->SetOrd(*c, static_cast<int64_t>(ui::TListBoxStyle::lbOwnerDrawFixed));
        }
    }
    if (const rtl::PropInfo* p = PropOfClass(c, "Panels", "TStatusPanels")) {
        if (auto* panels = dynamic_cast<ui::TStatusPanels*>(p->GetObject(*c))) {
            for (int i = 0; i < panels->Count(); ++i) {
                ui::TStatusPanel* panel = panels->Items(i);
                panel->SetText(ConvertString(d, panel->Text()));
            }
        }
    }
    // Menus are drawn by the program for any conversion, so that they take the menu font.
    if (auto* menu = dynamic_cast<ui::TMenu*>(c)) menu->SetOwnerDraw(true);
    if (d != kBig5ToGB && d != kGBToBig5) return;

    // By kind of component.
    if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
        ConvertEntries(*this, panel->ChildHints(), d);
        for (bool begin : {true, false}) {
            rtl::TStrings* words = begin ? panel->BeginWords() : panel->FinalWords();
            rtl::TStrings converted;
            for (int i = 0; words && i < words->Count(); ++i) converted.Add(ConvertString(d, (*words)[i]));
            // Set back through the property, so that the panel lays itself out again.
            if (begin) {
                panel->SetBeginWords(&converted);
            } else {
                panel->SetFinalWords(&converted);
            }
        }
        panel->SetHintWord(ConvertString(d, panel->HintWord()));
        if (panel->ListBox) ConvertListView(*this, panel->ListBox, d);
    } else if (auto* lv = dynamic_cast<ui::TCustomListView*>(c)) {
        ConvertListView(*this, lv, d);
    } else if (combo) {
        if (combo->Style() != ui::TComboBoxStyle::csSimple) combo->SetStyle(ui::TComboBoxStyle::csOwnerDrawFixed);
        if (combo->ItemIndex() < 0 && combo->Items()->Count() > 0) combo->SetItemIndex(0);
    }
}

void TCodeConverter::ConvertForm(ui::TCustomForm* form) const {
    if (!translator_ || !form) return;
    if (sysCodePage_ == "950") form->SetCaption(ConvertString(kGBToBig5, form->Caption()));
    const int d = captionConvertType_;
    ConvertStrProp(*this, form, "Hint", d);
    ConvertStrProp(*this, form, "ButtonHint", d);
    ApplyChineseFont(d, ui::Screen().IconFont());
    ApplyChineseFont(d, ui::Screen().HintFont());
    ApplyChineseFont(d, ui::Screen().MenuFont());
    ui::Application().SetShowHint(false);
    ui::Application().SetShowHint(true);
    if (d == 0) return;
    // The form's own components only; what they own is theirs to show.
    const std::vector<rtl::TComponent*> owned = form->ComponentList();
    for (rtl::TComponent* c : owned) ConvertComponent(c, d);
}
