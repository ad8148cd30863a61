/*
 * Reads an INI-style file once, in the constructor, into a list of sections kept in file order.
 * Each section holds its key/value pairs in file order. The text is first brought to UTF-8, and a
 * missing or unreadable file leaves no sections. Every lookup goes through Find and then scans
 * linearly, ignoring case, and the first matching section or key wins.
 */
#include "platform/os/IniFiles.h"

#include "platform/os/Environment.h"
#include "platform/os/Files.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

namespace os {

namespace {

// Our files are UTF-8; a file from a system that wrote its own code page is read in that one.
std::string DecodeIniText(const std::string& bytes) {
    // A UTF-8 byte-order mark is stripped.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // After the FF FE mark, the bytes are decoded with code page 1200, which is UTF-16
        // little-endian, and converted to UTF-8.
        return rtl::WideToUtf8Lenient(rtl::DecodeCodePage(std::string_view(bytes).substr(2), 1200));
    }
    if (rtl::IsValidUtf8(bytes)) return bytes;
    const int acp = rtl::GetACP();
    // Code page 936 is used when the system code page cannot be decoded.
    const int cp = rtl::IsCodePageSupported(acp) ? acp : 936;
    return rtl::WideToUtf8Lenient(rtl::DecodeCodePage(bytes, cp));
}

std::string Unquote(std::string v) {
    // Quotes are removed only when both ends carry the same quote character: "'a'" gives "a",
    // while "\"a'" and a lone quote stay as they are.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
    if (!FileExists(fileName_)) return;
    std::string text;
    try {
        text = DecodeIniText(ReadFileBytes(fileName_));
    } catch (const rtl::EInOutError&) {
        return;  // an unreadable file reads as an empty one
    }
    rtl::TStringList lines;
    lines.SetText(text);
    Section* current = nullptr;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = rtl::Trim(lines[i]);
        // A comment must start the trimmed line; a ";" later in the line stays part of the value.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            // A header without "]" takes the rest of the line as its name, so "[abc" gives "abc".
            // A repeated header adds a second section of the same name.
            sections_.push_back(Section{rtl::Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
            // current is taken again after every push_back, so it always points at the newest
            // section.
            current = &sections_.back();
            continue;
        }
        // Entries that come before the first header are dropped.
        if (!current) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            // A line without "=" becomes a key with an empty value, so ValueExists still reports
            // it.
            current->entries.emplace_back(line, std::string());
        } else {
            current->entries.emplace_back(rtl::Trim(line.substr(0, eq)), Unquote(rtl::Trim(line.substr(eq + 1))));
        }
    }
}

TIniFile::~TIniFile() = default;

const TIniFile::Section* TIniFile::Find(std::string_view section) const {
    for (const Section& s : sections_) {
        // The first section with a matching name wins, so entries in a later section of the same
        // name are never seen by lookups.
        if (rtl::AnsiSameText(s.name, section)) return &s;
    }
    return nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const {
    if (const Section* s = Find(section)) {
        for (const auto& [k, v] : s->entries) {
            if (rtl::AnsiSameText(k, ident)) return v;
        }
    }
    return std::string(def);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int def) const {
    // A value that is missing or that StrToIntDef cannot parse yields def.
    return rtl::StrToIntDef(ReadString(section, ident, ""), def);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
    // Any non-zero integer reads as true. A value that is not an integer falls back to def.
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(std::string_view section) const { return Find(section) != nullptr; }

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const {
    if (const Section* s = Find(section)) {
        for (const auto& [k, v] : s->entries) {
            if (rtl::AnsiSameText(k, ident)) return true;
        }
    }
    return false;
}

void TIniFile::ReadSections(rtl::TStringList& out) const {
    out.Clear();
    for (const Section& s : sections_) {
        // Repeated section names are listed once, in the order they first appear.
        if (out.IndexOf(s.name) < 0) out.Add(s.name);
    }
}

void TIniFile::ReadSection(std::string_view section, rtl::TStringList& out) const {
    out.Clear();
    if (const Section* s = Find(section)) {
        for (const auto& [k, v] : s->entries) out.Add(k);
    }
}

void TIniFile::ReadSectionValues(std::string_view section, rtl::TStringList& out) const {
    out.Clear();
    if (const Section* s = Find(section)) {
        // The value comes from ReadString, so for a key repeated within a section every line
        // carries the first occurrence's value.
        for (const auto& [k, v] : s->entries) out.Add(k + "=" + ReadString(section, k, ""));
    }
}

}  // namespace os
