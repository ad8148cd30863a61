/*
 * Loads XML text into documents parsed without validation, mending the text's header first, reads
 * and writes attributes and child elements, and calls a web service through an export of a
 * separately loaded library. NormalizeXmlHeader looks only at the first 100 characters to decide
 * whether a declaration, an encoding and a document type are present, then adds whichever are
 * missing, so that LoadXmlNormalized can parse text that uses the portal's entity.
 * CallWebServiceIn hands the library a path for its answer file, raises the library's error text
 * if it returns one, and otherwise returns the file's lines, deleting the file in both cases.
 */
#include "module/lib/XmlWebServiceU.h"

#include <map>
#include <mutex>

#include "module/lib/LibStrs.h"
#include "platform/os/Clock.h"
#include "platform/os/DynLibs.h"
#include "platform/os/Environment.h"
#include "platform/os/Files.h"
#include "platform/os/MessageBox.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Prepended, together with kDocType, to text that carries no declaration of its own.
constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="GB2312"?>)";
// Inserted just before the closing '?>' of a declaration that names no encoding.
constexpr std::string_view kEncoding = R"( encoding="GB2312")";
// Declares stdd as "&stdd;", so that the entity in the portal's answers parses.
constexpr std::string_view kDocType = R"(<!DOCTYPE SC[<!ENTITY stdd "&amp;stdd;">]>)";

constexpr const char* kLibraryName = "CallWebService.dll";
constexpr const char* kEntryPoint = "CallWebServiceFx";
constexpr const char* kTraceMessage = "跟踪测试中断!可在此时设置Dll之Modules。点\"OK\"继续。";

using CallWebServiceFx = const char* (*)(const char* address, const char* method, const char* request,
                                         const char* answerFile);

// The first count characters of a UTF-8 text (never cutting a character).
std::string_view FirstChars(std::string_view text, std::size_t count) {
    // Each step moves i to the start of the next character, so with count 2 the text 'aßc' gives
    // 'aß', three bytes.
    std::size_t i = 0;
    for (std::size_t n = 0; i < text.size() && n < count; ++n) i = rtl::Utf8NextCharStart(text, i);
    return text.substr(0, i);
}

// Drops each CR LF pair whole, joining the lines; a lone CR or LF stays, so 'a\r\nb' becomes 'ab'.
std::string RemoveCrLf(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

// Libraries once loaded stay loaded for the life of the process, as the system leaves them.
os::LibHandle LoadKept(std::string_view name) {
    // Only successful loads are remembered, so a missing library is tried again on the next call;
    // the transparent comparator lets a string_view find a key without a copy.
    static std::mutex mutex;
    static std::map<std::string, os::LibHandle, std::less<>> loaded;
    std::lock_guard lock(mutex);
    if (auto it = loaded.find(name); it != loaded.end()) return it->second;
    os::LibHandle lib = os::LoadLibrary(name);
    if (lib != nullptr) loaded.emplace(std::string(name), lib);
    return lib;
}

bool TracePauseAsked() {
    // True when the command line has more than one element and the last one is 'T' in either case.
    std::vector<std::string> args = os::GetCommandLine();
    return args.size() > 1 && rtl::SameText(args.back(), "T");
}

}  // namespace

xml::Document NewXmlDocument() {
    xml::Document doc;
    doc.SetValidateOnParse(false);
    return doc;
}

xml::Document LoadXmlText(std::string_view text) {
    xml::Document doc = NewXmlDocument();
    doc.LoadXML(text);
    return doc;
}

std::string NormalizeXmlHeader(std::string_view text) {
    // Only the first 100 characters, lower-cased, stripped of CR LF pairs and trimmed, decide what
    // is present; the mending itself works on the untouched text.
    std::string head = rtl::Trim(RemoveCrLf(rtl::LowerCase(FirstChars(text, 100))));
    bool hasDeclaration = head.starts_with("<?xml");
    bool hasDocType = head.find("<!doctype") != std::string::npos;
    bool hasEncoding = head.find("encoding=") != std::string::npos;

    std::string result(text);
    if (hasDeclaration) {
        std::size_t end = result.find("?>");
        // A declaration that never ends cannot be mended here; the parser will reject it.
        if (end == std::string::npos) return result;
        // The document type goes after '?>' before the encoding is inserted at end, so end still
        // points at the declaration's close when the second insert happens.
        if (!hasDocType) result.insert(end + 2, kDocType);
        if (!hasEncoding) result.insert(end, kEncoding);
        return result;
    }
    // Without a declaration, the standard one with its encoding comes first, followed by the
    // document type unless the text already has one.
    if (!hasDocType) return std::string(kDeclaration) + std::string(kDocType) + result;
    return std::string(kDeclaration) + result;
}

xml::Document LoadXmlNormalized(std::string_view text) {
    return LoadXmlText(NormalizeXmlHeader(text));
}

xml::Node FindOrCreateChild(const xml::Node& node, std::string_view name, bool create) {
    // When nothing matches and create is set, a new element of that name is appended as the node's
    // last child and returned.
    xml::Node found = node.SelectSingleNode(name);
    if (found || !create) return found;
    xml::Node parent = node;
    return parent.AppendChild(node.OwnerDocument().CreateElement(name));
}

std::string GetAttr(const xml::Node& element, std::string_view name) {
    // A null element and a missing attribute both give an empty string, so a caller cannot tell an
    // absent attribute from an empty one.
    if (!element) return {};
    xml::Node attr = element.Attributes().GetNamedItem(name);
    return attr ? attr.Text() : std::string();
}

void SetAttr(const xml::Node& element, std::string_view name, std::string_view value) {
    xml::Node target = element;
    target.SetAttribute(name, value);
}

std::string CallWebService(std::string_view address, std::string_view method, std::string_view request) {
    return CallWebServiceIn(kLibraryName, address, method, request);
}

std::string CallWebServiceIn(std::string_view libraryName, std::string_view address, std::string_view method,
                             std::string_view request) {
    // A fresh name for each call, built from the temporary folder and a timestamp down to
    // milliseconds; the library writes its answer there.
    const std::string answerFile =
        GetTempFolder() + "~Norvo_" + rtl::FormatDateTime("YYYYMMDDHHNNSSZZZ", os::Now()) + ".tmp";
    std::string answer;

    // The library is loaded before the trace pause so that it is already in the process when a
    // debugger attaches; a missing library or entry yields an empty answer rather than an
    // exception.
    os::LibHandle lib = LoadKept(libraryName);
    // A developer starting the host with the argument "T" gets a pause to attach to the library.
    if (TracePauseAsked()) os::ShowMessage(kTraceMessage);
    if (lib == nullptr) return answer;
    auto fx = reinterpret_cast<CallWebServiceFx>(os::GetProcAddress(lib, kEntryPoint));
    if (fx == nullptr) return answer;

    // Owned copies give the C entry null-terminated text, which a string_view does not promise.
    const std::string addressArg(address), methodArg(method), requestArg(request);
    // A non-null return is the library's error message; it is copied before the answer file is
    // deleted and the exception raised.
    if (const char* error = fx(addressArg.c_str(), methodArg.c_str(), requestArg.c_str(), answerFile.c_str())) {
        std::string message = error;
        os::DeleteFile(answerFile);  // whatever a failed call may have left
        throw rtl::Exception(message);
    }

    rtl::TStringList lines;
    lines.SetText(os::ReadFileBytes(answerFile));
    // Each line the list splits out is rejoined with CR LF, so a non-empty answer always ends with
    // a line break.
    for (int i = 0; i < lines.Count(); ++i) answer += lines[i] + "\r\n";
    os::DeleteFile(answerFile);
    return answer;
}
