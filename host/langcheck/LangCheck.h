// The translation check of kpa-langcheck: creates the module's forms in this process and holds
// the language files of a MultiLanguage folder against them (docs/langcheck.md).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "module/language/LangKeys.h"

namespace rtl {
class TComponent;
}
namespace ui {
class TCustomForm;
}
class TfrmBaseGene;

namespace langcheck {

// Makes a new form of one class, owned by nobody.
using FormMaker = std::function<ui::TCustomForm*()>;

// The forms to check: the one that `registered` makes (the module's registered form class) and
// every class of its chain that can be created alone, root-most first, the registered one last.
std::vector<FormMaker> ModuleForms(TfrmBaseGene* (*registered)(rtl::TComponent* owner));

// The language folders below a MultiLanguage folder, in the order they are checked.
const std::vector<std::string>& Languages();

// The classes whose language files translate a form of this class, root-most first: its class
// and its ancestors below TForm.
std::vector<std::string> ClassChain(const rtl::TComponent& form);

// One text of a form's design that the language files should translate.
struct DesignText {
    std::string Component;  // the component's name; empty for the form itself
    std::string Path;       // Caption, Hint, Columns_0.Caption, Items_2, Lines_0
    std::string Value;
    friend bool operator==(const DesignText&, const DesignText&) = default;
};

// The texts of the form and of the named components it owns: non-empty captions and hints,
// list-view column captions, and the lines of Items and Lines lists.
std::vector<DesignText> DesignTexts(const ui::TCustomForm& form);

// Checks the language files below `folder` against the forms and the message keys; one line per
// finding, none when every file is complete and every element and attribute applies.
std::vector<std::string> CheckLanguageFolder(const std::string& folder, const std::vector<FormMaker>& forms,
                                             const std::vector<TLangKey>& keys);

}  // namespace langcheck
