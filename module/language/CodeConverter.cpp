/*
 * Converts Chinese text between GB and Big5 in two configured directions, one for captions and one
 * for data values. ConvertString handles single strings. ConvertText handles Variants, converting
 * every text of an array in one translator call. ToUI and DBToUI apply the configured direction,
 * while FromUI and UIToDB apply its reverse and give back the value unchanged if conversion
 * throws. ConvertForm first queues every text it will change into TFormTexts and converts each
 * direction in one batch. It then writes the results back, sets Chinese fonts, and switches combo
 * boxes, list boxes and menus to owner drawing. Without a translator, no text is changed.
 */
#include "module/language/CodeConverter.h"

#include <unordered_map>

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

// Each code page keeps its member default unless the configuration gives a non-empty value. The
// two convert types are taken as read, and 0 means no conversion.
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

// Defined in the file that includes the translator's header, so the owned translator is destroyed
// with its full type known.
TCodeConverter::~TCodeConverter() = default;

// ---- Values -------------------------------------------------------------------------------------

std::string TCodeConverter::ConvertString(int direction, const std::string& text) const {
    if (!translator_ || text.empty()) return text;
    if (direction == kBig5ToGB) return translator_->BIG5toGB(text);
    if (direction == kGBToBig5) return translator_->GBtoBIG5(text);
    return text;
}

// The views point into texts. The batch result is moved in only after the call returns, so the
// views stay valid throughout. Callers pair results with inputs by index, so the translator must
// return one text per input, in order.
void TCodeConverter::ConvertEach(int direction, std::vector<std::string>& texts) const {
    if (!translator_ || (direction != kBig5ToGB && direction != kGBToBig5) || texts.empty()) return;
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    std::vector<std::string> converted = direction == kBig5ToGB ? translator_->BIG5toGB(views) : translator_->GBtoBIG5(views);
    texts = std::move(converted);
}

namespace {

// The elements of a value that are converted, in order: every element of an array, nested
// arrays included, with its text. Empty and Null elements stay as they are: an unset value must
// not become an empty text on its way to the server.
void CollectTexts(Variant& v, std::vector<Variant*>& elements, std::vector<std::string>& texts) {
    if (v.IsArray()) {
        for (Variant& item : v.Arr().Items()) CollectTexts(item, elements, texts);
        return;
    }
    if (v.IsEmpty() || v.IsNull()) return;
    // The pointers stay valid because no array is resized between collecting them and writing the
    // results back.
    elements.push_back(&v);
    texts.push_back(v.AsString());
}

// Swaps the two directions. Any other value, including 0, gives 0, which ConvertText treats as no
// conversion.
int Reverse(int direction) {
    return direction == kBig5ToGB ? kGBToBig5 : direction == kGBToBig5 ? kBig5ToGB : 0;
}

}  // namespace

// Works on a copy, so the caller's value is never changed. Every converted element comes back as a
// string Variant, so a number inside an array becomes its text, while Empty and Null elements keep
// their kind.
Variant TCodeConverter::ConvertText(int direction, const Variant& value) const {
    Variant result = value;
    if (direction == 0 || !translator_ || value.IsEmpty() || value.IsNull()) return result;
    if (direction != kBig5ToGB && direction != kGBToBig5) return result;
    // Every text of the value in one conversion; each element becomes its converted text.
    std::vector<Variant*> elements;
    std::vector<std::string> texts;
    CollectTexts(result, elements, texts);
    ConvertEach(direction, texts);
    for (std::size_t i = 0; i < elements.size(); ++i) *elements[i] = Variant(std::move(texts[i]));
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

// These fixed directions ignore the configured convert types. Both still need a translator, or the
// text comes back as it is.
std::string TCodeConverter::ToGB(const std::string& text) const { return ConvertString(kBig5ToGB, text); }

std::string TCodeConverter::ToBig5(const std::string& text) const { return ConvertString(kGBToBig5, text); }

// ---- Fonts and the message dialog ------------------------------------------------------------

void TCodeConverter::ApplyChineseFont(int type, ui::TFont* font) {
    // Types 0, 1 and 4 select SimSun with the GB2312 character set, and 2 and 3 select SimSun with
    // Big5. Any other type leaves the font as it is.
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
    // Empty text shows nothing and returns 0. Under a 936 interface or system, six spaces are
    // appended to the text.
    if (text.empty()) return 0;
    std::string shown = text;
    if (uiCodePage_ == "936" || sysCodePage_ == "936") shown += "      ";
    ui::TMessageForm* dlg = ui::CreateMessageDialog(shown, type, buttons);
    struct Freer {
        ui::TMessageForm* f;
        ~Freer() { f->Free(); }
    } freer{dlg};
    auto* form = dynamic_cast<ui::TCustomForm*>(Owner());
    // A minimised owner form is restored before the dialog opens, and the dialog takes the form's
    // caption.
    if (form) {
        if (form->WindowState() == ui::TWindowState::wsMinimized) form->SetWindowState(ui::TWindowState::wsNormal);
        dlg->SetCaption(form->Caption());
    }
    ApplyChineseFont(captionConvertType_, dlg->Font());
    return dlg->ShowModal();
}

// ---- The whole form -----------------------------------------------------------------------------

namespace {

// Returns the property only when it holds an object of a class inheriting from className, so
// callers can cast its object without checking the kind again.
const rtl::PropInfo* PropOfClass(const rtl::TObject* c, std::string_view name, std::string_view className) {
    const rtl::PropInfo* p = rtl::GetPropInfo(c, name);
    if (!p || p->Kind != rtl::TypeKind::Class || !p->PropClass || !p->PropClass->InheritsFrom(className)) return nullptr;
    return p;
}

// Returns the property only when its enumeration type name matches exactly and the property can be
// written.
const rtl::PropInfo* PropOfEnum(const rtl::TObject* c, std::string_view name, std::string_view typeName) {
    const rtl::PropInfo* p = rtl::GetPropInfo(c, name);
    if (!p || p->Kind != rtl::TypeKind::Enumeration || !p->Enum || p->Enum->TypeName != typeName || !p->SetOrd) return nullptr;
    return p;
}

// Returns the property only when it is a string property that can be both read and written.
const rtl::PropInfo* StrProp(const rtl::TObject* c, std::string_view name) {
    const rtl::PropInfo* p = rtl::GetPropInfo(c, name);
    if (!p || p->Kind != rtl::TypeKind::String || !p->GetStr || !p->SetStr) return nullptr;
    return p;
}

bool IsDirection(int d) { return d == kBig5ToGB || d == kGBToBig5; }

// The texts of one whole-form conversion, converted before the form is changed, in one call of
// the translator per direction instead of one per text. The conversion then takes each result
// by its text; a text not seen beforehand is converted on its own, so every text comes out as
// converting it alone gives.
class TFormTexts {
public:
    explicit TFormTexts(const TCodeConverter& cc) : cc_(cc) {}

    // Empty texts and non-direction types are not queued. The arrays are indexed by d - 1, which
    // holds only if the two directions are 1 and 2.
    void Expect(int d, const std::string& text) {
        if (IsDirection(d) && !text.empty()) expected_[d - 1].push_back(text);
    }

    // A text queued twice is converted twice, and try_emplace keeps the first result. Emptying
    // each queue means a later call converts only the texts expected since.
    void ConvertExpected() {
        for (int d : {kBig5ToGB, kGBToBig5}) {
            std::vector<std::string>& texts = expected_[d - 1];
            if (texts.empty()) continue;
            std::vector<std::string> converted = texts;
            cc_.ConvertEach(d, converted);
            for (std::size_t i = 0; i < texts.size(); ++i) done_[d - 1].try_emplace(std::move(texts[i]), std::move(converted[i]));
            texts.clear();
        }
    }

    // A text found in the map takes its batch result. Any other text, such as an empty one or one
    // changed since it was queued, is converted alone with ConvertString.
    std::string Convert(int d, const std::string& text) const {
        if (IsDirection(d) && !text.empty()) {
            const auto it = done_[d - 1].find(text);
            if (it != done_[d - 1].end()) return it->second;
        }
        return cc_.ConvertString(d, text);
    }

    // The texts that the conversion below reads, in its order.
    void ExpectComponent(rtl::TComponent* c, int d);
    void ExpectListView(ui::TCustomListView* lv, int d);
    void ExpectEntries(rtl::TStrings* list, int d) {
        for (int i = 0; list && i < list->Count(); ++i) Expect(d, (*list)[i]);
    }

private:
    const TCodeConverter& cc_;
    std::vector<std::string> expected_[2];
    std::unordered_map<std::string, std::string> done_[2];
};

// Queues column captions first, then each row's caption and its sub-items, in the order
// ConvertListView reads them.
void TFormTexts::ExpectListView(ui::TCustomListView* lv, int d) {
    ui::TListColumns* columns = lv->Columns();
    for (int i = 0; columns && i < columns->Count(); ++i) Expect(d, columns->Items(i)->Caption());
    ui::TListItems* rows = lv->Items();
    for (int r = 0; rows && r < rows->Count(); ++r) {
        ui::TListItem* row = rows->Item(r);
        Expect(d, row->Caption());
        ExpectEntries(row->SubItems(), d);
    }
}

// Queues what ConvertComponent will convert. Items and Lines are queued as whole Text, because
// ConvertLines converts them in one piece. Texts read by ConvertLines' line-by-line fallback are
// never queued, so they go through Convert one at a time.
void TFormTexts::ExpectComponent(rtl::TComponent* c, int d) {
    for (const char* name : {"Caption", "Hint", "ButtonHint"}) {
        if (const rtl::PropInfo* p = StrProp(c, name)) Expect(d, p->GetStr(*c));
    }
    for (const char* name : {"Items", "Lines"}) {
        if (const rtl::PropInfo* p = PropOfClass(c, name, "TStrings")) {
            if (auto* lines = dynamic_cast<rtl::TStrings*>(p->GetObject(*c)); lines && lines->Count() > 0) Expect(d, lines->Text());
        }
    }
    if (const rtl::PropInfo* p = PropOfClass(c, "Panels", "TStatusPanels")) {
        if (auto* panels = dynamic_cast<ui::TStatusPanels*>(p->GetObject(*c))) {
            for (int i = 0; i < panels->Count(); ++i) Expect(d, panels->Items(i)->Text());
        }
    }
    if (!IsDirection(d)) return;
    if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
        ExpectEntries(panel->ChildHints(), d);
        ExpectEntries(panel->BeginWords(), d);
        ExpectEntries(panel->FinalWords(), d);
        Expect(d, panel->HintWord());
        if (panel->ListBox) ExpectListView(panel->ListBox, d);
    } else if (auto* lv = dynamic_cast<ui::TCustomListView*>(c)) {
        ExpectListView(lv, d);
    }
}

// A published string property converted in place; unchanged texts are not set again.
void ConvertStrProp(const TFormTexts& texts, rtl::TObject* c, std::string_view name, int d) {
    const rtl::PropInfo* p = StrProp(c, name);
    if (!p) return;
    const std::string before = p->GetStr(*c);
    const std::string after = texts.Convert(d, before);
    if (after != before) p->SetStr(*c, after);
}

// Sets every caption and cell back, even those the conversion left unchanged.
void ConvertListView(const TFormTexts& texts, ui::TCustomListView* lv, int d) {
    ui::TListColumns* columns = lv->Columns();
    for (int i = 0; columns && i < columns->Count(); ++i) {
        ui::TListColumn* col = columns->Items(i);
        col->SetCaption(texts.Convert(d, col->Caption()));
    }
    ui::TListItems* rows = lv->Items();
    for (int r = 0; rows && r < rows->Count(); ++r) {
        ui::TListItem* row = rows->Item(r);
        row->SetCaption(texts.Convert(d, row->Caption()));
        rtl::TStrings* cells = row->SubItems();
        // Only the cells the row has; the lines keep their objects.
        for (int k = 0; cells && k < cells->Count(); ++k) cells->Put(k, texts.Convert(d, (*cells)[k]));
    }
}

void ConvertEntries(const TFormTexts& texts, rtl::TStrings* list, int d) {
    for (int i = 0; list && i < list->Count(); ++i) list->Put(i, texts.Convert(d, (*list)[i]));
}

void ConvertLines(const TFormTexts& texts, int direction, rtl::TStrings* lines) {
    if (!lines || lines->Count() == 0) return;
    // The whole text at once, as one conversion; put back line by line so that the objects the
    // lines carry stay with them.
    rtl::TStringList converted;
    converted.SetText(texts.Convert(direction, lines->Text()));
    lines->BeginUpdate();
    // When the converted text splits into as many lines as before, only the changed lines are put
    // back. Otherwise each line is converted on its own, so no line takes another line's text.
    if (converted.Count() == lines->Count()) {
        for (int i = 0; i < lines->Count(); ++i) {
            if (converted[i] != (*lines)[i]) lines->Put(i, converted[i]);
        }
    } else {
        ConvertEntries(texts, lines, direction);
    }
    lines->EndUpdate();
}

// Fonts are set and string properties converted for any type. The combo box selection is saved
// before its items or style change, and put back if it moved. Only the two real directions go on
// to the kind-specific part below.
void ConvertComponent(const TFormTexts& texts, rtl::TComponent* c, int d) {
    // Properties by name, where the component publishes them with that type.
    for (const char* name : {"Font", "TitleFont"}) {
        if (const rtl::PropInfo* p = PropOfClass(c, name, "TFont")) {
            TCodeConverter::ApplyChineseFont(d, dynamic_cast<ui::TFont*>(p->GetObject(*c)));
        }
    }
    ConvertStrProp(texts, c, "Caption", d);
    ConvertStrProp(texts, c, "Hint", d);
    ConvertStrProp(texts, c, "ButtonHint", d);
    auto* combo = dynamic_cast<ui::TCustomComboBox*>(c);
    if (const rtl::PropInfo* p = PropOfClass(c, "Items", "TStrings")) {
        const int selected = combo ? combo->ItemIndex() : -1;
        auto* items = dynamic_cast<rtl::TStrings*>(p->GetObject(*c));
        ConvertLines(texts, d, items);
        if (combo && items && items->Count() > 0 && combo->ItemIndex() != selected) combo->SetItemIndex(selected);
    }
    if (const rtl::PropInfo* p = PropOfClass(c, "Lines", "TStrings")) ConvertLines(texts, d, dynamic_cast<rtl::TStrings*>(p->GetObject(*c)));
    if (const rtl::PropInfo* p = PropOfEnum(c, "Style", "TComboBoxStyle")) {
        const int selected = combo ? combo->ItemIndex() : -1;
        const auto style = static_cast<ui::TComboBoxStyle>(p->GetOrd(*c));
        // csDropDown becomes csOwnerDrawVariable and csDropDownList becomes csOwnerDrawFixed.
        // Owner-drawn styles are not in the mapping, so a second pass leaves them alone.
        if (style == ui::TComboBoxStyle::csDropDown) {
            p->SetOrd(*c, static_cast<int64_t>(ui::TComboBoxStyle::csOwnerDrawVariable));
        } else if (style == ui::TComboBoxStyle::csDropDownList) {
            p->SetOrd(*c, static_cast<int64_t>(ui::TComboBoxStyle::csOwnerDrawFixed));
        }
        if (combo && combo->Items()->Count() > 0 && combo->ItemIndex() != selected) combo->SetItemIndex(selected);
    } else if (const rtl::PropInfo* q = PropOfEnum(c, "Style", "TListBoxStyle")) {
        // Only a standard list box is switched to owner-drawn.
        if (static_cast<ui::TListBoxStyle>(q->GetOrd(*c)) == ui::TListBoxStyle::lbStandard) {
            q->SetOrd(*c, static_cast<int64_t>(ui::TListBoxStyle::lbOwnerDrawFixed));
        }
    }
    if (const rtl::PropInfo* p = PropOfClass(c, "Panels", "TStatusPanels")) {
        if (auto* panels = dynamic_cast<ui::TStatusPanels*>(p->GetObject(*c))) {
            for (int i = 0; i < panels->Count(); ++i) {
                ui::TStatusPanel* panel = panels->Items(i);
                panel->SetText(texts.Convert(d, panel->Text()));
            }
        }
    }
    // Menus are drawn by the program for any conversion, so that they take the menu font.
    if (auto* menu = dynamic_cast<ui::TMenu*>(c)) menu->SetOwnerDraw(true);
    // A type other than the two directions stops here. For such a type, Convert has already left
    // every text above unchanged.
    if (!IsDirection(d)) return;

    // By kind of component.
    if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
        ConvertEntries(texts, panel->ChildHints(), d);
        for (bool begin : {true, false}) {
            rtl::TStrings* words = begin ? panel->BeginWords() : panel->FinalWords();
            rtl::TStrings converted;
            for (int i = 0; words && i < words->Count(); ++i) converted.Add(texts.Convert(d, (*words)[i]));
            // Set back through the property, so that the panel lays itself out again.
            if (begin) {
                panel->SetBeginWords(&converted);
            } else {
                panel->SetFinalWords(&converted);
            }
        }
        panel->SetHintWord(texts.Convert(d, panel->HintWord()));
        if (panel->ListBox) ConvertListView(texts, panel->ListBox, d);
    } else if (auto* lv = dynamic_cast<ui::TCustomListView*>(c)) {
        ConvertListView(texts, lv, d);
    } else if (combo) {
        // A combo box that is neither a select panel nor a list view ends up csOwnerDrawFixed
        // unless it is csSimple. This replaces the csOwnerDrawVariable that the Style branch chose
        // for csDropDown. A combo with items but no selection selects its first item.
        if (combo->Style() != ui::TComboBoxStyle::csSimple) combo->SetStyle(ui::TComboBoxStyle::csOwnerDrawFixed);
        if (combo->ItemIndex() < 0 && combo->Items()->Count() > 0) combo->SetItemIndex(0);
    }
}

}  // namespace

// Without a translator, nothing happens. A 950 system converts the form caption from GB to Big5
// whatever the caption type is, while Hint and ButtonHint follow the caption type. Every text is
// queued and converted before the first change is made.
void TCodeConverter::ConvertForm(ui::TCustomForm* form) const {
    if (!translator_ || !form) return;
    const int d = captionConvertType_;
    TFormTexts texts(*this);
    if (sysCodePage_ == "950") texts.Expect(kGBToBig5, form->Caption());
    for (const char* name : {"Hint", "ButtonHint"}) {
        if (const rtl::PropInfo* p = StrProp(form, name)) texts.Expect(d, p->GetStr(*form));
    }
    // With type 0, no component text is queued, and the method stops after the form's own
    // properties and the screen fonts.
    if (d != 0) {
        for (rtl::TComponent* c : form->ComponentList()) texts.ExpectComponent(c, d);
    }
    texts.ConvertExpected();

    if (sysCodePage_ == "950") form->SetCaption(texts.Convert(kGBToBig5, form->Caption()));
    ConvertStrProp(texts, form, "Hint", d);
    ConvertStrProp(texts, form, "ButtonHint", d);
    ApplyChineseFont(d, ui::Screen().IconFont());
    ApplyChineseFont(d, ui::Screen().HintFont());
    ApplyChineseFont(d, ui::Screen().MenuFont());
    // Hints are switched off and on after the hint font changes, and end up enabled whatever they
    // were before.
    ui::Application().SetShowHint(false);
    ui::Application().SetShowHint(true);
    if (d == 0) return;
    // The form's own components only; what they own is theirs to show.
    const std::vector<rtl::TComponent*> owned = form->ComponentList();
    // The loop walks this local list, so a component added during a conversion step is not
    // visited.
    for (rtl::TComponent* c : owned) ConvertComponent(texts, c, d);
}
