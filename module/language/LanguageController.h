// The language controller: translates forms from XML language files, one file per form class in
// the folder of the interface language, and reads message texts from the same files.
//
// The folder is RootPath of the client (dtClient) or server (dtServer) configuration +
// "MultiLanguage/" + "CHS", "CHT" or "ENG" (interface code page 936, 950, 437) + "/"; the file of
// a package name N is that folder + N + ".Lng". The document element's attributes apply to the
// form, an element named after a component to that component, an element named after a message
// key holds the text in its attribute "Msg". An attribute's name is a property path (Caption,
// Font.Name, Items_3, Columns_0.Caption), its value the text to put there.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "module/lib/LibStrs.h"     // HasProperty, shared with the runtime library
#include "module/lib/StewardINI.h"  // TDesignType
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variants.h"
#include "platform/xml/XmlDom.h"

class LanguageControllerError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "LanguageControllerError"; }
};

// (xComponent, xComponentNode): the component and the element applied to it.
using TLoadComponentEvent = rtl::TEvent<rtl::TComponent*, const xml::Node&>;

// ---- Language folder and files ------------------------------------------------------------------

// "CHS", "CHT", "ENG" for the interface code pages "936", "950", "437"; empty for any other.
std::string LanguageCode(const std::string& uiCodePage);
// The folder of the language files for that configuration, ending in "/"; empty when the code
// page has no language or the folder does not exist (file names are then bare).
std::string LanguageFolder(TDesignType designType);
std::string LanguageFileName(TDesignType designType, const std::string& packageName);

// ---- Properties by name ----------------------------------------------------------------------------

// Sets the published string property of that name; anything else (no object, no such property, a
// property of another kind or read-only) does nothing.
void SetStringProperty(rtl::TObject* component, std::string_view name, const std::string& value);
// Follows the object properties of a dotted path ("Font.Color") and sets the last one from text:
// identifiers of integer types (clRed) as their number, enumerations and sets trimmed. False,
// with nothing changed, when the path or the value does not fit; never raises.
bool SetPropertyByPath(rtl::TObject* object, std::string_view path, const std::string& value);

// ---- Readers of one component ------------------------------------------------------------------------

// Applies the attributes of one element to one component.
class ILangRead {
public:
    virtual ~ILangRead() = default;
    virtual rtl::TComponent* GetComponent() const = 0;
    virtual xml::Node GetNode() const = 0;
    virtual void SetComponent(rtl::TComponent* component) = 0;
    virtual void SetNode(const xml::Node& node) = 0;
    // One attribute, by position (an integer) or by name (a text); any other argument, or an
    // attribute that is not there, reads nothing. An attribute that does not fit is ignored.
    virtual void ReadItem(const rtl::Variant& index) = 0;
    // Every attribute, from the first.
    virtual void ReadAll() = 0;
};

class TComponentRead : public ILangRead {
public:
    TComponentRead(rtl::TComponent* component, const xml::Node& node) : component_(component), node_(node) {}

    rtl::TComponent* GetComponent() const override { return component_; }
    xml::Node GetNode() const override { return node_; }
    void SetComponent(rtl::TComponent* component) override { component_ = component; }
    void SetNode(const xml::Node& node) override { node_ = node; }
    void ReadItem(const rtl::Variant& index) override;
    void ReadAll() override;

private:
    rtl::TComponent* component_;
    xml::Node node_;
};

// The platform's combo boxes: the selected item stays selected while the lines are replaced.
class TCustomComboBoxRead : public TComponentRead {
public:
    using TComponentRead::TComponentRead;
    void ReadAll() override;
};

// The data-aware combo boxes of the outside grid package (class TwwDBCustomComboBox and its
// descendants): the same, through the published ItemIndex, since the class is not ours.
class TwwDBCustomComboBoxRead : public TComponentRead {
public:
    using TComponentRead::TComponentRead;
    void ReadAll() override;
};

class TReaderFactory {
public:
    static std::unique_ptr<ILangRead> CreateReader(rtl::TComponent* component, const xml::Node& node);
};

// Applies an open language document to a component and to everything it owns.
class TLangReader : public std::enable_shared_from_this<TLangReader> {
public:
    TLangReader(xml::Document document, const rtl::TStringList& excludeControls,
                TLoadComponentEvent beforeLoadComponent, TLoadComponentEvent afterLoadComponent);

    // The document element applies to a form (or data module); the first element named after a
    // component, wherever it stands, to that component unless it is excluded; then the same for
    // each owned component, in order.
    void ReadComponent(rtl::TComponent* component);

    const xml::Document& Document() const noexcept { return document_; }
    rtl::TStringList& ExcludeControls() noexcept { return excludeControls_; }
    bool IsExcluded(std::string_view componentName) const;

    TLoadComponentEvent BeforeLoadComponent;
    TLoadComponentEvent AfterLoadComponent;

private:
    void Apply(rtl::TComponent* component, const xml::Node& element);
    xml::Document document_;
    rtl::TStringList excludeControls_;
};

// ---- The controller ---------------------------------------------------------------------------------

// Opens one language file at a time. Setting LangPackageName chooses the file (and closes);
// Active opens and closes it; GetReader hands out the reader of the open document.
class TLanguageController : public rtl::TComponent {
public:
    explicit TLanguageController(rtl::TComponent* owner);
    static const rtl::ClassInfo& StaticClassInfo();
    const rtl::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    // True when a document with a document element is open. Opening raises
    // LanguageControllerError ("Cannot Find File %s!" without a file name, else the parser's
    // reason) and leaves the controller closed. While the controller is being loaded the value is
    // only recorded, and applied when loading is complete.
    bool Active() const;
    void SetActive(bool v);
    const std::string& LangPackageName() const noexcept { return packageName_; }
    void SetLangPackageName(const std::string& v);
    TDesignType DesignType() const noexcept { return designType_; }
    void SetDesignType(TDesignType v);
    // Names of components that are never translated (the components they own still are).
    rtl::TStrings* ExcludeControls() const noexcept { return excludeControls_.get(); }
    void SetExcludeControls(rtl::TStrings* v);

    const std::string& FileName() const noexcept { return fileName_; }
    // The open document; nullptr when closed.
    const xml::Document* XMLDocument() const noexcept { return document_ ? &*document_ : nullptr; }
    // Raises LanguageControllerError "No active LanguageController!" when closed.
    TLangReader* GetReader();

    rtl::TNotifyEvent BeforeOpen;
    rtl::TNotifyEvent AfterOpen;
    rtl::TNotifyEvent BeforeClose;
    rtl::TNotifyEvent AfterClose;
    TLoadComponentEvent BeforeLoadComponent;
    TLoadComponentEvent AfterLoadComponent;

protected:
    void Loaded() override;
    void Destroy() override;

private:
    void Open();
    void Close();
    void Drop() noexcept;
    void ChooseFile(const std::string& packageName);
    std::string fileName_;
    std::string packageName_;
    std::optional<xml::Document> document_;
    std::shared_ptr<TLangReader> reader_;
    std::unique_ptr<rtl::TStrings> excludeControls_;
    TDesignType designType_ = dtClient;
    bool streamedActive_ = false;
};

// The controller as forms hold it, with its published properties.
class TTgLangController : public TLanguageController {
public:
    explicit TTgLangController(rtl::TComponent* owner) : TLanguageController(owner) {}
    static const rtl::ClassInfo& StaticClassInfo();
    const rtl::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
};

// The attribute "Msg" of the first element named key in the language file of packageName; the
// default when the file is missing or unreadable, or holds no such text.
std::string ReadLangMsg(TDesignType designType, const std::string& packageName, const std::string& key,
                        const std::string& def);
