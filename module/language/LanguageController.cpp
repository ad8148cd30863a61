#include "module/language/LanguageController.h"

#include <algorithm>
#include <utility>

#include "platform/os/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {

// A list line beyond this is no translation but a damaged file: growing a list to it would
// only exhaust memory.
constexpr int kMaxListIndex = 65535;

rtl::TObject* ObjectProperty(const rtl::TObject* object, std::string_view name) {
    const rtl::PropInfo* p = rtl::GetPropInfo(object, name);
    if (!p || p->Kind != rtl::TypeKind::Class || !p->GetObject) return nullptr;
    return p->GetObject(*object);
}

// One part of a property path: "Items_3" is Items with index 3; a part without "_" and a whole
// number after it ("Caption", "Some_Name") is a plain name with index -1.
struct PathPart {
    std::string Name;
    int Index = -1;
};

PathPart SplitIndex(std::string_view part) {
    const std::size_t mark = part.rfind('_');
    if (mark != std::string_view::npos && mark > 0) {
        const std::string_view digits = part.substr(mark + 1);
        if (!digits.empty() && digits.size() <= 9 &&
            std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return {std::string(part.substr(0, mark)), std::stoi(std::string(digits))};
        }
    }
    return {std::string(part), -1};
}

// One step along the path before its last part; nullptr when the path leads nowhere.
rtl::TObject* Step(rtl::TObject* object, std::string_view part) {
    const PathPart p = SplitIndex(part);
    if (p.Index < 0) return ObjectProperty(object, p.Name);
    const bool columns = rtl::SameText(p.Name, "Columns");
    if (!columns && !rtl::SameText(p.Name, "Items")) return nullptr;
    // An index past the end reaches nothing: staying on the owner would put a column's width
    // on the whole list view.
    if (auto* collection = dynamic_cast<ui::TCollection*>(object)) {
        return p.Index < collection->Count() ? collection->Item(p.Index) : nullptr;
    }
    if (auto* listView = dynamic_cast<ui::TCustomListView*>(object)) {
        if (columns) return p.Index < listView->Columns()->Count() ? listView->Column(p.Index) : nullptr;
        return p.Index < listView->Items()->Count() ? listView->Items()->Item(p.Index) : nullptr;
    }
    return ObjectProperty(object, p.Name);
}

// Puts one attribute's value where its path leads, starting at the component.
void ApplyAttribute(rtl::TComponent* component, std::string_view path, const std::string& value) {
    rtl::TObject* target = component;
    std::string_view rest = path;
    std::string_view last;
    for (;;) {
        const std::size_t dot = rest.find('.');
        if (dot == std::string_view::npos) {
            last = rest;
            break;
        }
        const std::string_view part = rest.substr(0, dot);
        rest = rest.substr(dot + 1);
        if (rtl::Trim(rest).empty()) {
            last = part;
            break;
        }
        target = Step(target, part);
        if (!target) return;
    }

    const PathPart p = SplitIndex(last);
    // Items_2 on a combo box or radio group reaches its Items, Lines_0 on a memo its Lines.
    if (target == component && p.Index >= 0) target = ObjectProperty(component, p.Name);
    if (!target) return;

    if (auto* lines = dynamic_cast<rtl::TStrings*>(target)) {
        if (p.Index < 0 || p.Index > kMaxListIndex) return;
        while (lines->Count() <= p.Index) lines->Add("");
        lines->Put(p.Index, value);
        return;
    }
    if (auto* row = dynamic_cast<ui::TListItem*>(target); row && rtl::SameText(p.Name, "Caption")) {
        row->SetCaption(value);
        return;
    }
    SetPropertyByPath(target, p.Name, value);
}

// The first element of that name in document order ("//name"), from the document's index of
// its elements. A name that is not an XML name (a message key of any text) matches nothing
// rather than becoming part of a path expression.
xml::Node FirstElementNamed(const xml::Document& document, std::string_view name) {
    try {
        return document.FirstElementNamed(name);
    } catch (const xml::EXmlError&) {
        return {};
    }
}

}  // namespace

// ---- Language folder and files ------------------------------------------------------------------

std::string LanguageCode(const std::string& uiCodePage) {
    if (uiCodePage == "936") return "CHS";
    if (uiCodePage == "950") return "CHT";
    if (uiCodePage == "437") return "ENG";
    return {};
}

std::string LanguageFolder(TDesignType designType) {
    std::string root;
    std::string uiCodePage;
    if (designType == dtServer) {
        const TStewardIniS ini;
        root = ini.RootPath;
        uiCodePage = ini.UICodePage;
    } else {
        const TStewardIniC ini;
        root = ini.RootPath;
        uiCodePage = ini.UICodePage;
    }
    const std::string code = LanguageCode(uiCodePage);
    if (code.empty()) return {};
    std::string folder = root + "MultiLanguage/" + code + "/";
    return os::DirectoryExists(folder) ? folder : std::string();
}

std::string LanguageFileName(TDesignType designType, const std::string& packageName) {
    return LanguageFolder(designType) + packageName + ".Lng";
}

// ---- Properties by name ----------------------------------------------------------------------------

void SetStringProperty(rtl::TObject* component, std::string_view name, const std::string& value) {
    const rtl::PropInfo* p = rtl::GetPropInfo(component, name);
    if (p && p->Kind == rtl::TypeKind::String && p->SetStr) p->SetStr(*component, value);
}

bool SetPropertyByPath(rtl::TObject* object, std::string_view path, const std::string& value) {
    try {
        rtl::TObject* target = object;
        std::string_view name = path;
        for (std::size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.')) {
            target = ObjectProperty(target, name.substr(0, dot));
            name = name.substr(dot + 1);
        }
        const rtl::PropInfo* p = rtl::GetPropInfo(target, name);
        if (!p) return false;
        const bool trimmed = p->Kind == rtl::TypeKind::Enumeration || p->Kind == rtl::TypeKind::Set;
        rtl::SetPropText(target, p->Name, trimmed ? rtl::Trim(value) : value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Readers of one component ------------------------------------------------------------------------

void TComponentRead::ReadItem(const rtl::Variant& index) {
    if (!component_ || node_.IsNull()) return;
    const xml::NamedNodeMap attributes = node_.Attributes();
    xml::Node attribute;
    if (index.Type() == rtl::VarType::Integer) {
        const int64_t i = index.AsInt64();
        if (i < 0 || i >= attributes.Length()) return;
        attribute = attributes.Item(static_cast<int>(i));
    } else if (index.IsStr()) {
        attribute = attributes.GetNamedItem(index.AsString());
    }
    if (!attribute) return;
    try {
        ApplyAttribute(component_, attribute.NodeName(), attribute.Text());
    } catch (const std::exception&) {
        // An attribute that does not fit its component is skipped, as a stored value would be.
    }
}

void TComponentRead::ReadAll() {
    if (node_.IsNull()) return;
    const int count = node_.Attributes().Length();
    for (int i = 0; i < count; ++i) ReadItem(i);
}

void TCustomComboBoxRead::ReadAll() {
    auto* combo = dynamic_cast<ui::TCustomComboBox*>(GetComponent());
    if (!combo) {
        TComponentRead::ReadAll();
        return;
    }
    // Replacing the selected line drops the selection.
    const int selected = combo->ItemIndex();
    TComponentRead::ReadAll();
    combo->SetItemIndex(selected);
}

void TwwDBCustomComboBoxRead::ReadAll() {
    rtl::TComponent* combo = GetComponent();
    const rtl::PropInfo* p = rtl::GetPropInfo(combo, "ItemIndex");
    const bool keep = p && p->IsOrdinal() && p->GetOrd && p->SetOrd;
    const int64_t selected = keep ? p->GetOrd(*combo) : -1;
    TComponentRead::ReadAll();
    if (!keep) return;
    try {
        p->SetOrd(*combo, selected);
    } catch (const std::exception&) {
        // Its own rules for the selection win.
    }
}

std::unique_ptr<ILangRead> TReaderFactory::CreateReader(rtl::TComponent* component, const xml::Node& node) {
    // By class name: the outside package's combo box may come from another library.
    if (component && component->InheritsFrom("TwwDBCustomComboBox")) {
        return std::make_unique<TwwDBCustomComboBoxRead>(component, node);
    }
    if (component && component->InheritsFrom("TCustomComboBox")) return std::make_unique<TCustomComboBoxRead>(component, node);
    return std::make_unique<TComponentRead>(component, node);
}

// ---- The reader of a document ----------------------------------------------------------------------

TLangReader::TLangReader(xml::Document document, const rtl::TStringList& excludeControls,
                         TLoadComponentEvent beforeLoadComponent, TLoadComponentEvent afterLoadComponent)
    : BeforeLoadComponent(std::move(beforeLoadComponent)),
      AfterLoadComponent(std::move(afterLoadComponent)),
      document_(std::move(document)) {
    excludeControls_.Assign(excludeControls);
}

bool TLangReader::IsExcluded(std::string_view componentName) const {
    const std::string name = rtl::Trim(componentName);
    for (int i = 0; i < excludeControls_.Count(); ++i) {
        if (rtl::SameText(rtl::Trim(excludeControls_[i]), name)) return true;
    }
    return false;
}

void TLangReader::Apply(rtl::TComponent* component, const xml::Node& element) {
    BeforeLoadComponent(component, element);
    TReaderFactory::CreateReader(component, element)->ReadAll();
    AfterLoadComponent(component, element);
}

void TLangReader::ReadComponent(rtl::TComponent* component) {
    if (!component) return;
    // A load event may close the controller that holds this reader.
    const std::shared_ptr<TLangReader> keep = weak_from_this().lock();
    if (component->InheritsFrom("TCustomForm") || component->InheritsFrom("TDataModule")) {
        if (const xml::Node root = document_.DocumentElement()) Apply(component, root);
    }
    const std::string name = rtl::Trim(component->Name());
    if (!name.empty() && !IsExcluded(name)) {
        if (const xml::Node element = FirstElementNamed(document_, component->Name())) Apply(component, element);
    }
    for (int i = 0; i < component->ComponentCount(); ++i) ReadComponent(component->Components(i));
}

// ---- The controller ---------------------------------------------------------------------------------

const rtl::ClassInfo& TLanguageController::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TLanguageController>("TLanguageController", &rtl::TComponent::StaticClassInfo()).Build();
    return info;
}

TLanguageController::TLanguageController(rtl::TComponent* owner)
    : rtl::TComponent(owner), excludeControls_(std::make_unique<rtl::TStrings>()) {
    excludeControls_->Observer = [this](rtl::TStringsChange, int) {
        if (reader_) reader_->ExcludeControls().Assign(excludeControls_->List());
    };
}

void TLanguageController::Destroy() {
    Drop();
    rtl::TComponent::Destroy();
}

void TLanguageController::Loaded() {
    rtl::TComponent::Loaded();
    if (streamedActive_) SetActive(true);
}

bool TLanguageController::Active() const { return document_ && !document_->DocumentElement().IsNull(); }

void TLanguageController::SetActive(bool v) {
    if (IsLoading()) {
        streamedActive_ = v;
        return;
    }
    if (v == Active()) return;
    if (v) {
        Open();
    } else {
        Close();
    }
}

void TLanguageController::Drop() noexcept {
    reader_.reset();
    document_.reset();
}

void TLanguageController::Open() {
    BeforeOpen(this);
    Drop();
    if (fileName_.empty()) throw LanguageControllerError(rtl::Format("Cannot Find File %s!", {fileName_}));
    xml::Document document;
    if (!document.Load(fileName_) || document.DocumentElement().IsNull()) {
        throw LanguageControllerError(document.ParseError().Reason);
    }
    reader_ = std::make_shared<TLangReader>(document, excludeControls_->List(), BeforeLoadComponent, AfterLoadComponent);
    document_ = std::move(document);
    AfterOpen(this);
}

void TLanguageController::Close() {
    BeforeClose(this);
    Drop();
    AfterClose(this);
}

void TLanguageController::ChooseFile(const std::string& packageName) {
    const std::string fileName = LanguageFileName(designType_, packageName);
    if (fileName == fileName_) return;
    fileName_ = fileName;
    packageName_ = packageName;
    // Only an open file is closed: while loading, the Active stored before the name is kept.
    if (Active()) Close();
}

void TLanguageController::SetLangPackageName(const std::string& v) { ChooseFile(v); }

void TLanguageController::SetDesignType(TDesignType v) {
    if (v == designType_) return;
    designType_ = v;
    // A stored form sets the name before the design type: the name follows it to its folder.
    if (!packageName_.empty()) ChooseFile(packageName_);
}

void TLanguageController::SetExcludeControls(rtl::TStrings* v) {
    if (v) {
        excludeControls_->Assign(v);
    } else {
        excludeControls_->Clear();
    }
}

TLangReader* TLanguageController::GetReader() {
    if (!Active() || !reader_) throw LanguageControllerError("No active LanguageController!");
    return reader_.get();
}

namespace {

// The published members of the base, as members of the published class.
template <typename M>
M TTgLangController::*Published(M TLanguageController::*member) {
    return member;
}

}  // namespace

const rtl::ClassInfo& TTgLangController::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TTgLangController>("TTgLangController", &TLanguageController::StaticClassInfo())
            .Bool("Active", &TTgLangController::Active, &TTgLangController::SetActive, false)
            .Event("AfterClose", Published(&TLanguageController::AfterClose))
            .Event("AfterOpen", Published(&TLanguageController::AfterOpen))
            .Event("BeforeClose", Published(&TLanguageController::BeforeClose))
            .Event("BeforeOpen", Published(&TLanguageController::BeforeOpen))
            .Event("AfterLoadComponent", Published(&TLanguageController::AfterLoadComponent))
            .Event("BeforeLoadComponent", Published(&TLanguageController::BeforeLoadComponent))
            .Object<rtl::TStrings>("ExcludeControls", &TTgLangController::ExcludeControls,
                                   &TTgLangController::SetExcludeControls)
            .Str("LangPackageName", &TTgLangController::LangPackageName, &TTgLangController::SetLangPackageName)
            .Enum("DesignType", DesignTypeEnum(), &TTgLangController::DesignType, &TTgLangController::SetDesignType,
                  dtClient)
            .Build();
    return info;
}

// ---- Messages ------------------------------------------------------------------------------------

std::string ReadLangMsg(TDesignType designType, const std::string& packageName, const std::string& key,
                        const std::string& def) {
    try {
        const std::string fileName = LanguageFileName(designType, packageName);
        if (!os::FileExists(fileName) || !xml::IsValidName(key)) return def;
        xml::Document document;
        if (!document.Load(fileName)) return def;
        const xml::Node root = document.DocumentElement();
        if (root.IsNull()) return def;
        // "//key/@Msg": the attribute of the first element of that name that has one.
        const xml::NodeList elements = document.ElementsNamed(key);
        for (int i = 0; i < elements.Length(); ++i) {
            if (const xml::Node element = elements.Item(i); element.HasAttribute("Msg")) return element.GetAttribute("Msg");
        }
    } catch (const std::exception&) {
        // Any failure reads as a missing text.
    }
    return def;
}
