/*
 * Parses a glossary file into its lines plus two indexes, one mapping simplified terms to
 * traditional and one the reverse. They answer exact lookups and longest-term matches at a text
 * position, and they edit pairs while keeping every other line for writing back. Parse splits the
 * lines and records the byte-order mark and CR LF endings, then Rebuild derives both indexes from
 * lines_. Put rewrites lines_ and calls Rebuild again, so the lines are the one source of truth.
 * Finish must follow the Adds, because only it builds byFirst and the 65536-bit first-character
 * filter that LongestAt consults before any hash lookup.
 */
#include "host/outside/translator/Glossary.h"

#include <algorithm>

namespace tglanguage {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::size_t kFilterBits = 65536;

// Both views point into the line given to PairOf and stay valid only while that line does.
struct Line {
    std::string_view simplified;
    std::string_view traditional;
};

// The pair a line holds, if it holds one.
bool PairOf(std::string_view line, Line& pair) {
    // The CR is dropped so that CR LF files pair the same as LF ones; lines_ still keeps it for
    // Text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return false;
    const std::size_t tab = line.find('\t');
    // Only the first tab splits the line; a second tab ends up in the traditional side, which
    // IsTerm then rejects.
    if (tab == std::string_view::npos) return false;
    pair.simplified = line.substr(0, tab);
    pair.traditional = line.substr(tab + 1);
    return Glossary::IsTerm(pair.simplified) && Glossary::IsTerm(pair.traditional);
}

}  // namespace

// Lead bytes outside C2–F4 fail at once, which excludes overlong two-byte forms and values beyond
// range. The three- and four-byte forms check the assembled value, so E0 80 80 assembles 0 and
// fails the 0x800 test. A position past the end also gives length 0.
Decoded DecodeUtf8(std::string_view text, std::size_t pos) noexcept {
    const std::size_t size = text.size();
    if (pos >= size) return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) return {b0, 1};
    // cont checks the bound, so a sequence cut short at the end of the text yields length 0
    // instead of reading past it.
    auto cont = [&](std::size_t i) { return i < size && (byte(i) & 0xC0) == 0x80; };
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (!cont(pos + 1)) return {};
        return {static_cast<char32_t>(((b0 & 0x1Fu) << 6) | (byte(pos + 1) & 0x3Fu)), 2};
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!cont(pos + 1) || !cont(pos + 2)) return {};
        const char32_t cp = ((b0 & 0x0Fu) << 12) | ((byte(pos + 1) & 0x3Fu) << 6) | (byte(pos + 2) & 0x3Fu);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
        return {cp, 3};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!cont(pos + 1) || !cont(pos + 2) || !cont(pos + 3)) return {};
        const char32_t cp = ((b0 & 0x07u) << 18) | ((byte(pos + 1) & 0x3Fu) << 12) | ((byte(pos + 2) & 0x3Fu) << 6) |
                            (byte(pos + 3) & 0x3Fu);
        if (cp < 0x10000 || cp > 0x10FFFF) return {};
        return {cp, 4};
    }
    return {};
}

bool Glossary::IsTerm(std::string_view term) {
    if (term.empty()) return false;
    for (std::size_t i = 0; i < term.size();) {
        const Decoded d = DecodeUtf8(term, i);
        if (d.length == 0 || d.cp == U'\0' || d.cp == U'\t' || d.cp == U'\n' || d.cp == U'\r') return false;
        i += d.length;
    }
    return true;
}

// try_emplace keeps a key's first mapping, so among duplicate lines the earlier one wins,
// separately in each direction.
void Glossary::Index::Add(const std::string& from, const std::string& to) { terms.try_emplace(from, to); }

void Glossary::Index::Finish() {
    byFirst.clear();
    // 65536 / 64 = 1024 words, one bit per possible folded first character.
    firstSeen.assign(kFilterBits / 64, 0);
    for (const auto& [term, replacement] : terms) {
        const char32_t first = DecodeUtf8(term, 0).cp;
        byFirst[first].push_back({term, &replacement});
        // Code points above U+FFFF fold onto lower bits, so the filter can report a character that
        // starts no term, but it never misses one; byFirst decides.
        const std::size_t bit = first % kFilterBits;
        firstSeen[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    for (auto& [first, entries] : byFirst) {
        // Longest first lets LongestAt stop at the first prefix that matches.
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.term.size() > b.term.size(); });
    }
}

Glossary Glossary::Parse(std::string_view text) {
    Glossary g;
    if (text.starts_with(kBom)) {
        g.bom_ = true;
        text.remove_prefix(kBom.size());
    }
    while (!text.empty()) {
        // A final line without a line feed is still kept. Text writes a line feed after every
        // line, so such a file gains one when written back.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        g.lines_.emplace_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    // Only the first line decides the line ending used for lines added by Put.
    g.crlf_ = !g.lines_.empty() && g.lines_.front().ends_with('\r');
    g.Rebuild();
    return g;
}

void Glossary::Rebuild() {
    forward_.terms.clear();
    reverse_.terms.clear();
    for (const std::string& line : lines_) {
        Line pair;
        if (!PairOf(line, pair)) continue;
        const std::string s(pair.simplified);
        const std::string t(pair.traditional);
        forward_.Add(s, t);
        reverse_.Add(t, s);
    }
    forward_.Finish();
    reverse_.Finish();
}

const std::string* Glossary::Find(Direction d, std::string_view term) const {
    const Index& index = d == Direction::ToTraditional ? forward_ : reverse_;
    const auto it = index.terms.find(std::string(term));
    return it == index.terms.end() ? nullptr : &it->second;
}

Glossary::Match Glossary::LongestAt(Direction d, std::string_view text, std::size_t pos, char32_t first) const {
    const Index& index = d == Direction::ToTraditional ? forward_ : reverse_;
    if (index.terms.empty()) return {};
    const std::size_t bit = first % kFilterBits;
    // Most characters start no term, and this bit test rejects them without hashing.
    if ((index.firstSeen[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0) return {};
    const auto it = index.byFirst.find(first);
    if (it == index.byFirst.end()) return {};
    const std::string_view rest = text.substr(pos);
    for (const Entry& e : it->second) {
        // The length is in bytes, and the replacement points into the index, valid until the next
        // Rebuild.
        if (rest.starts_with(e.term)) return {e.term.size(), e.replacement};
    }
    return {};
}

bool Glossary::Put(std::string_view simplified, std::string_view traditional) {
    // A simplified side starting with '#' would read back as a comment line.
    if (!IsTerm(simplified) || !IsTerm(traditional) || simplified.front() == '#') return false;
    std::string line = std::string(simplified) + '\t' + std::string(traditional);
    if (crlf_) line += '\r';
    std::vector<std::string> kept;
    kept.reserve(lines_.size() + 1);
    bool placed = false;
    for (std::string& old : lines_) {
        Line pair;
        // Every line sharing either side is dropped, and the first one is replaced by the new
        // line. Lines "A\tB", "C\tD", "A\tE" with Put("C","B") become "C\tB", "A\tE".
        if (PairOf(old, pair) && (pair.simplified == simplified || pair.traditional == traditional)) {
            if (!placed) kept.push_back(line);
            placed = true;
            continue;
        }
        kept.push_back(std::move(old));
    }
    if (!placed) kept.push_back(std::move(line));
    lines_ = std::move(kept);
    Rebuild();
    return true;
}

std::string Glossary::Text() const {
    std::string text;
    // The byte-order mark is written back only when the parsed text had one.
    if (bom_) text += kBom;
    for (const std::string& line : lines_) {
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace tglanguage
