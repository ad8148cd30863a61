/*
 * Turns a Variant into JSON text and back. Null, booleans, integers, finite doubles, UTF-8 byte
 * strings and zero-based one-dimensional arrays use plain JSON. Empty values, wide strings,
 * non-UTF-8 bytes, non-finite doubles, dates and other arrays become objects with fixed member
 * names. Reading is done in two passes: Parser builds a JValue tree, then Reader maps it onto
 * Variants, with both passes and the writer sharing the nesting limit kMaxDepth. Reader borrows
 * the Parser for its error path, so the parser must outlive it.
 */
#include "host/appserver/VariantText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

namespace appserver {

namespace {

using rtl::Variant;
using rtl::VarType;

// ---- Writing ----------------------------------------------------------------------------------

void AppendUnitEscape(std::string& out, unsigned unit) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04X", unit & 0xFFFF);
    out += buf;
}

// Characters JSON requires escaped; everything else goes through as UTF-8.
void AppendCodePoint(std::string& out, char32_t cp) {
    switch (cp) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    if (cp < 0x20) {
        AppendUnitEscape(out, static_cast<unsigned>(cp));
    } else {
        rtl::AppendUtf8(out, cp);
    }
}

// Writes a plain JSON string when the whole byte string decodes as UTF-8. Otherwise the partial
// output is discarded and the bytes go out as hex, e.g. a single 0xFF byte gives {"bytes":"ff"}.
void WriteBytes(std::string& out, const std::string& bytes) {
    const size_t start = out.size();
    out += '"';
    size_t i = 0;
    char32_t cp;
    while (i < bytes.size() && rtl::DecodeUtf8At(bytes, i, cp)) AppendCodePoint(out, cp);
    if (i == bytes.size()) {
        out += '"';
        return;
    }
    out.resize(start);  // not UTF-8: the bytes in hexadecimal instead
    static const char kHex[] = "0123456789abcdef";
    out += "{\"bytes\":\"";
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
    out += "\"}";
}

// Always tagged "wide" so that the reader can tell an OleStr from a byte string that looks the
// same.
void WriteWide(std::string& out, const std::u16string& s) {
    out += "{\"wide\":\"";
    size_t i = 0;
    char32_t cp;
    while (i < s.size()) {
        if (rtl::DecodeUtf16At(s, i, cp)) {
            AppendCodePoint(out, cp);
        } else {
            AppendUnitEscape(out, cp);  // a lone surrogate survives only as an escape
        }
    }
    out += "\"}";
}

std::string ShortestNumber(double d) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";  // keeps it apart from an integer
    return s;
}

// JSON has no literal for NaN or the infinities, so they are tagged strings that Reader::Object
// recognises.
void WriteDouble(std::string& out, double d) {
    if (std::isnan(d)) {
        out += "{\"real\":\"nan\"}";
    } else if (std::isinf(d)) {
        out += d > 0 ? "{\"real\":\"inf\"}" : "{\"real\":\"-inf\"}";
    } else {
        out += ShortestNumber(d);
    }
}

}  // namespace

// The space between date and time matches the pattern that Reader::Date scans.
std::string TimestampText(rtl::TDateTime dt) { return rtl::IsoDateTimeText(dt, ' ', true); }

namespace {

void Write(std::string& out, const Variant& v, int depth);

// A one-dimensional array starting at 0 is a bare JSON array. Any other shape is wrapped with its
// bounds: bounds 1..3 give {"bounds":[1,3],"items":[...]}, and two dimensions 0..1 by 0..2 give
// "bounds":[0,1,0,2] with six items.
void WriteArray(std::string& out, const rtl::VarArray& a, int depth) {
    const bool plain = a.DimCount() == 1 && a.LowBound(1) == 0;
    if (!plain) {
        out += "{\"bounds\":[";
        for (int d = 1; d <= a.DimCount(); ++d) {
            if (d > 1) out += ',';
            out += std::to_string(a.LowBound(d)) + "," + std::to_string(a.HighBound(d));
        }
        out += "],\"items\":";
    }
    out += '[';
    bool first = true;
    auto item = [&](const Variant& v) {
        if (!first) out += ',';
        first = false;
        Write(out, v, depth + 1);
    };
    // Two-dimensional items are written row by row, the second index varying fastest, in the same
    // order Reader::Array fills them.
    if (a.DimCount() == 1) {
        for (int i = a.LowBound(1); i <= a.HighBound(1); ++i) item(a.At(i));
    } else {
        for (int i = a.LowBound(1); i <= a.HighBound(1); ++i) {
            for (int j = a.LowBound(2); j <= a.HighBound(2); ++j) item(a.At(i, j));
        }
    }
    out += ']';
    if (!plain) out += '}';
}

// Bounds recursion both when writing and when parsing, so a deeply nested value fails with
// EVariantText instead of exhausting the stack.
constexpr int kMaxDepth = 200;

// Depth grows by one per array level. A date carries both its text and its serial number; the
// reader uses the serial when present.
void Write(std::string& out, const Variant& v, int depth) {
    if (depth > kMaxDepth) throw EVariantText("The value is nested too deeply to be stored");
    switch (v.Type()) {
        case VarType::Empty: out += "{\"empty\":true}"; return;
        case VarType::Null: out += "null"; return;
        case VarType::Boolean: out += v.Bool() ? "true" : "false"; return;
        case VarType::Integer: out += std::to_string(v.Int()); return;
        case VarType::Double: WriteDouble(out, v.Dbl()); return;
        case VarType::Date:
            out += "{\"date\":\"" + TimestampText(v.DateValue()) + "\",\"serial\":";
            WriteDouble(out, v.DateValue());
            out += '}';
            return;
        case VarType::OleStr: WriteWide(out, v.Wide()); return;
        case VarType::String: WriteBytes(out, v.Bytes()); return;
        case VarType::Dispatch: throw EVariantText("An automation object cannot be stored");
        case VarType::Array: WriteArray(out, v.Arr(), depth); return;
    }
}

// ---- Reading ----------------------------------------------------------------------------------

struct JValue {
    // Numbers keep their source text so that Reader can decide between integer and double and
    // check each range.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool b = false;
    std::string number;  // the number's text, read when its kind is known
    std::u16string str;  // UTF-16 units, so that escaped lone surrogates survive
    std::vector<JValue> items;
    // Members keep source order and duplicates; Reader::Member returns the first match.
    std::vector<std::pair<std::string, JValue>> members;
};

// Strict recursive-descent JSON parser over a borrowed view; pos_ is the byte offset of the next
// unread character.
class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    // Whitespace may follow the value, but any other trailing text is an error.
    JValue ParseDocument() {
        JValue v = ParseValue(0);
        SkipBlanks();
        if (pos_ != s_.size()) Fail("unexpected text after the value");
        return v;
    }

    // The reported position is pos_ when the failure is found.
    [[noreturn]] void Fail(const std::string& what) const {
        throw EVariantText("Stored value unreadable at position " + std::to_string(pos_) + ": " + what);
    }

private:
    void SkipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
    }

    // substr is clamped at the end, so a truncated word such as "nul" simply fails to match.
    bool Literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // Chooses the form from the first character. After a ',' the loops demand another member or
    // value, so trailing commas fail with "a member name is missing" or "not a value".
    JValue ParseValue(int depth) {
        if (depth > kMaxDepth) Fail("nested too deeply");
        SkipBlanks();
        if (pos_ >= s_.size()) Fail("a value is missing");
        JValue v;
        const char c = s_[pos_];
        if (c == '{') {
            v.kind = JValue::Object;
            ++pos_;
            SkipBlanks();
            if (pos_ < s_.size() && s_[pos_] == '}') {
                ++pos_;
                return v;
            }
            for (;;) {
                SkipBlanks();
                if (pos_ >= s_.size() || s_[pos_] != '"') Fail("a member name is missing");
                // Member names are turned into UTF-8 here, so a name holding a lone surrogate
                // fails at once.
                std::string key = ToUtf8(ParseString());
                SkipBlanks();
                if (pos_ >= s_.size() || s_[pos_] != ':') Fail("':' is missing");
                ++pos_;
                v.members.emplace_back(std::move(key), ParseValue(depth + 1));
                SkipBlanks();
                if (pos_ < s_.size() && s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < s_.size() && s_[pos_] == '}') {
                    ++pos_;
                    return v;
                }
                Fail("',' or '}' is missing");
            }
        }
        if (c == '[') {
            v.kind = JValue::Array;
            ++pos_;
            SkipBlanks();
            if (pos_ < s_.size() && s_[pos_] == ']') {
                ++pos_;
                return v;
            }
            for (;;) {
                v.items.push_back(ParseValue(depth + 1));
                SkipBlanks();
                if (pos_ < s_.size() && s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (pos_ < s_.size() && s_[pos_] == ']') {
                    ++pos_;
                    return v;
                }
                Fail("',' or ']' is missing");
            }
        }
        if (c == '"') {
            v.kind = JValue::String;
            v.str = ParseString();
            return v;
        }
        if (Literal("null")) return v;
        if (Literal("true")) {
            v.kind = JValue::Bool, v.b = true;
            return v;
        }
        if (Literal("false")) {
            v.kind = JValue::Bool, v.b = false;
            return v;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            v.kind = JValue::Number;
            v.number = ParseNumberText();
            return v;
        }
        Fail("not a value");
    }

    // Follows JSON number grammar: a leading 0 cannot be followed by digits, so "01" parses as "0"
    // and the caller then fails on the "1". Text such as "-0.5e+3" is accepted and returned
    // unconverted.
    std::string ParseNumberText() {
        const size_t start = pos_;
        auto digits = [&] {
            const size_t from = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
            return pos_ > from;
        };
        // The caller has checked that this character is '-' or a digit.
        if (s_[pos_] == '-') ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '0') {
            ++pos_;
        } else if (!digits()) {
            Fail("a number has no digits");
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (!digits()) Fail("a number has no digits after its point");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (!digits()) Fail("a number has no exponent digits");
        }
        return std::string(s_.substr(start, pos_ - start));
    }

    // Reads exactly four hex digits of either case, e.g. "00e9" gives 0xE9.
    unsigned Hex4() {
        if (pos_ + 4 > s_.size()) Fail("a \\u escape is cut short");
        unsigned u = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = s_[pos_++];
            u <<= 4;
            if (h >= '0' && h <= '9') {
                u |= static_cast<unsigned>(h - '0');
            } else if (h >= 'a' && h <= 'f') {
                u |= static_cast<unsigned>(h - 'a' + 10);
            } else if (h >= 'A' && h <= 'F') {
                u |= static_cast<unsigned>(h - 'A' + 10);
            } else {
                Fail("a \\u escape holds a non-hexadecimal digit");
            }
        }
        return u;
    }

    std::u16string ParseString() {
        ++pos_;  // the opening quote
        std::u16string out;
        for (;;) {
            if (pos_ >= s_.size()) Fail("a string is not closed");
            const auto c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"') {
                ++pos_;
                return out;
            }
            // Raw control characters are forbidden inside JSON strings; they must be escaped.
            if (c < 0x20) Fail("a control character inside a string");
            if (c == '\\') {
                ++pos_;
                if (pos_ >= s_.size()) Fail("an escape is cut short");
                const char e = s_[pos_++];
                switch (e) {
                    case '"': out += u'"'; break;
                    case '\\': out += u'\\'; break;
                    case '/': out += u'/'; break;
                    case 'b': out += u'\b'; break;
                    case 'f': out += u'\f'; break;
                    case 'n': out += u'\n'; break;
                    case 'r': out += u'\r'; break;
                    case 't': out += u'\t'; break;
                    case 'u': out += static_cast<char16_t>(Hex4()); break;
                    default: Fail("an unknown escape");
                }
                continue;
            }
            char32_t cp;
            // DecodeUtf8At moves pos_ past the whole sequence.
            if (!rtl::DecodeUtf8At(s_, pos_, cp)) Fail("invalid UTF-8");
            rtl::AppendUtf16(out, cp);
        }
    }

public:
    // UTF-16 units as UTF-8; false when they hold a lone surrogate.
    static bool TryUtf8(const std::u16string& s, std::string& out) {
        try {
            out = rtl::WideToUtf8(s);
            return true;
        } catch (const rtl::EConvertError&) {
            return false;
        }
    }

    // When called from Reader after parsing, the reported position is the end of the text.
    std::string ToUtf8(const std::u16string& s) const {
        std::string out;
        if (!TryUtf8(s, out)) Fail("a byte string holds a lone surrogate");
        return out;
    }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

// Converts the parsed tree into Variants; it keeps the Parser only for ToUtf8 and its error
// message.
class Reader {
public:
    explicit Reader(const Parser& p) : p_(p) {}

    Variant Read(const JValue& j) const {
        switch (j.kind) {
            case JValue::Null: return Variant::Null();
            case JValue::Bool: return Variant(j.b);
            case JValue::Number: return Number(j.number);
            // A plain JSON string becomes a byte string, matching what WriteBytes emits for valid
            // UTF-8.
            case JValue::String: return Variant(p_.ToUtf8(j.str));
            case JValue::Array: {
                // A bare JSON array always reads back zero-based and one-dimensional.
                rtl::VarArray a(0, static_cast<int>(j.items.size()) - 1);
                for (size_t i = 0; i < j.items.size(); ++i) a.At(static_cast<int>(i)) = Read(j.items[i]);
                return Variant(std::move(a));
            }
            case JValue::Object: return Object(j);
        }
        return Variant();
    }

private:
    [[noreturn]] void Bad(const std::string& what) const { throw EVariantText("Stored value unreadable: " + what); }

    // Text with no '.', 'e' or 'E' must fit int64, so "9223372036854775808" is rejected. Other
    // text becomes a double, where e.g. "1e400" is out of range and rejected.
    Variant Number(const std::string& text) const {
        const char* b = text.data();
        const char* e = b + text.size();
        if (text.find_first_of(".eE") == std::string::npos) {
            int64_t i = 0;
            const auto r = std::from_chars(b, e, i);
            if (r.ec != std::errc() || r.ptr != e) Bad("the integer " + text + " is out of range");
            return Variant(static_cast<long long>(i));
        }
        double d = 0;
        const auto r = std::from_chars(b, e, d);
        if (r.ec != std::errc() || r.ptr != e) Bad("the number " + text + " is out of range");
        return Variant(d);
    }

    const JValue* Member(const JValue& j, std::string_view name) const {
        for (const auto& [k, v] : j.members) {
            if (k == name) return &v;
        }
        return nullptr;
    }

    // True when every member's name is in the list; it does not require any of them to be present.
    static bool HasOnly(const JValue& j, std::initializer_list<std::string_view> names) {
        for (const auto& m : j.members) {
            bool known = false;
            for (std::string_view n : names) known = known || m.first == n;
            if (!known) return false;
        }
        return true;
    }

    // The bound must be an integer literal that fits int; e.g. "3000000000" fails.
    int Bound(const JValue& j) const {
        if (j.kind != JValue::Number || j.number.find_first_of(".eE") != std::string::npos) Bad("an array bound is not an integer");
        int v = 0;
        const auto r = std::from_chars(j.number.data(), j.number.data() + j.number.size(), v);
        if (r.ec != std::errc()) Bad("an array bound is out of range");
        return v;
    }

    // The tagged forms "empty", "wide", "bytes" and "real" are recognised only as the sole member.
    // A date needs "date" and may add "serial". An array needs both "bounds" and "items". Anything
    // else is rejected.
    Variant Object(const JValue& j) const {
        if (j.members.size() == 1 && j.members[0].first == "empty") {
            if (j.members[0].second.kind != JValue::Bool || !j.members[0].second.b) Bad("\"empty\" must be true");
            return Variant();
        }
        if (j.members.size() == 1 && j.members[0].first == "wide") {
            if (j.members[0].second.kind != JValue::String) Bad("\"wide\" must be a string");
            // The UTF-16 units are kept as they are, so a lone surrogate written by WriteWide
            // survives.
            return Variant(j.members[0].second.str);
        }
        if (j.members.size() == 1 && j.members[0].first == "bytes") return Bytes(j.members[0].second);
        if (j.members.size() == 1 && j.members[0].first == "real") {
            const JValue& r = j.members[0].second;
            std::string t;
            // Finite doubles are written as plain numbers, so only these three words are valid.
            if (r.kind != JValue::String || !Parser::TryUtf8(r.str, t)) Bad("\"real\" must be a string");
            if (t == "inf") return Variant(std::numeric_limits<double>::infinity());
            if (t == "-inf") return Variant(-std::numeric_limits<double>::infinity());
            if (t == "nan") return Variant(std::numeric_limits<double>::quiet_NaN());
            Bad("\"real\" must be inf, -inf or nan");
        }
        if (Member(j, "date") && HasOnly(j, {"date", "serial"})) return Date(j);
        if (Member(j, "bounds") && Member(j, "items") && HasOnly(j, {"bounds", "items"})) return Array(j);
        Bad("an object of unknown form");
    }

    // Each pair is read in base 16 with either case, e.g. "ff41" gives bytes 0xFF and 'A'. An odd
    // length or a non-hex character is rejected.
    Variant Bytes(const JValue& v) const {
        std::string hex;
        if (v.kind != JValue::String || !Parser::TryUtf8(v.str, hex) || hex.size() % 2 != 0) Bad("\"bytes\" must be hexadecimal pairs");
        std::string out;
        for (size_t i = 0; i < hex.size(); i += 2) {
            unsigned b = 0;
            const auto r = std::from_chars(hex.data() + i, hex.data() + i + 2, b, 16);
            if (r.ec != std::errc() || r.ptr != hex.data() + i + 2) Bad("\"bytes\" must be hexadecimal pairs");
            out += static_cast<char>(b);
        }
        return Variant(std::move(out));
    }

    Variant Date(const JValue& j) const {
        // The serial is exact and wins over the text. It may itself be a {"real":...} object,
        // since non-finite doubles are written that way.
        if (const JValue* serial = Member(j, "serial")) {
            if (serial->kind == JValue::Number) return Variant::FromDate(Number(serial->number).AsDouble());
            if (serial->kind == JValue::Object) {
                const Variant d = Object(*serial);
                if (d.Type() == VarType::Double) return Variant::FromDate(d.Dbl());
            }
            Bad("\"serial\" must be a number");
        }
        std::string t;
        const JValue* text = Member(j, "date");
        if (text->kind != JValue::String || !Parser::TryUtf8(text->str, t)) Bad("\"date\" must be a string");
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
        char tail = 0;
        // sscanf's count tells the form: 3 is a day only, 6 adds the time and 7 adds milliseconds.
        // An 8th field means trailing text and is rejected. Missing time parts stay 0 for
        // TryEncodeTime.
        const int n = std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d%c", &y, &mo, &d, &h, &mi, &s, &ms, &tail);
        rtl::TDateTime day = 0, time = 0;
        if ((n != 3 && n != 6 && n != 7) || !rtl::TryEncodeDate(y, mo, d, day) || !rtl::TryEncodeTime(h, mi, s, ms, time)) {
            Bad("\"date\" must read as YYYY-MM-DD[ HH:NN:SS[.ZZZ]]");
        }
        // A negative serial holds the time as a fraction away from zero, so it is subtracted; e.g.
        // day -1 with time 0.25 gives -1.25.
        return Variant::FromDate(day >= 0 ? day + time : day - time);
    }

    // Object has already checked that both members exist. Two bounds give one dimension and four
    // give two. The item count must equal the element count, and items fill row by row; e.g.
    // bounds [1,2,0,1] fill (1,0), (1,1), (2,0) and (2,1).
    Variant Array(const JValue& j) const {
        const JValue& bounds = *Member(j, "bounds");
        const JValue& items = *Member(j, "items");
        if (bounds.kind != JValue::Array || (bounds.items.size() != 2 && bounds.items.size() != 4)) {
            Bad("\"bounds\" must hold two or four integers");
        }
        if (items.kind != JValue::Array) Bad("\"items\" must be an array");
        std::vector<int> b;
        for (const JValue& x : bounds.items) b.push_back(Bound(x));
        try {
            if (b.size() == 2) {
                rtl::VarArray a(b[0], b[1]);
                if (items.items.size() != a.ElementCount()) Bad("\"items\" does not fit \"bounds\"");
                size_t k = 0;
                for (int i = b[0]; i <= b[1]; ++i) a.At(i) = Read(items.items[k++]);
                return Variant(std::move(a));
            }
            rtl::VarArray a(b[0], b[1], b[2], b[3]);
            if (items.items.size() != a.ElementCount()) Bad("\"items\" does not fit \"bounds\"");
            size_t k = 0;
            for (int i = b[0]; i <= b[1]; ++i) {
                for (int jj = b[2]; jj <= b[3]; ++jj) a.At(i, jj) = Read(items.items[k++]);
            }
            return Variant(std::move(a));
        } catch (const rtl::EVariantError& e) {
            Bad(std::string("\"bounds\" are invalid: ") + e.what());
        }
    }

    const Parser& p_;
};

}  // namespace

std::string VariantToText(const rtl::Variant& v) {
    std::string out;
    Write(out, v, 0);
    return out;
}

// The whole text is parsed before any Variant is built, so malformed text throws before any
// conversion work.
rtl::Variant TextToVariant(std::string_view text) {
    Parser parser(text);
    const JValue doc = parser.ParseDocument();
    return Reader(parser).Read(doc);
}

}  // namespace appserver
