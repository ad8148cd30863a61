/*
 * Wraps libxml2 as a small DOM. A Document owns a DocState whose Tree holds the libxml2 document,
 * and every Node, NodeList and NamedNodeMap carries a Ref to that state and tree, so a tree
 * outlives a reload while any handle holds it. Load and LoadXML bring the input to bytes libxml2
 * can read, stripping a UTF-8 byte order mark and decoding GBK and Big5 to UTF-8, then hand them
 * to Parse. Parse refuses external entities, keeps the first fatal error and, on failure, leaves
 * an empty tree with that error. Name look-ups use a sorted index of the elements that AppendChild
 * discards.
 */
#include "platform/xml/XmlDom.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <mutex>
#include <optional>

#include "platform/rtl/CodePages.h"

namespace xml {

namespace detail {

// One libxml2 tree and the nodes created for it that are not (or not yet) attached to it.
// Every handle into the tree holds it, so nothing is freed while a handle can reach it.
struct Tree {
    xmlDocPtr doc = nullptr;
    // Elements made by CreateElement; the destructor frees those still without a parent, since
    // xmlFreeDoc frees only nodes linked into the document.
    std::vector<xmlNodePtr> created;
    // The elements without a namespace, ordered by name and, within a name, in document order:
    // made at the first look-up by name, dropped whenever a node is appended to the tree.
    struct Named {
        std::string_view name;  // the node's own name, alive as long as the tree
        xmlNodePtr node;
    };
    // Empty until ElementsByName builds it; AppendChild resets it so the next look-up rebuilds it.
    std::optional<std::vector<Named>> byName;

    explicit Tree(xmlDocPtr d) : doc(d) {}
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    ~Tree() {
        // Collect the detached ones first: freeing one may free others appended below it.
        std::vector<xmlNodePtr> detached;
        for (xmlNodePtr n : created)
            if (n->parent == nullptr) detached.push_back(n);
        for (xmlNodePtr n : detached) xmlFreeNode(n);
        xmlFreeDoc(doc);
    }
};

// The state a Document and its handles share; OwnerDocument rebuilds a Document over it from a
// handle's Ref.
struct DocState {
    std::shared_ptr<Tree> tree;
    bool validateOnParse = false;
    bool preserveWhiteSpace = false;
    // The outcome of the last Load, LoadXML or Parse: reset on success, filled on failure.
    XmlParseError error;
};

}  // namespace detail

namespace {

using detail::DocState;
using detail::Tree;

// The parse running on this thread. Its address marks our parser contexts (libxml2 copies
// _private into the contexts it makes for entities), and it keeps the parse's first fatal
// error: the cause, where the context's last error is often only a consequence.
struct ParseState {
    bool haveError = false;
    int code = 0;
    std::string message;
    int line = 0;
    int column = 0;
};
// Set by Parse for the length of one parse and restored afterwards, even when an exception leaves
// Parse.
thread_local ParseState* activeParse = nullptr;
// The loader that was installed before ours; it still serves parser contexts that are not ours.
xmlExternalEntityLoader previousLoader = nullptr;

// Our documents load nothing from outside: no external DTD, no external entity, no network.
xmlParserInputPtr RefusingEntityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    // A context of our running parse gets nothing, so any external DTD or entity fails to load;
    // other libxml2 users in the process keep the earlier loader.
    if (ctxt != nullptr && activeParse != nullptr && ctxt->_private == activeParse) return nullptr;
    return previousLoader ? previousLoader(url, id, ctxt) : nullptr;
}

// Set on path contexts so evaluation errors are not printed; SelectNodes reads the message from
// the context afterwards.
void SilentStructuredError(void*, xmlErrorPtr) {}

std::string TrimmedMessage(const char* message);

// Keeps errors in the context instead of printing them, noting the first fatal one.
void RecordParseError(void*, xmlErrorPtr e) {
    ParseState* st = activeParse;
    // Only the first fatal error is kept; warnings, recoverable errors and later fatal ones are
    // ignored. libxml2 gives the column in int2.
    if (st == nullptr || e == nullptr || st->haveError || e->level != XML_ERR_FATAL) return;
    st->haveError = true;
    st->code = e->code;
    st->line = e->line;
    st->column = e->int2;
    // Building the message can throw, and no exception may cross back into libxml2's C code.
    try {
        st->message = TrimmedMessage(e->message);
    } catch (...) {
        // Called from C; the code alone must do.
    }
}

// Runs once per process, whichever thread calls first; the entity loader is global to libxml2, so
// the previous one is kept for contexts that are not ours.
void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        previousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(RefusingEntityLoader);
    });
}

const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
const char* C(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// Takes ownership of a string libxml2 allocated and frees it; null gives an empty string.
std::string TakeXmlString(xmlChar* s) {
    if (s == nullptr) return {};
    std::string out(C(s));
    xmlFree(s);
    return out;
}

// Strings reach libxml2 as C strings, where an embedded NUL would silently cut them short, so such
// input throws instead.
std::string NulFree(std::string_view s, const char* what) {
    if (s.find('\0') != std::string_view::npos) throw EXmlError(std::string(what) + " holds a NUL character");
    return std::string(s);
}

void SetUtf8Encoding(xmlDocPtr doc) {
    // The tree holds UTF-8 whatever the source was; saying so makes the serialiser write the
    // characters as they are instead of character references.
    if (doc->encoding) xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
}

// If allocating the Tree throws, the document would have no owner, so it is freed before the
// exception goes on.
std::shared_ptr<Tree> AdoptTree(xmlDocPtr doc) {
    try {
        return std::make_shared<Tree>(doc);
    } catch (...) {
        xmlFreeDoc(doc);
        throw;
    }
}

std::shared_ptr<Tree> NewEmptyTree() {
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (doc == nullptr) throw std::bad_alloc();
    SetUtf8Encoding(doc);
    return AdoptTree(doc);
}

bool IsBlank(const xmlChar* s) {
    // Null content counts as blank; only space, tab, CR and LF are blank, as XML defines white
    // space.
    if (s == nullptr) return true;
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    return true;
}

// Drops text nodes made only of white space, as the system's parser does unless asked to
// preserve white space; xml:space="preserve" keeps them.
void DropBlankText(xmlNodePtr parent) {
    xmlNodePtr child = parent->children;
    while (child != nullptr) {
        xmlNodePtr next = child->next;
        // xmlNodeGetSpacePreserve looks up the nearest xml:space on the parent or its ancestors;
        // only 1, preserve, keeps blank text, while default or no setting drops it.
        if (child->type == XML_TEXT_NODE && IsBlank(child->content) && xmlNodeGetSpacePreserve(parent) != 1) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            DropBlankText(child);
        }
        child = next;
    }
}

std::string Serialise(xmlNodePtr node) {
    // Each exit frees the buffer; the save context is closed before the buffer is read so all
    // output has reached it.
    xmlBufferPtr buf = xmlBufferCreate();
    if (buf == nullptr) throw std::bad_alloc();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    if (save == nullptr) {
        xmlBufferFree(buf);
        throw EXmlError("cannot serialise the node");
    }
    xmlSaveTree(save, node);
    xmlSaveClose(save);
    std::string out(C(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return out;
}

std::string QualifiedName(xmlNodePtr n) {
    // For example, element item in a namespace with prefix x gives x:item; with no prefix, just
    // item.
    std::string name = n->name ? C(n->name) : "";
    if (n->ns != nullptr && n->ns->prefix != nullptr) return std::string(C(n->ns->prefix)) + ":" + name;
    return name;
}

// Matches the name as written, prefix included, in the element's attribute order; any other node
// kind has no attributes here.
xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view name) {
    if (element->type != XML_ELEMENT_NODE) return nullptr;
    for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next)
        if (QualifiedName(reinterpret_cast<xmlNodePtr>(a)) == name) return a;
    return nullptr;
}

bool IsContainer(xmlNodePtr n) { return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE; }

// The elements below parent, depth first in document order, as the descendant axis visits them.
void CollectElements(xmlNodePtr parent, std::vector<Tree::Named>& out) {
    for (xmlNodePtr c = parent->children; c != nullptr; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        // Elements in a namespace are left out of the index, but their descendants are still
        // visited.
        if (c->ns == nullptr) out.push_back({C(c->name), c});
        CollectElements(c, out);
    }
}

const std::vector<Tree::Named>& ElementsByName(Tree& tree) {
    if (!tree.byName) {
        std::vector<Tree::Named> all;
        CollectElements(reinterpret_cast<xmlNodePtr>(tree.doc), all);
        // Stable, so elements sharing a name keep document order: <a><b/><a/></a> collects outer
        // a, b, inner a and sorts to outer a, inner a, b.
        std::stable_sort(all.begin(), all.end(), [](const Tree::Named& a, const Tree::Named& b) { return a.name < b.name; });
        tree.byName = std::move(all);
    }
    return *tree.byName;
}

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Links child last under parent without merging it into a neighbouring text node (libxml2's
// xmlAddChild would merge and free it, leaving handles to it dangling).
void LinkLast(xmlNodePtr parent, xmlNodePtr child) {
    // Removes the child from any old place first, so appending a node that is already linked moves
    // it.
    xmlUnlinkNode(child);
    child->parent = parent;
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last != nullptr)
        parent->last->next = child;
    else
        parent->children = child;
    parent->last = child;
}

// libxml2 messages end with a newline; trailing newlines, carriage returns and spaces are removed,
// and null gives an empty string.
std::string TrimmedMessage(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// The encoding named in the declaration at the start of the bytes, or empty.
std::string DeclaredEncoding(std::string_view bytes) {
    // Only a declaration at the very first byte counts, and any malformed step returns empty; for
    // <?xml version="1.0" encoding='gbk'?> the result is gbk.
    if (bytes.substr(0, 5) != "<?xml") return {};
    std::size_t end = bytes.find("?>");
    if (end == std::string_view::npos) return {};
    std::string_view decl = bytes.substr(0, end);
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    std::size_t i = at + 8;
    auto skipBlanks = [&] {
        while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t' || decl[i] == '\r' || decl[i] == '\n')) ++i;
    };
    skipBlanks();
    if (i >= decl.size() || decl[i] != '=') return {};
    ++i;
    skipBlanks();
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
    char quote = decl[i++];
    std::size_t close = decl.find(quote, i);
    if (close == std::string_view::npos) return {};
    return std::string(decl.substr(i, close - i));
}

// The Windows code page whose Microsoft table decodes a declared encoding, or 0 to leave the
// bytes to libxml2. GB2312 is read as its superset GBK, as the system's parser reads it.
int CodePageOfEncoding(std::string enc) {
    // Case is ignored: GB2312 and Gb2312 both give the GBK code page.
    enc = rtl::LowerCase(enc);
    for (const char* name : {"gb2312", "gbk", "cp936", "windows-936", "ms936", "x-gbk", "gb_2312-80", "csgb2312"})
        if (enc == name) return rtl::CP_GBK;
    for (const char* name : {"big5", "cp950", "windows-950", "ms950", "x-big5", "csbig5"})
        if (enc == name) return rtl::CP_BIG5;
    return 0;
}

}  // namespace

// Checks a name without a prefix, so a:b is not valid and the name look-ups given it find nothing;
// empty text and text with NUL are refused before reaching libxml2.
bool IsValidName(std::string_view text) {
    if (text.empty() || text.find('\0') != std::string_view::npos) return false;
    const std::string name(text);
    return xmlValidateNCName(X(name), 0) == 0;
}

// ---- Node ------------------------------------------------------------------------------------

void* Node::Checked() const {
    if (node_ == nullptr) throw EXmlError("operation on a null node");
    return node_;
}

NodeType Node::Type() const {
    switch (static_cast<xmlNodePtr>(Checked())->type) {
        case XML_ELEMENT_NODE: return NodeType::Element;
        case XML_ATTRIBUTE_NODE: return NodeType::Attribute;
        case XML_TEXT_NODE: return NodeType::Text;
        case XML_CDATA_SECTION_NODE: return NodeType::CData;
        case XML_PI_NODE: return NodeType::ProcessingInstruction;
        case XML_COMMENT_NODE: return NodeType::Comment;
        case XML_DOCUMENT_NODE: return NodeType::Document;
        case XML_DTD_NODE: return NodeType::DocumentType;
        default: return NodeType::Other;
    }
}

std::string Node::NodeName() const {
    auto n = static_cast<xmlNodePtr>(Checked());
    switch (n->type) {
        case XML_ELEMENT_NODE:
        case XML_ATTRIBUTE_NODE: return QualifiedName(n);
        case XML_TEXT_NODE: return "#text";
        case XML_CDATA_SECTION_NODE: return "#cdata-section";
        case XML_COMMENT_NODE: return "#comment";
        case XML_DOCUMENT_NODE: return "#document";
        default: return n->name ? C(n->name) : "";
    }
}

std::string Node::Text() const {
    // For elements and documents this is all descendant text joined in order; for an attribute,
    // its value.
    return TakeXmlString(xmlNodeGetContent(static_cast<xmlNodePtr>(Checked())));
}

std::string Node::Xml() const {
    auto n = static_cast<xmlNodePtr>(Checked());
    if (n->type == XML_DOCUMENT_NODE) {
        std::string out;
        // Each top-level child is serialised on its own and followed by CR LF, the last one
        // included.
        for (xmlNodePtr c = n->children; c != nullptr; c = c->next) out += Serialise(c) + "\r\n";
        return out;
    }
    std::string out = Serialise(n);
    // libxml2 writes an attribute as it would stand in a tag, after a space; dropping the space
    // makes the text start with the name.
    if (n->type == XML_ATTRIBUTE_NODE && !out.empty() && out.front() == ' ') out.erase(0, 1);
    return out;
}

NodeList Node::SelectNodes(std::string_view xpath) const {
    auto n = static_cast<xmlNodePtr>(Checked());
    std::string expr = NulFree(xpath, "path expression");
    InitLibrary();
    xmlDocPtr doc = n->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(n) : n->doc;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    if (ctx == nullptr) throw std::bad_alloc();
    // Evaluation starts at this node, so a relative path such as item/name is read below it.
    ctx->node = n;
    ctx->error = SilentStructuredError;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(X(expr), ctx);
    // A null result means the expression failed to compile or evaluate; the reason is taken from
    // the context before it is freed.
    if (result == nullptr) {
        std::string reason = TrimmedMessage(ctx->lastError.message);
        xmlXPathFreeContext(ctx);
        throw EXmlError("invalid path expression \"" + expr + "\"" + (reason.empty() ? "" : ": " + reason));
    }
    NodeList list;
    // The list carries this node's Ref, so its nodes keep the tree alive.
    list.doc_ = doc_;
    // A number, string or boolean result, as from count(//a), is refused.
    if (result->type != XPATH_NODESET) {
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(ctx);
        throw EXmlError("the path expression \"" + expr + "\" does not select nodes");
    }
    if (result->nodesetval != nullptr) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr found = result->nodesetval->nodeTab[i];
            // Namespace nodes in a result are temporary copies; they are not part of the tree.
            if (found != nullptr && found->type != XML_NAMESPACE_DECL) list.nodes_.push_back(found);
        }
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(ctx);
    return list;
}

Node Node::SelectSingleNode(std::string_view xpath) const {
    // Item(0) yields a null Node when nothing matches.
    return SelectNodes(xpath).Item(0);
}

NodeList Node::ChildNodes() const {
    // A snapshot: nodes appended later are not in the list. Only elements and documents list
    // children here.
    auto n = static_cast<xmlNodePtr>(Checked());
    NodeList list;
    list.doc_ = doc_;
    if (IsContainer(n))
        for (xmlNodePtr c = n->children; c != nullptr; c = c->next) list.nodes_.push_back(c);
    return list;
}

Node Node::ParentNode() const {
    auto n = static_cast<xmlNodePtr>(Checked());
    // Attributes and documents report no parent, nor do nodes not yet appended anywhere.
    if (n->type == XML_ATTRIBUTE_NODE || n->type == XML_DOCUMENT_NODE || n->parent == nullptr) return {};
    return Node(doc_, n->parent);
}

NamedNodeMap Node::Attributes() const {
    auto n = static_cast<xmlNodePtr>(Checked());
    // On a non-element the map stays without an element and so is empty; otherwise it reads the
    // attributes again on each call and shows later changes.
    NamedNodeMap map;
    if (n->type == XML_ELEMENT_NODE) {
        map.doc_ = doc_;
        map.element_ = n;
    }
    return map;
}

bool Node::HasAttribute(std::string_view name) const {
    return FindAttribute(static_cast<xmlNodePtr>(Checked()), name) != nullptr;
}

std::string Node::GetAttribute(std::string_view name) const {
    xmlAttrPtr a = FindAttribute(static_cast<xmlNodePtr>(Checked()), name);
    // A missing attribute and an empty value both give an empty string; HasAttribute tells them
    // apart.
    return a ? TakeXmlString(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a))) : std::string();
}

void Node::SetAttribute(std::string_view name, std::string_view value) {
    auto n = static_cast<xmlNodePtr>(Checked());
    if (n->type != XML_ELEMENT_NODE) throw EXmlError("attributes can only be set on an element");
    std::string nm = NulFree(name, "attribute name");
    std::string val = NulFree(value, "attribute value");
    // Unlike IsValidName, a prefixed name such as p:x passes here.
    if (xmlValidateQName(X(nm), 0) != 0) throw EXmlError("invalid attribute name \"" + nm + "\"");
    // Replaces the value of an existing attribute in place, so handles to it stay valid.
    if (xmlSetProp(n, X(nm), X(val)) == nullptr) throw EXmlError("cannot set the attribute \"" + nm + "\"");
}

Node Node::AppendChild(const Node& child) {
    auto parent = static_cast<xmlNodePtr>(Checked());
    auto c = static_cast<xmlNodePtr>(child.Checked());
    if (!IsContainer(parent)) throw EXmlError("only elements and documents take children");
    // Only these kinds may be children; attributes, documents and the rest throw.
    switch (c->type) {
        case XML_ELEMENT_NODE:
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE: break;
        default: throw EXmlError("a node of this kind cannot be appended as a child");
    }
    xmlDocPtr parentDoc = parent->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(parent) : parent->doc;
    if (parent->type == XML_DOCUMENT_NODE) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
            throw EXmlError("text cannot stand at the top of a document");
        if (c->type == XML_ELEMENT_NODE) {
            xmlNodePtr root = xmlDocGetRootElement(parentDoc);
            // Appending the current root again is allowed and keeps it the only root.
            if (root != nullptr && root != c) throw EXmlError("a document has only one root element");
        }
    }

    // The index holds node pointers in document order, so it is dropped before the tree changes.
    doc_.tree->byName.reset();
    if (c->doc != parentDoc) {
        // From another tree: names and strings belong to that tree, so copy the node in.
        xmlNodePtr copy = xmlDocCopyNode(c, parentDoc, 1);
        if (copy == nullptr) throw std::bad_alloc();
        LinkLast(parent, copy);
        return Node(doc_, copy);
    }
    // Walks up from the parent: appending A under its own descendant B meets A on the way and
    // throws rather than making a loop.
    for (xmlNodePtr p = parent; p != nullptr; p = p->parent)
        if (p == c) throw EXmlError("a node cannot be appended below itself");
    // Once linked, a node from CreateElement is freed by xmlFreeDoc rather than by the Tree
    // destructor.
    LinkLast(parent, c);
    return Node(doc_, c);
}

Document Node::OwnerDocument() const {
    Checked();
    return Document(doc_.owner);
}

// ---- NodeList and NamedNodeMap -----------------------------------------------------------------

Node NodeList::Item(int i) const {
    if (i < 0 || i >= Length()) return {};
    return Node(doc_, nodes_[static_cast<std::size_t>(i)]);
}

int NamedNodeMap::Length() const noexcept {
    int count = 0;
    if (element_ != nullptr)
        for (xmlAttrPtr a = static_cast<xmlNodePtr>(element_)->properties; a != nullptr; a = a->next) ++count;
    return count;
}

Node NamedNodeMap::Item(int i) const {
    if (element_ == nullptr || i < 0) return {};
    xmlAttrPtr a = static_cast<xmlNodePtr>(element_)->properties;
    // Walks i steps down the attribute list; past its end the result is a null Node.
    for (; a != nullptr && i > 0; a = a->next) --i;
    return a ? Node(doc_, a) : Node();
}

Node NamedNodeMap::GetNamedItem(std::string_view name) const {
    if (element_ == nullptr) return {};
    xmlAttrPtr a = FindAttribute(static_cast<xmlNodePtr>(element_), name);
    return a ? Node(doc_, a) : Node();
}

// ---- Document --------------------------------------------------------------------------------

Document::Document() : state_(std::make_shared<DocState>()) {
    InitLibrary();
    state_->tree = NewEmptyTree();
}

bool Document::ValidateOnParse() const noexcept { return state_->validateOnParse; }
void Document::SetValidateOnParse(bool on) noexcept { state_->validateOnParse = on; }
bool Document::PreserveWhiteSpace() const noexcept { return state_->preserveWhiteSpace; }
void Document::SetPreserveWhiteSpace(bool on) noexcept { state_->preserveWhiteSpace = on; }
const XmlParseError& Document::ParseError() const noexcept { return state_->error; }

Node Document::AsNode() const {
    return Node(detail::Ref{state_, state_->tree}, state_->tree->doc);
}

Node Document::DocumentElement() const {
    xmlNodePtr root = xmlDocGetRootElement(state_->tree->doc);
    return root ? Node(detail::Ref{state_, state_->tree}, root) : Node();
}

NodeList Document::ElementsNamed(std::string_view name) const {
    NodeList list;
    // An invalid name yields an empty list with no Ref.
    if (!IsValidName(name)) return list;
    // Names beyond ASCII are left to the path expression, whose reading of name characters is
    // libxml2's own.
    if (!IsAscii(name)) return SelectNodes("//" + std::string(name));
    list.doc_ = detail::Ref{state_, state_->tree};
    const std::vector<Tree::Named>& all = ElementsByName(*state_->tree);
    // Compares names only; the key's null node is never read. The index is built on the first call
    // and reused until an append.
    auto [from, to] = std::equal_range(all.begin(), all.end(), Tree::Named{name, nullptr},
                                       [](const Tree::Named& a, const Tree::Named& b) { return a.name < b.name; });
    for (; from != to; ++from) list.nodes_.push_back(from->node);
    return list;
}

Node Document::FirstElementNamed(std::string_view name) const {
    if (!IsValidName(name)) return {};
    if (!IsAscii(name)) return SelectSingleNode("//" + std::string(name));
    const std::vector<Tree::Named>& all = ElementsByName(*state_->tree);
    // lower_bound gives the first entry of that name, which the stable sort keeps first in
    // document order.
    const auto at = std::lower_bound(all.begin(), all.end(), name,
                                     [](const Tree::Named& a, std::string_view n) { return a.name < n; });
    if (at == all.end() || at->name != name) return {};
    return Node(detail::Ref{state_, state_->tree}, at->node);
}

Node Document::CreateElement(std::string_view name) {
    std::string nm = NulFree(name, "element name");
    if (xmlValidateQName(X(nm), 0) != 0) throw EXmlError("invalid element name \"" + nm + "\"");
    Tree& tree = *state_->tree;
    // Reserved before the node is made, so push_back cannot throw and leave the new node with no
    // owner.
    tree.created.reserve(tree.created.size() + 1);
    // The node starts detached; until AppendChild links it, the Tree frees it through created.
    xmlNodePtr n = xmlNewDocNode(tree.doc, nullptr, X(nm), nullptr);
    if (n == nullptr) throw std::bad_alloc();
    tree.created.push_back(n);
    return Node(detail::Ref{state_, state_->tree}, n);
}

bool Document::LoadXML(std::string_view text) {
    // Our texts are UTF-8 whatever their declaration names.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return Parse(text, true);
}

bool Document::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Saved at once, before later calls can overwrite errno.
        int err = errno;
        // A failed load leaves an empty tree, like a failed parse, so no earlier content survives.
        state_->tree = NewEmptyTree();
        state_->error = XmlParseError{XML_IO_LOAD_ERROR, "cannot open \"" + path + "\": " + std::strerror(err), 0, 0};
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets eof and fail; only bad marks a read error.
    if (in.bad()) {
        state_->tree = NewEmptyTree();
        state_->error = XmlParseError{XML_IO_LOAD_ERROR, "cannot read \"" + path + "\"", 0, 0};
        return false;
    }
    std::string_view view(bytes);
    // A UTF-8 byte order mark is dropped and the declared encoding ignored.
    if (view.substr(0, 3) == "\xEF\xBB\xBF") return Parse(view.substr(3), true);
    // UTF-16 and UTF-32 files announce themselves with a byte order mark; libxml2 reads them.
    if (view.substr(0, 2) == "\xFF\xFE" || view.substr(0, 2) == "\xFE\xFF" ||
        view.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4))
        return Parse(view, false);
    // For example, encoding="GB2312" gives the GBK code page: the bytes become UTF-8 and are
    // parsed ignoring the declaration, which no longer matches them.
    if (int cp = CodePageOfEncoding(DeclaredEncoding(view)); cp != 0)
        return Parse(rtl::WideToUtf8Lenient(rtl::DecodeCodePage(view, cp)), true);
    return Parse(view, false);
}

bool Document::Parse(std::string_view text, bool forceUtf8) {
    InitLibrary();
    // Every failure replaces the tree with an empty one and records the error; code 0 becomes
    // XML_ERR_INTERNAL_ERROR.
    auto fail = [this](int code, std::string reason, int line, int column) {
        state_->tree = NewEmptyTree();
        state_->error = XmlParseError{code == 0 ? XML_ERR_INTERNAL_ERROR : code, std::move(reason), line, column};
        return false;
    };
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return fail(XML_ERR_INTERNAL_ERROR, "the document is too large", 0, 0);

    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (ctxt == nullptr) throw std::bad_alloc();
    ParseState state;
    // Restores the previous active parse when Parse leaves, whether by return or by exception.
    struct Activation {
        ParseState* saved;
        explicit Activation(ParseState* s) : saved(activeParse) { activeParse = s; }
        ~Activation() { activeParse = saved; }
    } activation(&state);
    // Marks the context as ours, so RefusingEntityLoader refuses its entities.
    ctxt->_private = &state;
    // Errors stay in the context; nothing is printed.
    ctxt->sax->serror = RecordParseError;
    // NONET forbids network access; NOENT substitutes entities, so an external one goes to the
    // loader and fails; NOERROR and NOWARNING stop printing.
    int options = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // IGNORE_ENC makes libxml2 read the bytes as the UTF-8 given below, whatever the declaration
    // says.
    if (forceUtf8) options |= XML_PARSE_IGNORE_ENC;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr,
                                      forceUtf8 ? "UTF-8" : nullptr, options);
    // A returned document is still refused when the context marks it not well-formed or it has no
    // root element.
    if (doc != nullptr && (!ctxt->wellFormed || xmlDocGetRootElement(doc) == nullptr)) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    if (doc == nullptr) {
        xmlErrorPtr e = xmlCtxtGetLastError(ctxt);
        // The error kept is the first fatal one recorded, else the context's last error, else a
        // missing root.
        if (!state.haveError && e != nullptr && e->code != XML_ERR_OK) {
            state.code = e->code;
            state.message = TrimmedMessage(e->message);
            state.line = e->line;
            state.column = e->int2;
        } else if (!state.haveError) {
            state.code = XML_ERR_DOCUMENT_EMPTY;
            state.message = "the document has no root element";
        }
        xmlFreeParserCtxt(ctxt);
        return fail(state.code, std::move(state.message), state.line, state.column);
    }
    xmlFreeParserCtxt(ctxt);
    SetUtf8Encoding(doc);
    // Blank text goes unless PreserveWhiteSpace was set before parsing.
    if (!state_->preserveWhiteSpace) DropBlankText(reinterpret_cast<xmlNodePtr>(doc));
    // Handles made from the old tree keep it alive; it is freed when the last of them goes.
    state_->tree = AdoptTree(doc);
    state_->error = XmlParseError{};
    return true;
}

}  // namespace xml
