// The translator's glossary: the suite's own terms, one "Simplified<TAB>Traditional" pair a line,
// applied before the character conversion so that a company can put right a word the converter
// gets wrong (docs/translator.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tglanguage {

enum class Direction { ToTraditional, ToSimplified };

class Glossary {
public:
    Glossary() = default;
    // The indexes point into their own maps: moved, never copied.
    Glossary(Glossary&&) noexcept = default;
    Glossary& operator=(Glossary&&) noexcept = default;
    Glossary(const Glossary&) = delete;
    Glossary& operator=(const Glossary&) = delete;

    // Reads a glossary file's text. Blank lines, lines starting with "#" and lines that are no
    // pair (no or several tabs, an empty side, bytes that are not UTF-8) hold no pair but are kept
    // for Text(). The first pair of a term wins, in each direction.
    static Glossary Parse(std::string_view text);

    bool Empty() const noexcept { return forward_.terms.empty(); }
    // The term's other side, or nullptr when the glossary does not hold the term.
    const std::string* Find(Direction d, std::string_view term) const;

    struct Match {
        std::size_t length = 0;               // bytes of the text taken; 0: no term starts here
        const std::string* replacement = nullptr;
    };
    // The longest term of the direction that the text starts with at `pos`, where the character
    // `first` starts.
    Match LongestAt(Direction d, std::string_view text, std::size_t pos, char32_t first) const;

    // Adds the pair, replacing every pair that shares either side with it (in the place of the
    // first one replaced; at the end when there is none), so that each term keeps one partner.
    // False, and nothing changed, when the two do not make a pair (see IsTerm).
    bool Put(std::string_view simplified, std::string_view traditional);
    // The file's text: its lines as read, with the pairs as put.
    std::string Text() const;

    // A side of a pair: non-empty UTF-8 without tabs, line breaks or NULs.
    static bool IsTerm(std::string_view term);

private:
    struct Entry {
        std::string_view term;            // a key of `terms`
        const std::string* replacement;   // its value
    };
    struct Index {
        std::unordered_map<std::string, std::string> terms;
        // Terms by their first character, longest first.
        std::unordered_map<char32_t, std::vector<Entry>> byFirst;
        // A quick filter on the first character: bit (code point mod 65536) set when some term
        // may start with it.
        std::vector<std::uint64_t> firstSeen;
        void Add(const std::string& from, const std::string& to);
        void Finish();
    };

    void Rebuild();

    std::vector<std::string> lines_;  // without their line feeds
    bool crlf_ = false;               // the file ends its lines with CR LF
    bool bom_ = false;                // the file starts with a byte-order mark
    Index forward_;
    Index reverse_;
};

// The code point at `pos` and its length in bytes; length 0 when the bytes there are not a
// well-formed UTF-8 character (overlong forms, surrogates, beyond U+10FFFF, cut short).
struct Decoded {
    char32_t cp = 0;
    std::size_t length = 0;
};
Decoded DecodeUtf8(std::string_view text, std::size_t pos) noexcept;

}  // namespace tglanguage
