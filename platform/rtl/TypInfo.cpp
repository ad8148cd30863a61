/*
 * Implements run-time type lookups: enumeration and identifier maps between names and values,
 * class metadata searched along the Parent chain, and property access by name. Every by-name
 * accessor first resolves a PropInfo through Need, which raises EPropertyError when the object is
 * null or has no such property. Getters then check only that the reader exists. Setters check the
 * kind before the writer, so a read-only property of the wrong kind reports the kind. GetPropText
 * and SetPropText turn each kind to and from text. Name matching is ASCII case-insensitive
 * throughout.
 */
#include "platform/rtl/TypInfo.h"

#include <atomic>

namespace rtl {

// The index of the first name that matches is the ordinal. For example, "true" in BooleanEnum
// gives 1, and an unknown name gives -1.
int EnumInfo::ValueOf(std::string_view name) const {
    for (size_t i = 0; i < Names.size(); ++i) {
        if (SameText(Names[i], name)) return static_cast<int>(i);
    }
    return -1;
}

// Negative or too-large values give an empty string instead of raising.
std::string EnumInfo::NameOf(int value) const {
    return value >= 0 && static_cast<size_t>(value) < Names.size() ? Names[static_cast<size_t>(value)] : std::string();
}

// A function-local static, built once on the first call and shared by every caller.
const EnumInfo& BooleanEnum() {
    static const EnumInfo info{"Boolean", {"False", "True"}};
    return info;
}

// The first entry wins when names repeat. A miss returns nullopt so that callers can fall back to
// other readings.
std::optional<int64_t> IdentMap::ValueOf(std::string_view name) const {
    for (const auto& [n, v] : Entries) {
        if (SameText(n, name)) return v;
    }
    return std::nullopt;
}

std::optional<std::string> IdentMap::NameOf(int64_t value) const {
    // Compared on 32 bits: a colour such as clWindow ($80000005) reads back sign-extended.
    for (const auto& [n, v] : Entries) {
        // The stored 0x80000005 and a read-back value of -2147483643 both truncate to 0x80000005,
        // so they match.
        if (static_cast<uint32_t>(v) == static_cast<uint32_t>(value)) return n;
    }
    return std::nullopt;
}

// A code is null only when every byte is zero.
bool MethodCode::IsNull() const {
    for (unsigned char b : Bytes) {
        if (b) return false;
    }
    return true;
}

// An atomic counter keeps codes distinct across threads. Seven bytes of the counter fill
// Bytes[8..14], and byte 15 is set, so a unique code is never null.
MethodCode MethodCode::Unique() {
    static std::atomic<uint64_t> counter{0};
    MethodCode c;
    const uint64_t n = ++counter;
    c.Bytes[15] = 0xFF;  // never the layout of a member pointer's adjustment word
    std::memcpy(c.Bytes.data() + 8, &n, 7);
    return c;
}

// Each class's own Props are searched before its parent's. A property redeclared in a subclass
// therefore hides the inherited one, and the pointer refers into the ClassInfo's storage.
const PropInfo* ClassInfo::FindProp(std::string_view name) const {
    for (const ClassInfo* c = this; c; c = c->Parent) {
        for (const PropInfo& p : c->Props) {
            if (SameText(p.Name, name)) return &p;
        }
    }
    return nullptr;
}

// Same search order as FindProp: the most derived declaration of a name wins.
const PublishedMethod* ClassInfo::FindMethod(std::string_view name) const {
    for (const ClassInfo* c = this; c; c = c->Parent) {
        for (const PublishedMethod& m : c->Methods) {
            if (SameText(m.Name, name)) return &m;
        }
    }
    return nullptr;
}

// The chain includes this class itself, so a class inherits from its own name.
bool ClassInfo::InheritsFrom(std::string_view className) const {
    for (const ClassInfo* c = this; c; c = c->Parent) {
        if (SameText(c->Name, className)) return true;
    }
    return false;
}

// Compares addresses, so a distinct ClassInfo that has the same name does not match.
bool ClassInfo::InheritsFrom(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->Parent) {
        if (c == &other) return true;
    }
    return false;
}

std::vector<const PropInfo*> ClassInfo::AllProps() const {
    std::vector<const ClassInfo*> chain;
    // Inserting at the front orders the chain from the root down to this class.
    for (const ClassInfo* c = this; c; c = c->Parent) chain.insert(chain.begin(), c);
    std::vector<const PropInfo*> props;
    for (const ClassInfo* c : chain) {
        for (const PropInfo& p : c->Props) {
            bool replaced = false;
            for (const PropInfo*& q : props) {
                if (SameText(q->Name, p.Name)) {
                    // For example, a parent [Left, Top] and a child that redeclares Top and adds
                    // Width give [Left, child's Top, Width].
                    q = &p;  // a redeclaration keeps the first place
                    replaced = true;
                }
            }
            if (!replaced) props.push_back(&p);
        }
    }
    return props;
}

const ClassInfo& TObject::StaticClassInfo() {
    // Built once on the first call; TObject has no parent, so every chain ends here.
    static const ClassInfo info = ClassBuilder<TObject>("TObject", nullptr).Build();
    return info;
}

TMethod TObject::MethodAddress(std::string_view name) {
    const PublishedMethod* m = GetClassInfo().FindMethod(name);
    // An unassigned TMethod is returned when no class in the chain publishes the name.
    return m ? m->Bind(*this) : TMethod();
}

// ---- Reflection by name ---------------------------------------------------------------------

namespace {

// A null object and a missing property raise the same message.
const PropInfo& Need(const TObject* obj, std::string_view name) {
    if (!obj) throw EPropertyError("Property " + std::string(name) + " does not exist");
    const PropInfo* p = obj->GetClassInfo().FindProp(name);
    if (!p) throw EPropertyError("Property " + std::string(name) + " does not exist");
    return *p;
}

[[noreturn]] void WrongKind(const PropInfo& p) { throw EPropertyError("Invalid property type: " + p.Name); }
[[noreturn]] void ReadOnly(const PropInfo& p) { throw EPropertyError("Property " + p.Name + " is read-only"); }

// Bit i selects Names[i]; bits past the names or above 63 are ignored. Mask 5 with names [a,b,c]
// gives "[a,c]", and 0 gives "[]".
std::string SetToText(const PropInfo& p, int64_t mask) {
    std::string r = "[";
    bool first = true;
    for (size_t i = 0; i < p.Enum->Names.size() && i < 64; ++i) {
        if (mask & (int64_t{1} << i)) {
            if (!first) r += ",";
            r += p.Enum->Names[i];
            first = false;
        }
    }
    return r + "]";
}

// The text is trimmed and must be bracketed. Items are split at commas and trimmed, so "[ a , c ]"
// gives 5. Empty items, as in "[]" or "[a,,c]", are skipped, and an unknown name raises.
int64_t TextToSet(const PropInfo& p, std::string_view text) {
    std::string t = Trim(text);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') {
        throw EPropertyConvertError("Invalid property value: " + std::string(text));
    }
    int64_t mask = 0;
    std::string inner = t.substr(1, t.size() - 2);
    size_t start = 0;
    while (start <= inner.size()) {
        size_t comma = inner.find(',', start);
        const std::string item = Trim(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!item.empty()) {
            const int v = p.Enum->ValueOf(item);
            if (v < 0) throw EPropertyConvertError("Invalid property value: " + std::string(text));
            mask |= int64_t{1} << v;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return mask;
}

}  // namespace

// Returns nullptr for a null object instead of raising, unlike the accessors below.
const PropInfo* GetPropInfo(const TObject* obj, std::string_view name) {
    return obj ? obj->GetClassInfo().FindProp(name) : nullptr;
}

bool IsPublishedProp(const TObject* obj, std::string_view name) { return GetPropInfo(obj, name) != nullptr; }

// A property with no ordinal reader counts as the wrong kind.
int64_t GetOrdProp(const TObject* obj, std::string_view name) {
    const PropInfo& p = Need(obj, name);
    if (!p.GetOrd) WrongKind(p);
    return p.GetOrd(*obj);
}

void SetOrdProp(TObject* obj, std::string_view name, int64_t value) {
    const PropInfo& p = Need(obj, name);
    if (!p.IsOrdinal()) WrongKind(p);
    if (!p.SetOrd) ReadOnly(p);
    p.SetOrd(*obj, value);
}

std::string GetStrProp(const TObject* obj, std::string_view name) {
    const PropInfo& p = Need(obj, name);
    if (!p.GetStr) WrongKind(p);
    return p.GetStr(*obj);
}

void SetStrProp(TObject* obj, std::string_view name, const std::string& value) {
    const PropInfo& p = Need(obj, name);
    if (p.Kind != TypeKind::String) WrongKind(p);
    if (!p.SetStr) ReadOnly(p);
    p.SetStr(*obj, value);
}

double GetFloatProp(const TObject* obj, std::string_view name) {
    const PropInfo& p = Need(obj, name);
    if (!p.GetFloat) WrongKind(p);
    return p.GetFloat(*obj);
}

void SetFloatProp(TObject* obj, std::string_view name, double value) {
    const PropInfo& p = Need(obj, name);
    if (p.Kind != TypeKind::Float) WrongKind(p);
    if (!p.SetFloat) ReadOnly(p);
    p.SetFloat(*obj, value);
}

TObject* GetObjectProp(const TObject* obj, std::string_view name) {
    const PropInfo& p = Need(obj, name);
    if (!p.GetObject) WrongKind(p);
    return p.GetObject(*obj);
}

void SetObjectProp(TObject* obj, std::string_view name, TObject* value) {
    const PropInfo& p = Need(obj, name);
    if (p.Kind != TypeKind::Class) WrongKind(p);
    if (!p.SetObject) ReadOnly(p);
    p.SetObject(*obj, value);
}

TMethod GetMethodProp(const TObject* obj, std::string_view name) {
    const PropInfo& p = Need(obj, name);
    if (!p.GetMethod) WrongKind(p);
    return p.GetMethod(*obj);
}

// Only the writer's presence is checked, so a property without one reports the wrong kind rather
// than read-only.
void SetMethodProp(TObject* obj, std::string_view name, const TMethod& value) {
    const PropInfo& p = Need(obj, name);
    if (!p.SetMethod) WrongKind(p);
    p.SetMethod(*obj, value);
}

std::string GetEnumProp(const TObject* obj, std::string_view name) {
    const PropInfo& p = Need(obj, name);
    if (p.Kind != TypeKind::Enumeration) WrongKind(p);
    // An ordinal outside the enumeration's names gives an empty string.
    return p.Enum->NameOf(static_cast<int>(p.GetOrd(*obj)));
}

void SetEnumProp(TObject* obj, std::string_view name, std::string_view valueName) {
    const PropInfo& p = Need(obj, name);
    if (p.Kind != TypeKind::Enumeration) WrongKind(p);
    // The name is checked before the writer, so an unknown name on a read-only property reports an
    // invalid value.
    const int v = p.Enum->ValueOf(valueName);
    if (v < 0) throw EPropertyConvertError("Invalid property value: " + std::string(valueName));
    if (!p.SetOrd) ReadOnly(p);
    p.SetOrd(*obj, v);
}

std::string GetPropText(const TObject* obj, std::string_view name) {
    const PropInfo& p = Need(obj, name);
    switch (p.Kind) {
        case TypeKind::Integer: {
            const int64_t v = p.GetOrd(*obj);
            // With an identifier map, a known value prints as its identifier; any other value
            // prints in decimal.
            if (p.Idents) {
                if (auto n = p.Idents->NameOf(v)) return *n;
            }
            return std::to_string(v);
        }
        // The ordinal is cut to a single byte.
        case TypeKind::Char: return std::string(1, static_cast<char>(p.GetOrd(*obj)));
        case TypeKind::Enumeration: return p.Enum->NameOf(static_cast<int>(p.GetOrd(*obj)));
        case TypeKind::Set: return SetToText(p, p.GetOrd(*obj));
        case TypeKind::Float: return FloatToStr(p.GetFloat(*obj));
        case TypeKind::String: return p.GetStr(*obj);
        case TypeKind::Class: {
            const TObject* o = p.GetObject(*obj);
            if (!o) return {};
            // A referenced object shows its published Name when it has a readable one, otherwise
            // its class name. A null reference gives an empty string.
            const PropInfo* nameProp = o->GetClassInfo().FindProp("Name");
            return nameProp && nameProp->GetStr ? nameProp->GetStr(*o) : o->ClassName();
        }
        case TypeKind::Method: {
            const TMethod m = p.GetMethod(*obj);
            if (!m.Assigned()) return {};
            // The name of the published method of the bound object, when it is one.
            const auto* target = static_cast<const TObject*>(m.Data);
            if (!target) return {};
            // Each published method of the bound object is rebound and compared with m. The first
            // equal one wins, searching derived classes before their parents.
            for (const ClassInfo* c = &target->GetClassInfo(); c; c = c->Parent) {
                for (const PublishedMethod& pm : c->Methods) {
                    if (pm.Bind(const_cast<TObject&>(*target)) == m) return pm.Name;
                }
            }
            return {};
        }
    }
    return {};
}

void SetPropText(TObject* obj, std::string_view name, std::string_view text) {
    const PropInfo& p = Need(obj, name);
    auto invalid = [&]() -> EPropertyConvertError {
        return EPropertyConvertError("Invalid property value: '" + std::string(text) + "' for " + p.Name);
    };
    switch (p.Kind) {
        case TypeKind::Integer: {
            if (!p.SetOrd) ReadOnly(p);
            int64_t v;
            // A number, decimal or hexadecimal, is tried before the identifier map, so text that
            // parses as a number is never looked up.
            if (TryStrToInt64(Trim(text), v)) {
                p.SetOrd(*obj, v);
                return;
            }
            const IdentMap* idents = p.Idents;
            if (idents) {
                if (auto iv = idents->ValueOf(Trim(text))) {
                    p.SetOrd(*obj, *iv);
                    return;
                }
            }
            throw invalid();
        }
        case TypeKind::Char:
            if (!p.SetOrd) ReadOnly(p);
            // The text is not trimmed and must be exactly one byte, so a multi-byte UTF-8
            // character is rejected.
            if (text.size() != 1) throw invalid();
            p.SetOrd(*obj, static_cast<unsigned char>(text[0]));
            return;
        case TypeKind::Enumeration: {
            if (!p.SetOrd) ReadOnly(p);
            // A name is tried first, then an in-range ordinal. For example, "1" for a Boolean sets
            // True, while "2" raises.
            int v = p.Enum->ValueOf(Trim(text));
            if (v < 0) {
                int n;
                if (!TryStrToInt(Trim(text), n) || n < 0 || static_cast<size_t>(n) >= p.Enum->Names.size()) {
                    throw invalid();
                }
                v = n;
            }
            p.SetOrd(*obj, v);
            return;
        }
        case TypeKind::Set:
            if (!p.SetOrd) ReadOnly(p);
            p.SetOrd(*obj, TextToSet(p, text));
            return;
        case TypeKind::Float: {
            if (!p.SetFloat) ReadOnly(p);
            double v;
            // TryStrToFloat accepts blanks around the number, so the text is passed untrimmed.
            if (!TryStrToFloat(text, v)) throw invalid();
            p.SetFloat(*obj, v);
            return;
        }
        case TypeKind::String:
            if (!p.SetStr) ReadOnly(p);
            // Stored verbatim, with no trimming.
            p.SetStr(*obj, std::string(text));
            return;
        case TypeKind::Class:
        // References to objects and methods cannot be rebuilt from text.
        case TypeKind::Method: throw EPropertyError("Property " + p.Name + " cannot be set from text");
    }
}

}  // namespace rtl
