/*
 * Checks a folder of language files against the module's forms and message keys, and returns each
 * problem as one text line. The folder has one subfolder per language and one .Lng XML file per
 * form class or message section. Each form is created once to learn its class chain and its design
 * texts: captions, hints, column captions and list lines. For each language, Checker loads the
 * files, then reports unknown files, texts that no file in the chain translates, missing messages,
 * repeated or unmatched elements, and attributes that reach no property. An attribute counts as
 * applying when writing it through the language controller's reader changes a text snapshot of
 * everything the form publishes.
 */
#include "host/langcheck/LangCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "module/forms/base/BaseGene.h"
#include "module/forms/base/TGForm.h"
#include "module/language/LanguageController.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/xml/XmlDom.h"

namespace langcheck {

namespace {

namespace fs = std::filesystem;

// Deleter that lets FormPtr release forms through Free instead of delete.
struct FreeForm {
    void operator()(ui::TCustomForm* form) const { form->Free(); }
};
using FormPtr = std::unique_ptr<ui::TCustomForm, FreeForm>;

// The classes of the module's chains that can be created alone. A class missing here (one that
// only works as a base) lends its components to the next class below it that can be created.
const std::vector<std::pair<std::string, FormMaker>>& CreatableAlone() {
    // Built once, on the first call. ModuleForms searches it by class name, so the order of
    // entries here has no effect.
    static const std::vector<std::pair<std::string, FormMaker>> makers{
        {"TTGForm", [] { return static_cast<ui::TCustomForm*>(ui::CreateForm<TTGForm>(nullptr)); }},
        {"TfrmBaseGene", [] { return static_cast<ui::TCustomForm*>(ui::CreateForm<TfrmBaseGene>(nullptr)); }},
    };
    return makers;
}

// Looks up a class-typed published property through type information. Returns nullptr when there
// is no such property, when it is of another kind, or when it has no getter.
rtl::TObject* ObjectProperty(const rtl::TObject& object, std::string_view name) {
    const rtl::PropInfo* p = rtl::GetPropInfo(&object, name);
    if (!p || p->Kind != rtl::TypeKind::Class || !p->GetObject) return nullptr;
    return p->GetObject(object);
}

// Returns an empty text in the same cases, so a component with no Caption or Hint property simply
// contributes no text.
std::string StringProperty(const rtl::TObject& object, std::string_view name) {
    const rtl::PropInfo* p = rtl::GetPropInfo(&object, name);
    if (!p || p->Kind != rtl::TypeKind::String || !p->GetStr) return {};
    return p->GetStr(object);
}

// Paths carry indices. The second column's caption becomes "Columns_1.Caption", and the third line
// of Items becomes "Items_2". An empty entry is skipped, but it still uses up its index, so each
// path keeps the entry's real position.
void AddTexts(const rtl::TComponent& c, const std::string& name, std::vector<DesignText>& out) {
    for (const char* prop : {"Caption", "Hint"}) {
        const std::string value = StringProperty(c, prop);
        // "-" is a menu's separator line, no text.
        if (!value.empty() && value != "-") out.push_back({name, prop, value});
    }
    if (auto* columns = dynamic_cast<ui::TCollection*>(ObjectProperty(c, "Columns"))) {
        for (int i = 0; i < columns->Count(); ++i) {
            const std::string value = StringProperty(*columns->Item(i), "Caption");
            if (!value.empty()) out.push_back({name, "Columns_" + std::to_string(i) + ".Caption", value});
        }
    }
    for (const char* list : {"Items", "Lines"}) {
        if (auto* lines = dynamic_cast<rtl::TStrings*>(ObjectProperty(c, list))) {
            for (int i = 0; i < lines->Count(); ++i) {
                // The parentheses build a std::string first. Without them, list + "_" would add
                // two C string pointers, which does not compile.
                if (!(*lines)[i].empty()) out.push_back({name, list + ("_" + std::to_string(i)), (*lines)[i]});
            }
        }
    }
}

// ---- Whether an attribute applies ------------------------------------------------------------

// Everything published about an object, as text: what an attribute may change.
void DumpObject(const rtl::TObject& object, std::string& out, int depth);

// Gives the text for one class-typed property value. Collections and list rows are dumped item by
// item at depth + 1, without braces.
void DumpValue(const rtl::TObject* value, std::string& out, int depth) {
    if (!value) {
        out += "nil";
    } else if (auto* component = dynamic_cast<const rtl::TComponent*>(value)) {
        // Another component is dumped on its own; here it is a reference.
        out += '@' + component->Name();
    } else if (auto* lines = dynamic_cast<const rtl::TStrings*>(value)) {
        out += '[';
        // Each line ends in a unit separator, so lines "ab" differ from lines "a","b": "ab\x1f"
        // against "a\x1f" "b\x1f".
        for (int i = 0; i < lines->Count(); ++i) out += (*lines)[i] + '\x1f';
        out += ']';
    } else if (auto* collection = dynamic_cast<const ui::TCollection*>(value)) {
        for (int i = 0; i < collection->Count(); ++i) DumpValue(collection->Item(i), out, depth + 1);
    } else if (auto* rows = dynamic_cast<const ui::TListItems*>(value)) {
        for (int i = 0; i < rows->Count(); ++i) DumpValue(rows->Item(i), out, depth + 1);
    } else if (depth < 4) {
        out += '{';
        DumpObject(*value, out, depth + 1);
        // A list row also contributes its caption and sub-items, which are read directly from the
        // row.
        if (auto* row = dynamic_cast<const ui::TListItem*>(value)) {
            out += row->Caption();
            DumpValue(row->SubItems(), out, depth + 1);
        }
        out += '}';
    }
}

// Writes one Name=value line per published property and skips method-kind properties. A value
// whose text cannot be read is written as "?", so the snapshot can still be built and compared.
void DumpObject(const rtl::TObject& object, std::string& out, int depth) {
    for (const rtl::PropInfo* p : object.GetClassInfo().AllProps()) {
        if (p->Kind == rtl::TypeKind::Method) continue;
        out += p->Name + '=';
        if (p->Kind == rtl::TypeKind::Class) {
            DumpValue(p->GetObject ? p->GetObject(object) : nullptr, out, depth);
        } else {
            try {
                out += rtl::GetPropText(&object, p->Name);
            } catch (const std::exception&) {
                out += '?';
            }
        }
        out += '\n';
    }
}

// Each component starts a "#Name" block and is followed by everything it owns, depth first. The
// snapshot therefore covers the whole ownership tree, so a change anywhere in it makes two
// snapshots differ.
void DumpTree(const rtl::TComponent& component, std::string& out) {
    out += "#" + component.Name() + '\n';
    DumpObject(component, out, 0);
    for (const rtl::TComponent* owned : component.ComponentList()) DumpTree(*owned, out);
}

std::string Snapshot(const ui::TCustomForm& form) {
    std::string out;
    DumpTree(form, out);
    return out;
}

// Applies one attribute to a component with the language controller's own readers.
void Apply(rtl::TComponent& component, const std::string& path, const std::string& value) {
    // The attribute is placed on a throwaway element, so the reader receives it in the same form
    // it would have on an element of a language file.
    try {
        xml::Document scratch;
        xml::Node element = scratch.CreateElement("attribute");
        element.SetAttribute(path, value);
        scratch.AppendChild(element);
        TReaderFactory::CreateReader(&component, element)->ReadAll();
    } catch (const std::exception&) {
        // A path that is no attribute name applies nowhere.
    }
}

// Declared from weakest to strongest, so std::max in CheckAttributes keeps the best result across
// targets.
enum class Reach { Nothing, BadValue, Applies };

// Whether the attribute path=value reaches a property of the component on the form: setting it
// changes what the form publishes. When the value changes nothing, values that do change a
// property show that the path leads somewhere; the value applies when setting it again after
// one of them changes the form back.
Reach Probe(ui::TCustomForm& form, rtl::TComponent& component, const std::string& path, const std::string& value) {
    // Example: Caption="OK" on a button whose caption is already "OK". The snapshot does not
    // change, so probing starts. The probe text changes the caption, and re-applying "OK" changes
    // it back, so the result is Applies. With Width="wide", probe "0" changes the width, but
    // "wide" cannot undo it, so the result is BadValue.
    const std::string before = Snapshot(form);
    Apply(component, path, value);
    const std::string after = Snapshot(form);
    if (after != before) return Reach::Applies;
    // The first probe that changes the snapshot decides the result. A probe equal to the value is
    // skipped, because it cannot differ from it. Probes leave the form altered.
    for (const char* probe : {"kpa-langcheck probe", "0", "1", "[]"}) {
        if (value == probe) continue;
        Apply(component, path, probe);
        const std::string probed = Snapshot(form);
        if (probed == after) continue;
        Apply(component, path, value);
        // The value applies only if writing it again moves the snapshot away from the probed
        // state.
        return Snapshot(form) != probed ? Reach::Applies : Reach::BadValue;
    }
    // No probe changed anything, so the path reaches no property.
    return Reach::Nothing;
}

// Searches depth first in the order of the component itself, then its owned components in list
// order, and returns the first match.
rtl::TComponent* FindNamed(rtl::TComponent& component, const std::string& name) {
    // An element's tag names a component exactly, as the controller's path expression does.
    if (component.Name() == name) return &component;
    for (rtl::TComponent* owned : component.ComponentList()) {
        if (rtl::TComponent* found = FindNamed(*owned, name)) return found;
    }
    return nullptr;
}

// ---- Files -------------------------------------------------------------------------------------

struct LangFile {
    // Missing is the default because files_[name] creates entries for classes that have no file.
    // Later lookups therefore read such a class as "no file".
    enum State { Missing, Unreadable, Loaded } state = Missing;
    std::string reason;
    xml::Document document;
};

// "//name" selects the first element with that tag in document order. A name the expression parser
// rejects throws, and the empty node it yields is treated as absent.
xml::Node FirstElementNamed(const xml::Document& document, const std::string& name) {
    try {
        return document.SelectSingleNode("//" + name);
    } catch (const std::exception&) {
        return {};
    }
}

bool HasAttribute(const xml::Node& element, const std::string& path) {
    const xml::NamedNodeMap attributes = element.Attributes();
    for (int i = 0; i < attributes.Length(); ++i) {
        if (rtl::SameText(attributes.Item(i).NodeName(), path)) return true;
    }
    return false;
}

// Whether the file translates the text: the document element or the first element named after
// the form carries it for the form, the first element named after a component for that one.
bool Covers(const xml::Document& document, const std::string& formName, const DesignText& text) {
    std::vector<xml::Node> elements;
    if (text.Component.empty()) {
        elements.push_back(document.DocumentElement());
        if (!formName.empty()) elements.push_back(FirstElementNamed(document, formName));
    } else {
        elements.push_back(FirstElementNamed(document, text.Component));
    }
    // Lookups that found nothing give empty nodes, and these are skipped.
    return std::any_of(elements.begin(), elements.end(), [&](const xml::Node& e) { return e && HasAttribute(e, text.Path); });
}

// Collects every descendant element of parent, but not parent itself, in document order with each
// parent before its children. The first occurrence of a tag in this list is the one
// FirstElementNamed returns.
void Elements(const xml::Node& parent, std::vector<xml::Node>& out) {
    const xml::NodeList children = parent.ChildNodes();
    for (int i = 0; i < children.Length(); ++i) {
        const xml::Node child = children.Item(i);
        if (child.Type() != xml::NodeType::Element) continue;
        out.push_back(child);
        Elements(child, out);
    }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// ---- The forms -----------------------------------------------------------------------------------

struct FormInfo {
    FormMaker Make;
    std::string ClassName;
    std::string Name;
    std::vector<std::string> Chain;
    std::vector<DesignText> Texts;
    // For each text, the first class of the chain whose file may translate it: the class after
    // the last ancestor (among those created) whose design lacks the text or has another value.
    std::vector<size_t> From;
};

// Each form is created and then freed at the end of its iteration. Afterwards, for each text,
// every ancestor in the chain that was also created and whose texts lack an equal DesignText moves
// From past itself. Example: with chain TTGForm, TfrmBaseGene, TMyForm and a text that
// TfrmBaseGene lacks, From is 2, so only TMyForm.Lng may translate it. If all ancestors have the
// text, From stays 0.
std::vector<FormInfo> LearnForms(const std::vector<FormMaker>& makers) {
    std::vector<FormInfo> forms;
    for (const FormMaker& make : makers) {
        const FormPtr form(make());
        FormInfo info{make, form->ClassName(), form->Name(), ClassChain(*form), DesignTexts(*form), {}};
        forms.push_back(std::move(info));
    }
    for (FormInfo& f : forms) {
        for (const DesignText& text : f.Texts) {
            size_t from = 0;
            for (size_t i = 0; i + 1 < f.Chain.size(); ++i) {
                // An ancestor that was not created is skipped, so it never moves From.
                const auto ancestor = std::find_if(forms.begin(), forms.end(), [&](const FormInfo& a) { return a.ClassName == f.Chain[i]; });
                if (ancestor == forms.end()) continue;
                if (std::find(ancestor->Texts.begin(), ancestor->Texts.end(), text) == ancestor->Texts.end()) from = i + 1;
            }
            f.From.push_back(from);
        }
    }
    return forms;
}

class Checker {
public:
    // known_ holds every chain class and every message section once, in first-seen order. It
    // decides which files are loaded and which files count as unknown.
    Checker(const std::string& folder, const std::vector<FormMaker>& makers, const std::vector<TLangKey>& keys)
        : folder_(folder), forms_(LearnForms(makers)), keys_(keys) {
        for (const FormInfo& f : forms_) {
            for (const std::string& c : f.Chain) AddKnown(c);
        }
        for (const TLangKey& key : keys_) AddKnown(key.Section);
    }

    // Languages are checked in the order given by Languages(), and all findings collect in
    // findings_.
    std::vector<std::string> Run() {
        for (const std::string& language : Languages()) CheckLanguage(language);
        return findings_;
    }

private:
    void AddKnown(const std::string& name) {
        if (std::find(known_.begin(), known_.end(), name) == known_.end()) known_.push_back(name);
    }
    void Report(std::string line) { findings_.push_back(std::move(line)); }

    // files_ is cleared so that no state carries over from the previous language. Files are loaded
    // before any check runs, because every check reads their state from files_.
    void CheckLanguage(const std::string& language) {
        const fs::path dir = fs::path(folder_) / language;
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) {
            Report(language + "/: no such folder");
            return;
        }
        lang_ = language;
        files_.clear();
        for (const std::string& name : known_) {
            LangFile& file = files_[name];
            const fs::path path = dir / (name + ".Lng");
            // When the existence test itself fails, the file is treated as missing.
            if (!fs::exists(path, ec)) continue;
            if (file.document.Load(path.string())) {
                file.state = LangFile::Loaded;
            } else {
                file.state = LangFile::Unreadable;
                file.reason = rtl::Trim(file.document.ParseError().Reason);
                Report(FileName(name) + ": cannot be read: " + file.reason);
            }
        }
        ReportUnknownFiles(dir);
        for (const FormInfo& form : forms_) CheckTranslations(form);
        CheckKeys();
        for (const std::string& name : known_) {
            if (files_[name].state == LangFile::Loaded) CheckElements(name, files_[name].document);
        }
    }

    std::string FileName(const std::string& className) const { return lang_ + "/" + className + ".Lng"; }

    // Directory order is unspecified, so unknown stems are sorted to keep the output stable. The
    // extension is compared exactly, so a file ending in ".lng" is not looked at.
    void ReportUnknownFiles(const fs::path& dir) {
        std::vector<std::string> unknown;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
            const fs::path& p = entry.path();
            if (!entry.is_regular_file(ec) || p.extension() != ".Lng") continue;
            const std::string stem = p.stem().string();
            if (std::find(known_.begin(), known_.end(), stem) == known_.end()) unknown.push_back(stem);
        }
        std::sort(unknown.begin(), unknown.end());
        for (const std::string& stem : unknown) Report(FileName(stem) + ": no form class or message section of that name");
    }

    // For text t, only the files from From[t] up to the form's own class are searched. Example
    // finding: ENG TMyForm: btnOk Caption "OK" is not translated (expected in TfrmBaseGene.Lng or
    // TMyForm.Lng).
    void CheckTranslations(const FormInfo& form) {
        for (size_t t = 0; t < form.Texts.size(); ++t) {
            const DesignText& text = form.Texts[t];
            bool covered = false;
            bool unreadable = false;
            std::string where;
            for (size_t i = form.From[t]; i < form.Chain.size(); ++i) {
                const LangFile& file = files_[form.Chain[i]];
                // A file that cannot be read has been reported; what it may hold is unknown.
                if (file.state == LangFile::Unreadable) unreadable = true;
                if (file.state == LangFile::Loaded && Covers(file.document, form.Name, text)) covered = true;
                where += (where.empty() ? "" : " or ") + form.Chain[i] + ".Lng";
            }
            if (covered || unreadable) continue;
            const std::string what = text.Component.empty() ? std::string("form") : text.Component;
            Report(lang_ + " " + form.ClassName + ": " + what + " " + text.Path + " " + Quoted(text.Value) +
                   " is not translated (expected in " + where + ")");
        }
    }

    // A section whose file is missing reports every one of its keys. An unreadable file is skipped
    // because it was already reported, and a query that throws counts as not found.
    void CheckKeys() {
        for (const TLangKey& key : keys_) {
            const LangFile& file = files_[key.Section];
            if (file.state == LangFile::Unreadable) continue;
            bool found = false;
            if (file.state == LangFile::Loaded) {
                try {
                    // As the module reads a message: the first attribute Msg of an element so named.
                    const xml::Node text = file.document.SelectSingleNode("//" + std::string(key.Ident) + "/@Msg");
                    found = text && text.Type() == xml::NodeType::Attribute;
                } catch (const std::exception&) {
                    found = false;
                }
            }
            if (!found) {
                Report(FileName(key.Section) + ": message " + key.Ident + " is missing (default " + Quoted(key.Default) + ")");
            }
        }
    }

    // Attributes on the document element are probed against the whole forms. Each other element is
    // probed against the components that carry its tag.
    void CheckElements(const std::string& className, const xml::Document& document) {
        // The forms this file translates, made afresh: the probes change them.
        std::vector<FormPtr> scratch;
        for (const FormInfo& form : forms_) {
            if (std::find(form.Chain.begin(), form.Chain.end(), className) != form.Chain.end()) scratch.emplace_back(form.Make());
        }
        std::set<std::string> keys;
        for (const TLangKey& key : keys_) {
            if (key.Section == className) keys.insert(key.Ident);
        }
        const std::string file = FileName(className);
        const xml::Node root = document.DocumentElement();

        std::vector<std::pair<ui::TCustomForm*, rtl::TComponent*>> forms;
        for (FormPtr& f : scratch) forms.emplace_back(f.get(), f.get());
        CheckAttributes(file, "document element", root, forms);

        std::vector<xml::Node> elements;
        Elements(root, elements);
        std::set<std::string> seen;
        for (const xml::Node& element : elements) {
            const std::string tag = element.NodeName();
            // This test runs before the message test, so repeated message elements are reported
            // too.
            if (!seen.insert(tag).second) {
                Report(file + ": element " + tag + " comes again; only the first one is read");
                continue;
            }
            // A message element is not probed. Only its attribute names are checked.
            if (keys.count(tag)) {
                const xml::NamedNodeMap attributes = element.Attributes();
                for (int i = 0; i < attributes.Length(); ++i) {
                    const std::string name = attributes.Item(i).NodeName();
                    if (name != "Msg") Report(file + ": " + tag + " attribute " + name + " is not read (a message is in Msg)");
                }
                continue;
            }
            std::vector<std::pair<ui::TCustomForm*, rtl::TComponent*>> targets;
            for (FormPtr& f : scratch) {
                if (rtl::TComponent* c = FindNamed(*f, tag)) targets.emplace_back(f.get(), c);
            }
            if (targets.empty()) {
                Report(file + ": element " + tag + " matches no component or message key");
                continue;
            }
            CheckAttributes(file, tag, element, targets);
        }
    }

    // One target where the attribute applies is enough. The targets share scratch forms, so each
    // probe starts from the state the earlier probes left behind.
    void CheckAttributes(const std::string& file, const std::string& what, const xml::Node& element,
                         const std::vector<std::pair<ui::TCustomForm*, rtl::TComponent*>>& targets) {
        const xml::NamedNodeMap attributes = element.Attributes();
        for (int i = 0; i < attributes.Length(); ++i) {
            const std::string name = attributes.Item(i).NodeName();
            const std::string value = attributes.Item(i).Text();
            Reach best = Reach::Nothing;
            for (const auto& [form, component] : targets) best = std::max(best, Probe(*form, *component, name, value));
            if (best == Reach::Nothing) Report(file + ": " + what + " attribute " + name + " matches no property");
            if (best == Reach::BadValue) Report(file + ": " + what + " attribute " + name + "=" + Quoted(value) + " cannot be set");
        }
    }

    std::string folder_;
    // Learned once in the constructor and reused for every language.
    std::vector<FormInfo> forms_;
    std::vector<TLangKey> keys_;
    std::vector<std::string> known_;  // the classes and message sections that may have a file
    std::string lang_;
    // Holds the per-language load state, keyed by class or section name.
    std::map<std::string, LangFile> files_;
    std::vector<std::string> findings_;
};

}  // namespace

// Creates the registered form once to learn its chain and frees it when the block ends. Then,
// following the chain from its base, it adds a maker for each ancestor that can be created alone,
// and puts the registered form last. Example: a chain of TTGForm, TfrmBaseGene, TMyForm gives
// makers for TTGForm, TfrmBaseGene and the registered form.
std::vector<FormMaker> ModuleForms(TfrmBaseGene* (*registered)(rtl::TComponent* owner)) {
    if (!registered) return {};
    const FormMaker make = [registered] { return static_cast<ui::TCustomForm*>(registered(nullptr)); };
    std::vector<std::string> chain;
    {
        const FormPtr form(make());
        chain = ClassChain(*form);
    }
    std::vector<FormMaker> forms;
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        for (const auto& [name, maker] : CreatableAlone()) {
            if (name == chain[i]) forms.push_back(maker);
        }
    }
    forms.push_back(make);
    return forms;
}

// The language subfolder names, in the order in which they are checked.
const std::vector<std::string>& Languages() {
    static const std::vector<std::string> languages{"CHS", "CHT", "ENG"};
    return languages;
}

// Inserting at the front puts the base class first and the form's own class last. Example: TMyForm
// from TfrmBaseGene from TTGForm from TForm gives [TTGForm, TfrmBaseGene, TMyForm]. If TForm never
// appears, the walk continues to the root.
std::vector<std::string> ClassChain(const rtl::TComponent& form) {
    std::vector<std::string> chain;
    for (const rtl::ClassInfo* c = &form.GetClassInfo(); c && c->Name != "TForm"; c = c->Parent) {
        chain.insert(chain.begin(), c->Name);
    }
    return chain;
}

// The form's own texts carry an empty component name. Only the form's own component list is read,
// and unlike DumpTree this does not descend into what those components own.
std::vector<DesignText> DesignTexts(const ui::TCustomForm& form) {
    std::vector<DesignText> texts;
    AddTexts(form, "", texts);
    for (const rtl::TComponent* c : form.ComponentList()) {
        // A component without a name has no element that could translate it.
        if (!c->Name().empty()) AddTexts(*c, c->Name(), texts);
    }
    return texts;
}

std::vector<std::string> CheckLanguageFolder(const std::string& folder, const std::vector<FormMaker>& forms,
                                             const std::vector<TLangKey>& keys) {
    // The Checker is a temporary, so it and its forms are gone before the pending application
    // messages are processed.
    std::vector<std::string> findings = Checker(folder, forms, keys).Run();
    ui::Application().ProcessMessages();
    return findings;
}

}  // namespace langcheck
