/*
 * Turns filter text into a tree and evaluates it against one row of values. Tokenize splits the
 * text into tokens ending with an End token. The recursive-descent Parser builds
 * Or/And/Not/Cmp/IsNull nodes, resolves field names to slots through the resolver and coerces each
 * constant to the type of the field it is compared with, once at parse time. Evaluate walks the
 * tree with the row's values indexed by slot, applying null rules, prefix matching and the filter
 * options. FilterExpression owns the root node.
 */
#include "platform/data/DBFilter.h"

#include <cctype>

namespace data::detail {

using rtl::Format;
using rtl::Variant;

namespace {

struct Token {
    enum Type { End, Name, QuotedName, String, Number, LParen, RParen, Op } type = End;
    std::string text;
};

// Used only to name the offending token in parse error messages.
std::string Describe(const Token& t) { return t.type == Token::End ? "end of expression" : "'" + t.text + "'"; }

bool IsNameByte(unsigned char c, bool first) {
    // Bytes from 0x80 up count as name bytes, so multibyte UTF-8 names stay one token. Digits and
    // '.' are allowed only after the first byte, so "T1.Name" is a single name.
    return std::isalpha(c) || c == '_' || c >= 0x80 || (!first && (std::isdigit(c) || c == '.'));
}

std::vector<Token> Tokenize(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    // Decides whether '-' or '.' before a digit starts a number. In "X = -5" the previous token is
    // "=", so "-5" is a number. After an operand, '-' is not a sign and is rejected as an invalid
    // character.
    auto operandBefore = [&] {
        if (out.empty()) return false;
        const Token::Type t = out.back().type;
        return t == Token::Name || t == Token::QuotedName || t == Token::String || t == Token::Number || t == Token::RParen;
    };
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        Token t;
        if (c == '(' || c == ')') {
            t.type = c == '(' ? Token::LParen : Token::RParen;
            t.text = std::string(1, static_cast<char>(c));
            ++i;
        } else if (c == '\'') {
            t.type = Token::String;
            ++i;
            bool closed = false;
            while (i < s.size()) {
                if (s[i] == '\'') {
                    // A doubled quote stands for one quote: 'it''s' yields it's.
                    if (i + 1 < s.size() && s[i + 1] == '\'') {
                        t.text += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                t.text += s[i++];
            }
            if (!closed) throw EDatabaseError("Unterminated string constant");
        } else if (c == '[' || c == '"') {
            const char close = c == '[' ? ']' : '"';
            // Bracketed or double-quoted names have no escape and end at the first closing
            // character: [Order Date] gives "Order Date".
            const size_t end = s.find(close, i + 1);
            if (end == std::string_view::npos) throw EDatabaseError("Unterminated field name");
            t.type = Token::QuotedName;
            t.text = std::string(s.substr(i + 1, end - i - 1));
            i = end + 1;
        } else if (std::isdigit(c) || ((c == '-' || c == '.') && i + 1 < s.size() &&
                                       std::isdigit(static_cast<unsigned char>(s[i + 1])) && !operandBefore())) {
            t.type = Token::Number;
            t.text += s[i++];
            // A sign is accepted only right after e or E, so "1.5e-3" is one token. Whether the
            // text is a valid number is decided in ReadOperand.
            while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == 'e' || s[i] == 'E' ||
                                    ((s[i] == '-' || s[i] == '+') && (s[i - 1] == 'e' || s[i - 1] == 'E')))) {
                t.text += s[i++];
            }
        } else if (IsNameByte(c, true)) {
            t.type = Token::Name;
            while (i < s.size() && IsNameByte(static_cast<unsigned char>(s[i]), false)) t.text += s[i++];
        } else if (c == '<' || c == '>' || c == '=' || c == '!') {
            t.type = Token::Op;
            const std::string_view two = s.substr(i, 2);
            // Two-character operators are tried first. A lone '!' raises.
            if (two == "<>" || two == "<=" || two == ">=" || two == "!=") {
                t.text = std::string(two);
                i += 2;
            } else if (c != '!') {
                t.text = std::string(1, static_cast<char>(c));
                ++i;
            } else {
                throw EDatabaseError(Format("Invalid filter expression character: '%s'", {std::string(1, static_cast<char>(c))}));
            }
        } else {
            throw EDatabaseError(Format("Invalid filter expression character: '%s'", {std::string(1, static_cast<char>(c))}));
        }
        out.push_back(std::move(t));
    }
    // The trailing End token lets Peek always return a token, and Take never moves past it.
    out.push_back(Token{});
    return out;
}

struct Operand {
    bool isField = false;
    int slot = -1;
    TFieldType type = TFieldType::ftUnknown;
    Variant constant;
    bool nullLiteral = false;
    bool partial = false;  // a text constant ending in "*"
    std::string prefix;    // the constant without its "*"
};

}  // namespace

struct FilterExpression::Node {
    enum Kind { Or, And, Not, Cmp, IsNull } kind = Cmp;
    std::unique_ptr<Node> a, b;
    Operand x, y;
    std::string op;
    bool negate = false;
};

namespace {

class Parser {
public:
    Parser(std::vector<Token> tokens, const FieldResolver& resolve) : t_(std::move(tokens)), resolve_(resolve) {}

    std::unique_ptr<FilterExpression::Node> Parse() {
        auto n = Or();
        if (Peek().type != Token::End) throw EDatabaseError("Filter expression incorrectly terminated");
        return n;
    }

private:
    using Node = FilterExpression::Node;

    const Token& Peek() const { return t_[pos_]; }
    const Token& Take() { return t_[pos_ < t_.size() - 1 ? pos_++ : pos_]; }
    bool IsKeyword(const char* kw) const { return Peek().type == Token::Name && rtl::SameText(Peek().text, kw); }

    // OR binds loosest and chains left to right: "A=1 OR B=2 AND C=3" becomes Or(A=1, And(B=2,
    // C=3)).
    std::unique_ptr<Node> Or() {
        auto left = And();
        while (IsKeyword("OR")) {
            Take();
            auto n = std::make_unique<Node>();
            n->kind = Node::Or;
            n->a = std::move(left);
            n->b = And();
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<Node> And() {
        auto left = Factor();
        while (IsKeyword("AND")) {
            Take();
            auto n = std::make_unique<Node>();
            n->kind = Node::And;
            n->a = std::move(left);
            n->b = Factor();
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<Node> Factor() {
        // NOT takes a single factor, so "NOT A=1 AND B=2" is And(Not(A=1), B=2).
        if (IsKeyword("NOT")) {
            Take();
            auto n = std::make_unique<Node>();
            n->kind = Node::Not;
            n->a = Factor();
            return n;
        }
        if (Peek().type == Token::LParen) {
            Take();
            auto n = Or();
            if (Peek().type != Token::RParen) throw EDatabaseError(Format("')' expected but %s found", {Describe(Peek())}));
            Take();
            return n;
        }
        return Comparison();
    }

    std::unique_ptr<Node> Comparison() {
        auto n = std::make_unique<Node>();
        n->x = ReadOperand();
        if (IsKeyword("IS")) {
            Take();
            n->kind = Node::IsNull;
            if (IsKeyword("NOT")) {
                Take();
                n->negate = true;
            }
            if (!IsKeyword("NULL")) throw EDatabaseError(Format("NULL expected but %s found", {Describe(Peek())}));
            Take();
            return n;
        }
        if (Peek().type != Token::Op) throw EDatabaseError(Format("Operator expected but %s found", {Describe(Peek())}));
        n->op = Take().text;
        // Normalizing "!=" means Evaluate only has to test "<>".
        if (n->op == "!=") n->op = "<>";
        n->y = ReadOperand();
        // Called both ways because the field may stand on either side: in "5 < Qty" the 5 is
        // coerced.
        Prepare(n->x, n->y);
        Prepare(n->y, n->x);
        return n;
    }

    Operand ReadOperand() {
        const Token& t = Peek();
        Operand o;
        switch (t.type) {
            case Token::Name:
                // Bare NULL is a literal, not a field. Bare keywords are rejected, but a quoted
                // name such as [AND] still resolves as a field.
                if (rtl::SameText(t.text, "NULL")) {
                    o.nullLiteral = true;
                    o.constant = Variant::Null();
                    break;
                }
                for (const char* kw : {"AND", "OR", "NOT", "IS"}) {
                    if (rtl::SameText(t.text, kw)) throw EDatabaseError(Format("Expression expected but %s found", {Describe(t)}));
                }
                [[fallthrough]];
            case Token::QuotedName: {
                const FilterField f = resolve_(t.text);
                o.isField = true;
                o.slot = f.slot;
                o.type = f.type;
                break;
            }
            case Token::String: o.constant = Variant(t.text); break;
            case Token::Number: {
                int64_t n;
                // An integer parse is tried first, so "10" stays an integer and "1.5" becomes a
                // double.
                if (rtl::TryStrToInt64(t.text, n)) {
                    o.constant = Variant(static_cast<long long>(n));
                } else {
                    double d;
                    if (!rtl::TryStrToFloat(t.text, d)) throw EDatabaseError(Format("Invalid number %s", {Describe(t)}));
                    o.constant = Variant(d);
                }
                break;
            }
            default: throw EDatabaseError(Format("Expression expected but %s found", {Describe(t)}));
        }
        Take();
        return o;
    }

    // A constant compared with a field takes the field's type once, here.
    static void Prepare(Operand& constant, const Operand& field) {
        // Nothing to prepare when this side is a field or NULL, or when the other side is not a
        // field; two constants are compared as parsed.
        if (constant.isField || constant.nullLiteral || !field.isField) return;
        // For a text field the constant becomes a string (5 becomes "5"). A trailing "*" marks a
        // prefix pattern: 'Sm*' gives prefix "Sm".
        if (KindOf(field.type) == ValueKind::Text) {
            const std::string s = constant.constant.AsString();
            constant.constant = Variant(s);
            if (!s.empty() && s.back() == '*') {
                constant.partial = true;
                constant.prefix = s.substr(0, s.size() - 1);
            }
            return;
        }
        try {
            // Any rtl::Exception from the coercion surfaces as a single type mismatch error.
            constant.constant = CoerceFieldValue(field.type, constant.constant, "");
        } catch (const rtl::Exception&) {
            throw EDatabaseError("Type mismatch in expression");
        }
    }

    std::vector<Token> t_;
    size_t pos_ = 0;
    const FieldResolver& resolve_;
};

const Variant& ValueOf(const Operand& o, const std::vector<Variant>& values) {
    // The caller's vector must hold a value for every slot the resolver handed out.
    return o.isField ? values[static_cast<size_t>(o.slot)] : o.constant;
}

// Both Null and Empty count as null.
bool IsNullValue(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

bool Evaluate(const FilterExpression::Node& n, const std::vector<Variant>& values, TFilterOptions options) {
    using Node = FilterExpression::Node;
    switch (n.kind) {
        case Node::Or: return Evaluate(*n.a, values, options) || Evaluate(*n.b, values, options);
        case Node::And: return Evaluate(*n.a, values, options) && Evaluate(*n.b, values, options);
        case Node::Not: return !Evaluate(*n.a, values, options);
        case Node::IsNull: return IsNullValue(ValueOf(n.x, values)) != n.negate;
        case Node::Cmp: break;
    }
    const Variant& l = ValueOf(n.x, values);
    const Variant& r = ValueOf(n.y, values);
    // Against a NULL literal only equality is meaningful: "F = NULL" is true exactly when F is
    // null, and "F < NULL" is always false.
    if (n.x.nullLiteral || n.y.nullLiteral) {
        const bool same = IsNullValue(l) == IsNullValue(r);
        if (n.op == "=") return same;
        if (n.op == "<>") return !same;
        return false;
    }
    // Any other comparison involving a null is false, so a null field also fails "F <> 'x'".
    if (IsNullValue(l) || IsNullValue(r)) return false;
    const bool ci = (options >> foCaseInsensitive) & 1;
    // A pattern is set only on a constant compared with a text field, so the subject is always the
    // other side.
    const Operand* pattern = n.y.partial ? &n.y : n.x.partial ? &n.x : nullptr;
    if (pattern && !((options >> foNoPartialCompare) & 1) && (n.op == "=" || n.op == "<>")) {
        const Variant& subject = pattern == &n.y ? l : r;
        std::string text = subject.AsString();
        std::string prefix = pattern->prefix;
        if (ci) {
            text = rtl::AnsiUpperCase(text);
            prefix = rtl::AnsiUpperCase(prefix);
        }
        // "Smith" matches prefix "Sm". With foCaseInsensitive both are upper-cased first. A text
        // shorter than the prefix fails, and a bare '*' matches any non-null text.
        const bool match = text.compare(0, prefix.size(), prefix) == 0;
        return n.op == "=" ? match : !match;
    }
    // With foNoPartialCompare set, the "*" remains part of the constant and is compared literally.
    const int c = CompareFieldValues(l, r, ci);
    if (n.op == "=") return c == 0;
    if (n.op == "<>") return c != 0;
    if (n.op == "<") return c < 0;
    if (n.op == ">") return c > 0;
    if (n.op == "<=") return c <= 0;
    return c >= 0;
}

}  // namespace

// Parsing happens in the constructor, so a malformed filter raises before any object exists.
FilterExpression::FilterExpression(std::string_view text, const FieldResolver& resolve)
    : root_(Parser(Tokenize(text), resolve).Parse()) {}

FilterExpression::~FilterExpression() = default;

bool FilterExpression::Matches(const std::vector<Variant>& values, TFilterOptions options) const {
    return Evaluate(*root_, values, options);
}

}  // namespace data::detail
