/*
 * An in-memory dataset with typed fields, editing, ordering, filtering, searching and a change
 * log, plus a data-source link and a connection base. Field definitions become TField objects
 * bound to value slots by BindFields, and records added through LoadRecord are coerced to their
 * fields' types and keep a copy of their original values. The view is a list of record pointers
 * rebuilt after each change, leaving out deleted and filtered records and ordered by the active
 * index; the cursor is an index into that view. Edits go into a buffer that Post writes back,
 * setting the record's update status and a change number that Changes uses to order the log.
 */
#include "platform/data/DB.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/data/DBFilter.h"

namespace data {

using rtl::Format;
using rtl::Variant;

// Always throws EDatabaseError; a named component prefixes the text, so a dataset named Orders
// reports 'Orders: Field 'X' not found'.
void DatabaseError(const std::string& message, const rtl::TComponent* component) {
    if (component && !component->Name().empty()) throw EDatabaseError(component->Name() + ": " + message);
    throw EDatabaseError(message);
}

// ---- Enumerations ------------------------------------------------------------------------------

const rtl::EnumInfo& FieldTypeEnum() {
    // Built once on first use, as function-local statics are, and shared by every caller.
    static const rtl::EnumInfo info{
        "TFieldType",
        {"ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD",
         "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic",
         "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
         "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
         "ftInterface", "ftIDispatch", "ftGuid"}};
    return info;
}

const rtl::EnumInfo& FieldAttributeEnum() {
    static const rtl::EnumInfo info{"TFieldAttribute", {"faHiddenCol", "faReadonly", "faRequired", "faLink", "faUnNamed", "faFixed"}};
    return info;
}

const rtl::EnumInfo& DataSetStateEnum() {
    static const rtl::EnumInfo info{"TDataSetState", {"dsInactive", "dsBrowse", "dsEdit", "dsInsert"}};
    return info;
}

const rtl::EnumInfo& FilterOptionEnum() {
    static const rtl::EnumInfo info{"TFilterOption", {"foCaseInsensitive", "foNoPartialCompare"}};
    return info;
}

const rtl::EnumInfo& IndexOptionEnum() {
    static const rtl::EnumInfo info{
        "TIndexOption", {"ixPrimary", "ixUnique", "ixDescending", "ixCaseInsensitive", "ixExpression", "ixNonMaintained"}};
    return info;
}

namespace detail {

// Groups field types into the value kinds that coercion and the As accessors switch on; every type
// not listed, such as blobs and bytes, is None, which BindFields and CoerceFieldValue refuse.
ValueKind KindOf(TFieldType type) {
    switch (type) {
        case TFieldType::ftString:
        case TFieldType::ftFixedChar:
        case TFieldType::ftWideString:
        case TFieldType::ftMemo:
        case TFieldType::ftFmtMemo: return ValueKind::Text;
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftWord:
        case TFieldType::ftAutoInc:
        case TFieldType::ftLargeint: return ValueKind::Integer;
        case TFieldType::ftBoolean: return ValueKind::Boolean;
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftBCD: return ValueKind::Float;
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime: return ValueKind::DateTime;
        default: return ValueKind::None;
    }
}

int CompareFieldValues(const Variant& a, const Variant& b, bool caseInsensitive) {
    // Null and Empty count as one value that sorts before everything, so Null against Empty gives
    // 0 and Null against 5 gives -1.
    const bool na = a.IsNull() || a.IsEmpty();
    const bool nb = b.IsNull() || b.IsEmpty();
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Two strings compare by bytes, or by ANSI upper case when asked, so 'abc' and 'ABC' are equal
    // only case-insensitively.
    if (a.IsStr() && b.IsStr()) {
        if (caseInsensitive) return sign(rtl::AnsiUpperCase(a.AsString()), rtl::AnsiUpperCase(b.AsString()));
        return sign(a.AsString(), b.AsString());
    }
    if (a.Type() == rtl::VarType::Boolean && b.Type() == rtl::VarType::Boolean) return sign(a.Bool(), b.Bool());
    if (a.Type() == rtl::VarType::Integer && b.Type() == rtl::VarType::Integer) return sign(a.Int(), b.Int());
    // Mixed kinds compare as numbers when every string among them parses: '10' against integer 9
    // gives 1, and a Boolean counts as 1 or 0. If either string fails to parse, both sides compare
    // as text, so 'abc' against 9 compares 'abc' with '9'.
    double x, y;
    const bool okA = !a.IsStr() || rtl::TryStrToFloat(a.AsString(), x);
    const bool okB = !b.IsStr() || rtl::TryStrToFloat(b.AsString(), y);
    if (!okA || !okB) return sign(a.AsString(), b.AsString());
    if (!a.IsStr()) x = a.Type() == rtl::VarType::Boolean ? (a.Bool() ? 1 : 0) : a.AsDouble();
    if (!b.IsStr()) y = b.Type() == rtl::VarType::Boolean ? (b.Bool() ? 1 : 0) : b.AsDouble();
    return sign(x, y);
}

}  // namespace detail

using detail::KindOf;
using detail::ValueKind;

// ---- Values ------------------------------------------------------------------------------------

bool TryStrToDateTime(std::string_view text, rtl::TDateTime& out) {
    // Accepts a date, a time, or a date and a time split by the first space, using the separators
    // and short date format of the current format settings; any failure returns false and leaves
    // out untouched.
    const rtl::FormatSettingsT& fs = rtl::FormatSettings();
    const std::string s = rtl::Trim(text);
    if (s.empty()) return false;
    std::string datePart, timePart;
    // Without a space, text with the time separator but no date separator is a time alone; every
    // other text is taken as a date.
    const size_t space = s.find(' ');
    if (space != std::string::npos) {
        datePart = s.substr(0, space);
        timePart = rtl::Trim(s.substr(space + 1));
    } else if (s.find(fs.TimeSeparator) != std::string::npos && s.find(fs.DateSeparator) == std::string::npos) {
        timePart = s;
    } else {
        datePart = s;
    }
    // Splits a part on sep into numbers of one to four digits; an empty piece, as from a doubled
    // or trailing separator, or any sign or letter fails the whole parse.
    auto numbers = [](const std::string& part, char sep, std::vector<int>& parts) {
        parts.clear();
        size_t start = 0;
        while (true) {
            const size_t end = part.find(sep, start);
            const std::string piece = part.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (piece.empty() || piece.size() > 4 || !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                return false;
            }
            parts.push_back(std::stoi(piece));
            if (end == std::string::npos) return true;
            start = end + 1;
        }
    };
    rtl::TDateTime date = 0, time = 0;
    std::vector<int> n;
    if (!datePart.empty()) {
        if (!numbers(datePart, fs.DateSeparator, n) || n.size() != 3) return false;
        // The order of the year, month and day follows the short date format.
        std::string order;
        // The first y, m and d in the short date format fix the order of the three numbers, so
        // 'dd/mm/yyyy' gives 'dmy'; a format lacking one of them falls back to year, month, day.
        for (char c : rtl::LowerCase(fs.ShortDateFormat)) {
            if ((c == 'y' || c == 'm' || c == 'd') && order.find(c) == std::string::npos) order += c;
        }
        if (order.size() != 3) order = "ymd";
        int y = 0, m = 0, d = 0;
        for (size_t i = 0; i < 3; ++i) {
            (order[i] == 'y' ? y : order[i] == 'm' ? m : d) = n[i];
        }
        // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950.
        if (y < 100) y += y < 50 ? 2000 : 1900;
        // A month or day out of range fails the encoding and so the parse.
        if (!rtl::TryEncodeDate(y, m, d, date)) return false;
    }
    if (!timePart.empty()) {
        std::string clock = timePart;
        int msec = 0;
        const size_t dot = clock.find('.');
        if (dot != std::string::npos) {
            // The digits after the dot are read as a whole number of milliseconds, so '.5' gives 5
            // and '.500' gives 500; more than three digits fail.
            const std::string frac = clock.substr(dot + 1);
            if (frac.empty() || frac.size() > 3 || !std::all_of(frac.begin(), frac.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                return false;
            }
            msec = std::stoi(frac);
            clock.resize(dot);
        }
        // Hours and minutes are required and seconds are optional, defaulting to 0.
        if (!numbers(clock, fs.TimeSeparator, n) || n.size() < 2 || n.size() > 3) return false;
        if (!rtl::TryEncodeTime(n[0], n[1], n.size() == 3 ? n[2] : 0, msec, time)) return false;
    }
    // For a negative date the time is subtracted, so the value moves away from zero as the time of
    // day grows, keeping the sign of the date part.
    out = date >= 0 ? date + time : date - time;
    return true;
}

Variant CoerceFieldValue(TFieldType type, const Variant& v, std::string_view fieldName) {
    // Null and Empty both become Null whatever the type, so clearing never fails a conversion.
    if (v.IsNull() || v.IsEmpty()) return Variant::Null();
    switch (KindOf(type)) {
        // Text kinds take any value's string form, with no check against the field size.
        case ValueKind::Text: return Variant(v.AsString());
        case ValueKind::Integer: {
            if (v.IsStr()) {
                const std::string s = v.AsString();
                int64_t n;
                // A string must parse whole as a 64-bit integer, so '12.5' raises EConvertError
                // rather than rounding; other variants go through AsInt64.
                if (!rtl::TryStrToInt64(s, n)) throw rtl::EConvertError(Format("'%s' is not a valid integer value", {s}));
                return Variant(n);
            }
            return Variant(static_cast<long long>(v.AsInt64()));
        }
        case ValueKind::Boolean: {
            if (v.IsStr()) {
                const std::string s = v.AsString();
                // Only 'True' and 'False', in any case, are accepted from text; 'Y' or '1' raise
                // EConvertError.
                if (rtl::SameText(s, "True")) return Variant(true);
                if (rtl::SameText(s, "False")) return Variant(false);
                throw rtl::EConvertError(Format("'%s' is not a valid boolean value", {s}));
            }
            return Variant(v.AsBoolean());
        }
        case ValueKind::Float: {
            if (v.IsStr()) {
                const std::string s = v.AsString();
                double d;
                if (!rtl::TryStrToFloat(s, d)) throw rtl::EConvertError(Format("'%s' is not a valid floating point value", {s}));
                return Variant(d);
            }
            return Variant(v.AsDouble());
        }
        case ValueKind::DateTime: {
            // Date variants pass through unchanged; other non-text values are taken as day counts.
            if (v.Type() == rtl::VarType::Date) return v;
            if (v.IsStr()) {
                const std::string s = v.AsString();
                rtl::TDateTime d;
                if (!TryStrToDateTime(s, d)) throw rtl::EConvertError(Format("'%s' is not a valid date and time", {s}));
                return Variant::FromDate(d);
            }
            return Variant::FromDate(v.AsDouble());
        }
        case ValueKind::None: break;
    }
    // Reached only for kinds with no conversion; DatabaseError throws, so the function never
    // returns past this point.
    DatabaseError(Format("Field '%s' is of an unknown type", {std::string(fieldName)}));
}

// ---- Definitions -------------------------------------------------------------------------------

TFieldDef::TFieldDef(std::string name, TFieldType type, int size, bool required)
    : name_(std::move(name)), type_(type), size_(size) {
    // Required lives as the faRequired bit of the attributes, which SetRequired sets or clears
    // without touching the other bits.
    SetRequired(required);
}

void TFieldDef::SetRequired(bool v) {
    attributes_ = v ? static_cast<TFieldAttributes>(attributes_ | (1u << faRequired))
                    : static_cast<TFieldAttributes>(attributes_ & ~(1u << faRequired));
}

const rtl::ClassInfo& TFieldDef::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TFieldDef>("TFieldDef", &rtl::TObject::StaticClassInfo())
                                          .Set("Attributes", FieldAttributeEnum(), &TFieldDef::Attributes, &TFieldDef::SetAttributes)
                                          .Enum("DataType", FieldTypeEnum(), &TFieldDef::DataType, &TFieldDef::SetDataType, 0)
                                          .Str("Name", &TFieldDef::Name, &TFieldDef::SetName)
                                          .Int("Size", &TFieldDef::Size, &TFieldDef::SetSize, 0)
                                          .Build();
    return info;
}

const rtl::ClassInfo& TFieldDefs::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TFieldDefs>("TFieldDefs", &rtl::TObject::StaticClassInfo()).Build();
    return info;
}

// Names are unique without regard to ANSI case, so adding 'id' after 'ID' raises; the list owns
// each definition and the returned pointer lives as long as the list holds it.
TFieldDef* TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
    if (IndexOf(name) >= 0) DatabaseError(Format("Duplicate field name '%s'", {name}));
    items_.push_back(std::make_unique<TFieldDef>(name, type, size, required));
    return items_.back().get();
}

TFieldDef* TFieldDefs::Items(int i) const {
    // An index outside 0..Count-1 raises EListError instead of reaching the vector.
    if (i < 0 || i >= Count()) throw rtl::EListError(Format("List index out of bounds (%d)", {i}));
    return items_[static_cast<size_t>(i)].get();
}

int TFieldDefs::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (rtl::AnsiSameText(items_[i]->Name(), name)) return static_cast<int>(i);
    }
    return -1;
}

// Unlike IndexOf, a missing name raises instead of returning -1.
TFieldDef* TFieldDefs::Find(std::string_view name) const {
    const int i = IndexOf(name);
    if (i < 0) DatabaseError(Format("Field '%s' not found", {std::string(name)}));
    return items_[static_cast<size_t>(i)].get();
}

TIndexDef::TIndexDef(std::string name, std::string fields, TIndexOptions options)
    : name_(std::move(name)), fields_(std::move(fields)), options_(options) {}

const rtl::ClassInfo& TIndexDef::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TIndexDef>("TIndexDef", &rtl::TObject::StaticClassInfo())
                                          .Str("Name", &TIndexDef::Name, &TIndexDef::SetName)
                                          .Str("Fields", &TIndexDef::Fields, &TIndexDef::SetFields)
                                          .Set("Options", IndexOptionEnum(), &TIndexDef::Options, &TIndexDef::SetOptions)
                                          .Build();
    return info;
}

const rtl::ClassInfo& TIndexDefs::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TIndexDefs>("TIndexDefs", &rtl::TObject::StaticClassInfo()).Build();
    return info;
}

// Index names follow the same case-insensitive uniqueness as field definitions.
TIndexDef* TIndexDefs::Add(const std::string& name, const std::string& fields, TIndexOptions options) {
    if (IndexOf(name) >= 0) DatabaseError(Format("Duplicate index name '%s'", {name}));
    items_.push_back(std::make_unique<TIndexDef>(name, fields, options));
    return items_.back().get();
}

TIndexDef* TIndexDefs::Items(int i) const {
    if (i < 0 || i >= Count()) throw rtl::EListError(Format("List index out of bounds (%d)", {i}));
    return items_[static_cast<size_t>(i)].get();
}

int TIndexDefs::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (rtl::AnsiSameText(items_[i]->Name(), name)) return static_cast<int>(i);
    }
    return -1;
}

TIndexDef* TIndexDefs::Find(std::string_view name) const {
    const int i = IndexOf(name);
    if (i < 0) DatabaseError(Format("Index '%s' not found", {std::string(name)}));
    return items_[static_cast<size_t>(i)].get();
}

// ---- Fields ------------------------------------------------------------------------------------

TField::TField(TDataSet* dataSet, std::string name, TFieldType type, int size)
    : dataSet_(dataSet), name_(std::move(name)), type_(type), size_(size) {}

const rtl::ClassInfo& TField::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TField>("TField", &rtl::TObject::StaticClassInfo())
                                          .Str("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel)
                                          .Str("FieldName", &TField::FieldName, nullptr)
                                          .Bool("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly, false)
                                          .Bool("Required", &TField::Required, &TField::SetRequired, false)
                                          .Int("Size", &TField::Size, nullptr, 0)
                                          .Bool("Visible", &TField::Visible, &TField::SetVisible, true)
                                          .Event("OnChange", &TField::OnChange)
                                          .Event("OnGetText", &TField::OnGetText)
                                          .Event("OnSetText", &TField::OnSetText)
                                          .Event("OnValidate", &TField::OnValidate)
                                          .Build();
    return info;
}

// The field reads whichever row the dataset makes active, whether the record under a filter event,
// the edit buffer or the browsed record, at its own slot; an unbound field or no active row gives
// a shared Null.
const Variant& TField::Current() const {
    static const Variant null = Variant::Null();
    const std::vector<Variant>* values = dataSet_->ActiveValues();
    if (!values || slot_ < 0 || static_cast<size_t>(slot_) >= values->size()) return null;
    return (*values)[static_cast<size_t>(slot_)];
}

// Every write goes through the dataset so that the edit-state, read-only and validation checks
// apply.
void TField::Store(Variant v) { dataSet_->WriteField(*this, std::move(v)); }

void TField::AccessError(const char* typeName) const {
    DatabaseError(Format("Cannot access field '%s' as type %s", {DisplayName(), typeName}));
}

bool TField::IsNull() const {
    const Variant& v = Current();
    // An Empty value reads as null just as Null does.
    return v.IsNull() || v.IsEmpty();
}

Variant TField::AsVariant() const { return IsNull() ? Variant::Null() : Current(); }

void TField::SetAsVariant(const Variant& v) {
    // A string into a text field goes through SetAsString so that an empty string clears the
    // field.
    if (v.IsStr() && KindOf(type_) == ValueKind::Text) {
        SetAsString(v.AsString());
        return;
    }
    Store(CoerceFieldValue(type_, v, name_));
}

std::string TField::AsString() const {
    const Variant& v = Current();
    if (IsNull()) return {};
    switch (type_) {
        // Date and time fields format the date or the time alone; every other type, date-times
        // included, uses the variant's own string form.
        case TFieldType::ftDate: return rtl::DateToStr(v.DateValue());
        case TFieldType::ftTime: return rtl::TimeToStr(v.DateValue());
        default: return v.AsString();
    }
}

void TField::SetAsString(const std::string& v) {
    // An empty string clears every field type to Null instead of being converted, so '' on an
    // integer field raises nothing.
    if (v.empty()) {
        Clear();
        return;
    }
    Store(CoerceFieldValue(type_, Variant(v), name_));
}

int64_t TField::AsLargeInt() const {
    switch (KindOf(type_)) {
        // Text is parsed with StrToInt64, a null number reads as 0, and Boolean or date kinds
        // raise Cannot access field as type Integer.
        case ValueKind::Text: return rtl::StrToInt64(AsString());
        case ValueKind::Integer: return IsNull() ? 0 : Current().Int();
        case ValueKind::Float: return IsNull() ? 0 : Current().AsInt64();  // rounds half to even
        default: AccessError("Integer");
    }
}

int TField::AsInteger() const {
    // The 64-bit value must fit an int: 3000000000 raises ERangeError.
    const int64_t v = AsLargeInt();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) throw rtl::ERangeError("Range check error");
    return static_cast<int>(v);
}

void TField::SetAsLargeInt(int64_t v) {
    switch (KindOf(type_)) {
        // A text field receives the number's decimal string and a float field its double value.
        case ValueKind::Text: Store(Variant(rtl::IntToStr(v))); break;
        case ValueKind::Integer: Store(Variant(static_cast<long long>(v))); break;
        case ValueKind::Float: Store(Variant(static_cast<double>(v))); break;
        default: AccessError("Integer");
    }
}

void TField::SetAsInteger(int v) { SetAsLargeInt(v); }

double TField::AsFloat() const {
    switch (KindOf(type_)) {
        case ValueKind::Text: return rtl::StrToFloat(AsString());
        case ValueKind::Integer:
        case ValueKind::Float:
        case ValueKind::DateTime: return IsNull() ? 0.0 : Current().AsDouble();
        default: AccessError("Float");
    }
}

void TField::SetAsFloat(double v) {
    switch (KindOf(type_)) {
        case ValueKind::Text: Store(Variant(rtl::FloatToStr(v))); break;
        // A float stored into an integer field is converted by CoerceFieldValue, as any non-string
        // value is.
        case ValueKind::Integer: Store(CoerceFieldValue(type_, Variant(v), name_)); break;
        case ValueKind::Float: Store(Variant(v)); break;
        // A date-time field stores the number as a date value.
        case ValueKind::DateTime: Store(Variant::FromDate(v)); break;
        default: AccessError("Float");
    }
}

rtl::TDateTime TField::AsDateTime() const {
    // Only date kinds answer; a null date reads as 0.0.
    if (KindOf(type_) != ValueKind::DateTime) AccessError("TDateTime");
    return IsNull() ? 0.0 : Current().DateValue();
}

void TField::SetAsDateTime(rtl::TDateTime v) {
    if (KindOf(type_) != ValueKind::DateTime) AccessError("TDateTime");
    Store(Variant::FromDate(v));
}

bool TField::AsBoolean() const {
    switch (KindOf(type_)) {
        case ValueKind::Text: {
            const std::string s = AsString();
            // Text reads true when it starts with Y or T in either case, so 'Yes' and 'true' are
            // true, while '', 'no' and '1' are false.
            return !s.empty() && (s[0] == 'Y' || s[0] == 'y' || s[0] == 'T' || s[0] == 't');
        }
        case ValueKind::Boolean: return !IsNull() && Current().Bool();
        default: AccessError("Boolean");
    }
}

void TField::SetAsBoolean(bool v) {
    switch (KindOf(type_)) {
        // Text fields store 'T' or 'F', which AsBoolean reads back as true and false.
        case ValueKind::Text: Store(Variant(v ? "T" : "F")); break;
        case ValueKind::Boolean: Store(Variant(v)); break;
        default: AccessError("Boolean");
    }
}

void TField::Clear() { Store(Variant::Null()); }

std::string TField::GetText(bool display) const {
    // An OnGetText handler decides the text entirely, starting from an empty string, and receives
    // the display flag to act on as it sees fit.
    if (OnGetText) {
        std::string text;
        OnGetText(const_cast<TField*>(this), text, display);
        return text;
    }
    return AsString();
}

void TField::SetText(const std::string& v) {
    // An OnSetText handler replaces the conversion, so the field changes only if the handler
    // stores a value itself.
    if (OnSetText) {
        OnSetText(this, v);
    } else {
        SetAsString(v);
    }
}

// ---- Datasets ----------------------------------------------------------------------------------

namespace {
bool IsEditing(TDataSetState s) { return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert; }

// Splits a semicolon list, trims each name and drops empty ones: 'A; ;B;' gives A and B, and an
// empty string gives no names.
std::vector<std::string> SplitNames(std::string_view names) {
    std::vector<std::string> out;
    size_t start = 0;
    // The <= condition lets the piece after the final semicolon be read.
    while (start <= names.size()) {
        const size_t end = names.find(';', start);
        const std::string name = rtl::Trim(names.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (!name.empty()) out.push_back(name);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}
}  // namespace

TDataSet::TDataSet(rtl::TComponent* owner)
    : rtl::TComponent(owner), fieldDefs_(std::make_unique<TFieldDefs>()), indexDefs_(std::make_unique<TIndexDefs>()) {}

TDataSet::~TDataSet() = default;

const rtl::ClassInfo& TDataSet::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TDataSet>("TDataSet", &rtl::TComponent::StaticClassInfo())
                                          .Bool("Active", &TDataSet::Active, &TDataSet::SetActive, false)
                                          .Object<TFieldDefs>("FieldDefs", &TDataSet::FieldDefs, nullptr)
                                          .Str("Filter", &TDataSet::Filter, &TDataSet::SetFilter)
                                          .Bool("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered, false)
                                          .Set("FilterOptions", FilterOptionEnum(), &TDataSet::FilterOptions, &TDataSet::SetFilterOptions)
                                          .Event("BeforeOpen", &TDataSet::BeforeOpen)
                                          .Event("AfterOpen", &TDataSet::AfterOpen)
                                          .Event("BeforeClose", &TDataSet::BeforeClose)
                                          .Event("AfterClose", &TDataSet::AfterClose)
                                          .Event("BeforeInsert", &TDataSet::BeforeInsert)
                                          .Event("AfterInsert", &TDataSet::AfterInsert)
                                          .Event("BeforeEdit", &TDataSet::BeforeEdit)
                                          .Event("AfterEdit", &TDataSet::AfterEdit)
                                          .Event("BeforePost", &TDataSet::BeforePost)
                                          .Event("AfterPost", &TDataSet::AfterPost)
                                          .Event("BeforeCancel", &TDataSet::BeforeCancel)
                                          .Event("AfterCancel", &TDataSet::AfterCancel)
                                          .Event("BeforeDelete", &TDataSet::BeforeDelete)
                                          .Event("AfterDelete", &TDataSet::AfterDelete)
                                          .Event("BeforeScroll", &TDataSet::BeforeScroll)
                                          .Event("AfterScroll", &TDataSet::AfterScroll)
                                          .Event("OnFilterRecord", &TDataSet::OnFilterRecord)
                                          .Event("OnNewRecord", &TDataSet::OnNewRecord)
                                          .Build();
    return info;
}

// The state is made inactive before the data goes, so no field reads released records; no close
// events fire.
void TDataSet::Destroy() {
    state_ = TDataSetState::dsInactive;
    ClearData();
    rtl::TComponent::Destroy();
}

void TDataSet::Loaded() {
    rtl::TComponent::Loaded();
    // An Active set while loading was only recorded; it takes effect once loading finishes.
    if (streamedActive_) {
        streamedActive_ = false;
        SetActive(true);
    }
}

void TDataSet::CheckActive() const {
    if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset", this);
}

void TDataSet::CheckInactive() const {
    if (Active()) DatabaseError("Cannot perform this operation on an open dataset", this);
}

void TDataSet::SetActive(bool v) {
    // While loading, the value is only recorded for Loaded to apply.
    if (IsLoading()) {
        streamedActive_ = v;
        return;
    }
    if (v == Active()) return;
    if (v) {
        // Opening fires BeforeOpen, opens the cursor, fires AfterOpen, then Scrolled for the first
        // record.
        BeforeOpen(this);
        OpenCursor();
        AfterOpen(this);
        Scrolled();
    } else {
        BeforeClose(this);
        // Closing drops any edit buffer without posting, along with records, view and filter,
        // before InternalClose.
        state_ = TDataSetState::dsInactive;
        ClearData();
        filter_.reset();
        InternalClose();
        AfterClose(this);
    }
}

void TDataSet::OpenCursor() {
    ClearData();
    try {
        // Index and filter are resolved after InternalOpen because both look up fields by name
        // among the bound fields.
        InternalOpen();
        ResolveIndex();
        ResolveFilter();
        state_ = TDataSetState::dsBrowse;
        RebuildView(nullptr);
        cur_ = view_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = view_.empty();
    } catch (...) {
        // A failure anywhere leaves the dataset closed and empty, then passes the exception on.
        state_ = TDataSetState::dsInactive;
        ClearData();
        filter_.reset();
        InternalClose();
        throw;
    }
}

void TDataSet::ClearData() {
    // Drops records, view, cursor, edit buffer and pending insertion point, and restarts the
    // change numbering at 0.
    data_.clear();
    view_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
    buffer_.clear();
    insertBefore_ = nullptr;
    modified_ = false;
    changeSeq_ = 0;
}

void TDataSet::BindFields() {
    // Every pooled field is first marked unbound; then for each definition an unbound one of the
    // same name and type is reused, so a TField pointer kept by a caller stays the same field
    // across reopenings. Fields left unmatched stay in the pool with slot -1 and read Null.
    for (auto& f : fieldPool_) f->slot_ = -1;
    fields_.clear();
    for (int i = 0; i < fieldDefs_->Count(); ++i) {
        const TFieldDef* def = fieldDefs_->Items(i);
        TField* field = nullptr;
        for (auto& f : fieldPool_) {
            if (f->slot_ < 0 && f->type_ == def->DataType() && rtl::AnsiSameText(f->name_, def->Name())) {
                field = f.get();
                break;
            }
        }
        if (!field) {
            // A definition whose type has no value kind cannot get a field.
            if (KindOf(def->DataType()) == ValueKind::None) {
                DatabaseError(Format("Field '%s' is of an unknown type", {def->Name()}), this);
            }
            fieldPool_.push_back(std::make_unique<TField>(this, def->Name(), def->DataType(), def->Size()));
            field = fieldPool_.back().get();
            // A new field takes Required from its definition; a reused one keeps its own setting,
            // while name and size are always refreshed from the definition.
            field->required_ = def->Required();
        }
        field->name_ = def->Name();
        field->size_ = def->Size();
        field->slot_ = i;
        fields_.push_back(field);
    }
}

void TDataSet::LoadRecord(const std::vector<Variant>& values) {
    // A row must carry exactly one value per bound field.
    if (values.size() != fields_.size()) DatabaseError("Invalid data packet", this);
    auto rec = std::make_unique<Record>();
    rec->values.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        rec->values.push_back(CoerceFieldValue(fields_[i]->type_, values[i], fields_[i]->name_));
    }
    // The coerced values are also kept as the original, the base that Changes reports and
    // CancelChanges restores.
    rec->original = rec->values;
    data_.push_back(std::move(rec));
}

TField* TDataSet::Fields(int i) const {
    if (i < 0 || i >= FieldCount()) throw rtl::EListError(Format("List index out of bounds (%d)", {i}));
    return fields_[static_cast<size_t>(i)];
}

TField* TDataSet::FindField(std::string_view name) const {
    for (TField* f : fields_) {
        // Only bound fields are searched, without regard to ANSI case; an unknown name gives
        // nullptr, where FieldByName raises.
        if (rtl::AnsiSameText(f->name_, name)) return f;
    }
    return nullptr;
}

TField* TDataSet::FieldByName(std::string_view name) const {
    TField* f = FindField(name);
    if (!f) DatabaseError(Format("Field '%s' not found", {std::string(name)}), this);
    return f;
}

const std::vector<Variant>* TDataSet::ActiveValues() const {
    // A record under a filter event comes first, then the edit buffer while editing, then the
    // browsed record; inactive or empty gives nullptr.
    if (judging_) return &judging_->values;
    if (IsEditing(state_)) return &buffer_;
    if (state_ == TDataSetState::dsBrowse && cur_ >= 0 && static_cast<size_t>(cur_) < view_.size()) return &view_[static_cast<size_t>(cur_)]->values;
    return nullptr;
}

void TDataSet::WriteField(TField& field, Variant value) {
    // Checks run in order: edit state, a slot inside this dataset's buffer, then the field's own
    // read-only flag, whose error carries no dataset name.
    if (!IsEditing(state_)) DatabaseError("Dataset not in edit or insert mode", this);
    if (field.slot_ < 0 || static_cast<size_t>(field.slot_) >= buffer_.size()) {
        DatabaseError(Format("Field '%s' not found", {field.name_}), this);
    }
    if (field.readOnly_) DatabaseError(Format("Field '%s' cannot be modified", {field.DisplayName()}));
    Variant& slot = buffer_[static_cast<size_t>(field.slot_)];
    // OnValidate sees the new value in the field; a refusal puts the old one back.
    Variant old = std::move(slot);
    slot = std::move(value);
    try {
        field.OnValidate(&field);
    } catch (...) {
        buffer_[static_cast<size_t>(field.slot_)] = std::move(old);
        throw;
    }
    // Only an accepted value marks the record modified; OnChange runs after, and an exception from
    // it leaves the new value in place.
    modified_ = true;
    field.OnChange(&field);
}

// ---- Navigation

void TDataSet::First() {
    CheckActive();
    // Navigation first posts a modified edit or cancels an unmodified one, and BeforeScroll fires
    // even when the cursor ends where it was.
    CheckBrowseMode();
    BeforeScroll(this);
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    Scrolled();
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    BeforeScroll(this);
    // On an empty view the cursor becomes -1 with both flags set.
    cur_ = static_cast<int>(view_.size()) - 1;
    eof_ = true;
    bof_ = view_.empty();
    Scrolled();
}

int TDataSet::MoveBy(int distance) {
    CheckActive();
    CheckBrowseMode();
    BeforeScroll(this);
    int moved = 0;
    // Moving toward an end already reached does nothing, so at eof MoveBy(1) returns 0 and stays
    // at eof; otherwise both flags clear and the cursor steps until the distance is used up or an
    // end is hit, which sets that end's flag.
    if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
        bof_ = eof_ = false;
        // With three records and the cursor on the second, MoveBy(5) moves once, sets eof and
        // returns 1, while MoveBy(-5) from the second moves once, sets bof and returns -1.
        const int last = static_cast<int>(view_.size()) - 1;
        while (distance > 0) {
            if (cur_ >= last) {
                eof_ = true;
                break;
            }
            ++cur_;
            ++moved;
            --distance;
        }
        while (distance < 0) {
            if (cur_ <= 0) {
                bof_ = true;
                break;
            }
            --cur_;
            --moved;
            ++distance;
        }
    }
    Scrolled();
    return moved;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::RecordCount() const {
    // Counts the view, so filtered-out and deleted records are left out.
    CheckActive();
    return static_cast<int>(view_.size());
}

int TDataSet::RecNo() const {
    // One-based position in the view; -1 when closed, while inserting, or with no current record.
    if (state_ == TDataSetState::dsInactive || state_ == TDataSetState::dsInsert || cur_ < 0) return -1;
    return cur_ + 1;
}

void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    CheckBrowseMode();
    // A number outside 1..count is ignored, without BeforeScroll or an error.
    if (recNo < 1 || recNo > static_cast<int>(view_.size())) return;
    BeforeScroll(this);
    cur_ = recNo - 1;
    bof_ = eof_ = false;
    Scrolled();
}

// ---- Editing

void TDataSet::CheckBrowseMode() {
    CheckActive();
    // A pending edit is posted if any field changed and cancelled otherwise; a failing Post leaves
    // the dataset in edit state and raises.
    if (IsEditing(state_)) {
        if (modified_) {
            Post();
        } else {
            Cancel();
        }
    }
}

void TDataSet::SetReadOnly(bool v) {
    // An open dataset settles any pending edit before the flag changes.
    if (Active()) CheckBrowseMode();
    readOnly_ = v;
}

void TDataSet::Edit() {
    CheckActive();
    if (IsEditing(state_)) return;
    // Editing an empty view starts an insert instead.
    if (view_.empty()) {
        Insert();
        return;
    }
    // A dataset already editing returns before this check, so the read-only flag only blocks
    // starting an edit.
    if (readOnly_) DatabaseError("Cannot modify a read-only dataset", this);
    BeforeEdit(this);
    // The buffer is a copy; the record itself changes only when Post succeeds.
    buffer_ = view_[static_cast<size_t>(cur_)]->values;
    state_ = TDataSetState::dsEdit;
    modified_ = false;
    AfterEdit(this);
}

void TDataSet::BeginInsert(bool append) {
    CheckActive();
    CheckBrowseMode();
    if (readOnly_) DatabaseError("Cannot modify a read-only dataset", this);
    BeforeInsert(this);
    BeforeScroll(this);
    // A new record goes before the current one when posted, or at the end when appending or when
    // there is no current record.
    insertBefore_ = (append || cur_ < 0) ? nullptr : view_[static_cast<size_t>(cur_)];
    appending_ = append;
    // Every field starts as Null, one slot per bound field.
    buffer_.assign(fields_.size(), Variant::Null());
    state_ = TDataSetState::dsInsert;
    try {
        OnNewRecord(this);
    } catch (...) {
        // A failing OnNewRecord returns to browsing with nothing inserted and passes the exception
        // on.
        state_ = TDataSetState::dsBrowse;
        buffer_.clear();
        insertBefore_ = nullptr;
        throw;
    }
    // Defaults set by OnNewRecord alone do not make the record worth keeping.
    modified_ = false;
    AfterInsert(this);
    Scrolled();
}

void TDataSet::Insert() { BeginInsert(false); }
void TDataSet::Append() { BeginInsert(true); }

void TDataSet::Post() {
    CheckActive();
    if (!IsEditing(state_)) DatabaseError("Dataset not in edit or insert mode", this);
    BeforePost(this);
    for (TField* f : fields_) {
        // Required fields holding Null or Empty fail first, before uniqueness is checked or
        // anything is stored.
        const Variant& v = buffer_[static_cast<size_t>(f->slot_)];
        if (f->required_ && (v.IsNull() || v.IsEmpty())) DatabaseError(Format("Field '%s' must have a value", {f->DisplayName()}));
    }
    // An edited record is excluded from its own uniqueness check; a new one is checked against
    // every live record.
    const Record* self = state_ == TDataSetState::dsEdit ? view_[static_cast<size_t>(cur_)] : nullptr;
    CheckUnique(buffer_, self);
    const Record* keep;
    if (state_ == TDataSetState::dsEdit) {
        Record* r = view_[static_cast<size_t>(cur_)];
        r->values = std::move(buffer_);
        // An inserted record stays inserted when edited again, so the log still reports a single
        // insert with the final values.
        if (r->status == TUpdateStatus::usUnmodified) r->status = TUpdateStatus::usModified;
        // Each post takes the next change number, so a record's last change decides its place in
        // the log.
        r->changeSeq = ++changeSeq_;
        keep = r;
    } else {
        auto rec = std::make_unique<Record>();
        rec->values = std::move(buffer_);
        rec->status = TUpdateStatus::usInserted;
        rec->changeSeq = ++changeSeq_;
        keep = rec.get();
        auto at = data_.end();
        // An insert goes into storage just before the record that was current, which keeps that
        // place when the view is unsorted.
        if (insertBefore_ && !appending_) {
            at = std::find_if(data_.begin(), data_.end(), [&](const auto& p) { return p.get() == insertBefore_; });
        }
        data_.insert(at, std::move(rec));
    }
    state_ = TDataSetState::dsBrowse;
    buffer_.clear();
    modified_ = false;
    insertBefore_ = nullptr;
    // The view is rebuilt with the posted record kept current even when the index moves it; if the
    // filter now rejects it, the cursor stays near its old position.
    RebuildView(keep);
    AfterPost(this);
}

void TDataSet::Cancel() {
    // Outside editing this does nothing; a new record existed only in the buffer, so nothing else
    // needs undoing.
    if (!IsEditing(state_)) return;
    BeforeCancel(this);
    state_ = TDataSetState::dsBrowse;
    buffer_.clear();
    modified_ = false;
    insertBefore_ = nullptr;
    AfterCancel(this);
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting while inserting just cancels the insert.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (view_.empty()) DatabaseError("Cannot perform this operation on an empty dataset", this);
    if (readOnly_) DatabaseError("Cannot modify a read-only dataset", this);
    BeforeDelete(this);
    BeforeScroll(this);
    // An edit in progress is discarded without posting.
    if (state_ == TDataSetState::dsEdit) {
        state_ = TDataSetState::dsBrowse;
        buffer_.clear();
        modified_ = false;
    }
    Record* r = view_[static_cast<size_t>(cur_)];
    if (r->status == TUpdateStatus::usInserted) {
        // Never seen by the provider: it simply goes.
        data_.erase(std::find_if(data_.begin(), data_.end(), [&](const auto& p) { return p.get() == r; }));
    } else {
        // A record the provider has seen stays in storage marked deleted, out of the view, so the
        // log can report it with its original values.
        r->status = TUpdateStatus::usDeleted;
        r->changeSeq = ++changeSeq_;
    }
    // The cursor then lands on the record that took the deleted one's position, or on the new last
    // record.
    RebuildView(nullptr);
    AfterDelete(this);
    Scrolled();
}

// ---- Order and filter

void TDataSet::RebuildView(const Record* keep) {
    const int old = cur_;
    view_.clear();
    // The view takes every live record that passes the filter, in storage order.
    for (const auto& rec : data_) {
        if (rec->status != TUpdateStatus::usDeleted && Accepts(*rec)) view_.push_back(rec.get());
    }
    if (!indexKeys_.empty()) {
        // Stable sorting keeps storage order among records with equal keys; with no index keys
        // storage order stands.
        std::stable_sort(view_.begin(), view_.end(), [this](const Record* a, const Record* b) { return Compare(*a, *b) < 0; });
    }
    cur_ = -1;
    if (keep) {
        auto it = std::find(view_.begin(), view_.end(), keep);
        if (it != view_.end()) cur_ = static_cast<int>(it - view_.begin());
    }
    // If keep is absent or no longer visible, the old position is clamped into range: with five
    // records, cursor 4 and one deleted, the cursor becomes 3.
    if (cur_ < 0 && !view_.empty()) cur_ = std::clamp(old, 0, static_cast<int>(view_.size()) - 1);
    // Both flags are set only on an empty view and cleared otherwise.
    bof_ = eof_ = view_.empty();
}

bool TDataSet::Accepts(const Record& r) {
    if (!filtered_) return true;
    // The parsed expression is tried first, and OnFilterRecord runs only for records that pass it.
    if (filter_ && !filter_->Matches(r.values, filterOptions_)) return false;
    if (!OnFilterRecord) return true;
    bool accept = true;
    // While the event runs, fields read the candidate record through judging_, which is reset even
    // when the event throws.
    judging_ = &r;
    try {
        OnFilterRecord(this, accept);
    } catch (...) {
        judging_ = nullptr;
        throw;
    }
    judging_ = nullptr;
    return accept;
}

int TDataSet::Compare(const Record& a, const Record& b) const {
    for (const IndexKey& k : indexKeys_) {
        const size_t s = static_cast<size_t>(k.slot);
        int c = detail::CompareFieldValues(a.values[s], b.values[s], k.caseInsensitive);
        // Keys compare in order, the first difference deciding; a descending key inverts only its
        // own result.
        if (k.descending) c = -c;
        if (c != 0) return c;
    }
    return 0;
}

std::vector<int> TDataSet::FieldSlots(std::string_view names) const {
    std::vector<int> slots;
    // Any name that is not a bound field raises through FieldByName.
    for (const std::string& name : SplitNames(names)) slots.push_back(FieldByName(name)->slot_);
    return slots;
}

void TDataSet::ResolveIndex() {
    std::string fields;
    TIndexOptions options = 0;
    // A named index wins and brings its options; index field names alone sort ascending and
    // case-sensitively, and neither gives no keys, leaving storage order.
    if (!indexName_.empty()) {
        const int i = indexDefs_->IndexOf(indexName_);
        if (i < 0) DatabaseError(Format("Index '%s' not found", {indexName_}), this);
        fields = indexDefs_->Items(i)->Fields();
        options = indexDefs_->Items(i)->Options();
    } else {
        fields = indexFieldNames_;
    }
    std::vector<IndexKey> keys;
    for (int slot : FieldSlots(fields)) {
        keys.push_back({slot, ((options >> ixDescending) & 1) != 0, ((options >> ixCaseInsensitive) & 1) != 0});
    }
    indexKeys_ = std::move(keys);
}

std::vector<TField*> TDataSet::IndexFields() const {
    std::vector<TField*> out;
    for (const IndexKey& k : indexKeys_) out.push_back(fields_[static_cast<size_t>(k.slot)]);
    return out;
}

// A non-empty name clears the field names; an empty name keeps them, so clearing IndexName while
// IndexFieldNames is 'A;B' still sorts by A and B.
void TDataSet::SetIndexName(const std::string& v) { ChangeIndex(v, v.empty() ? indexFieldNames_ : std::string()); }

// Likewise a non-empty field list clears the index name, and an empty one keeps it.
void TDataSet::SetIndexFieldNames(const std::string& v) { ChangeIndex(v.empty() ? indexName_ : std::string(), v); }

// Sets the index (by name or by fields; the other is cleared when one is given) and, on an open
// dataset, orders the records by it, keeping the current record; a bad index leaves the old one.
void TDataSet::ChangeIndex(const std::string& name, const std::string& fields) {
    // A closed dataset only records the choice; it is resolved on opening.
    if (!Active()) {
        indexName_ = name;
        indexFieldNames_ = fields;
        return;
    }
    CheckBrowseMode();
    const std::string oldName = indexName_, oldFields = indexFieldNames_;
    indexName_ = name;
    indexFieldNames_ = fields;
    try {
        ResolveIndex();
    } catch (...) {
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
        ResolveIndex();
        throw;
    }
    RebuildView(cur_ >= 0 ? view_[static_cast<size_t>(cur_)] : nullptr);
    bof_ = eof_ = view_.empty();
}

void TDataSet::ResolveFilter() {
    filter_.reset();
    // No expression is built when unfiltered or for blank text, so such a filter accepts every
    // record unless OnFilterRecord refuses it.
    if (!filtered_ || rtl::Trim(filterText_).empty()) return;
    try {
        // Field names in the text are resolved once, at parse time, to a slot and type.
        filter_ = std::make_unique<detail::FilterExpression>(filterText_, [this](std::string_view name) {
            const TField* f = FindField(name);
            if (!f) DatabaseError(Format("Field '%s' not found", {std::string(name)}));
            return detail::FilterField{f->slot_, f->type_};
        });
    } catch (const EDatabaseError& e) {
        // A parse or name error is raised again with the dataset's name in front.
        DatabaseError(e.Message(), this);
    }
}

void TDataSet::SetFilter(const std::string& v) {
    // Closed or unfiltered, the text is only stored; it is parsed when filtering starts.
    if (!Active() || !filtered_) {
        filterText_ = v;
        return;
    }
    CheckBrowseMode();
    const std::string old = filterText_;
    filterText_ = v;
    try {
        ResolveFilter();
    } catch (...) {
        filterText_ = old;
        ResolveFilter();
        throw;
    }
    RebuildView(nullptr);
    // A new filter always returns to the first record.
    First();
}

void TDataSet::SetFiltered(bool v) {
    if (v == filtered_) return;
    if (!Active()) {
        filtered_ = v;
        return;
    }
    CheckBrowseMode();
    filtered_ = v;
    try {
        ResolveFilter();
    } catch (...) {
        // If turning filtering on fails, the dataset stays unfiltered with no expression.
        filtered_ = !v;
        filter_.reset();
        throw;
    }
    RebuildView(nullptr);
    First();
}

void TDataSet::SetFilterOptions(TFilterOptions v) {
    filterOptions_ = v;
    // Options change the result only on an open, filtered dataset, which is then rebuilt and moved
    // to its first record.
    if (Active() && filtered_) {
        CheckBrowseMode();
        RebuildView(nullptr);
        First();
    }
}

void TDataSet::CheckUnique(const std::vector<Variant>& values, const Record* self) const {
    for (int i = 0; i < indexDefs_->Count(); ++i) {
        const TIndexDef* def = indexDefs_->Items(i);
        const TIndexOptions o = def->Options();
        // Only unique and primary indexes are enforced.
        if (!((o >> ixUnique) & 1) && !((o >> ixPrimary) & 1)) continue;
        const std::vector<int> slots = FieldSlots(def->Fields());
        const bool ci = (o >> ixCaseInsensitive) & 1;
        for (const auto& rec : data_) {
            // Every live record is checked, including ones the filter hides; two records whose
            // keys are both Null count as equal.
            if (rec.get() == self || rec->status == TUpdateStatus::usDeleted) continue;
            const bool same = std::all_of(slots.begin(), slots.end(), [&](int s) {
                return detail::CompareFieldValues(rec->values[static_cast<size_t>(s)], values[static_cast<size_t>(s)], ci) == 0;
            });
            // The key violation carries no dataset name.
            if (same) DatabaseError("Key violation.");
        }
    }
}

// ---- Searching

const TDataSet::Record* TDataSet::FindMatch(const std::vector<int>& slots, const Variant& keys, TLocateOptions options) const {
    std::vector<Variant> wanted;
    // Several key fields take a one-dimensional variant array with one value per field, as
    // Locate('A;B', VarArrayOf({1, 'x'})); a single field takes a plain value, and any other shape
    // raises.
    if (keys.IsArray()) {
        const rtl::VarArray& a = keys.Arr();
        if (a.DimCount() == 1) wanted = a.Items();
    } else if (slots.size() == 1) {
        wanted.push_back(keys);
    }
    if (slots.empty() || wanted.size() != slots.size()) DatabaseError("The key values do not match the key fields", this);
    const bool ci = (options >> loCaseInsensitive) & 1;
    const bool partial = (options >> loPartialKey) & 1;
    // Keys take the type of their field once, not per record.
    std::vector<bool> text(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        const TField* f = fields_[static_cast<size_t>(slots[i])];
        text[i] = KindOf(f->type_) == ValueKind::Text;
        // Each key is converted once to its field's type; text keys keep Null or become strings,
        // and case-insensitive text keys are upper-cased here rather than per record.
        wanted[i] = text[i] ? (wanted[i].IsNull() || wanted[i].IsEmpty() ? Variant::Null() : Variant(wanted[i].AsString()))
                            : CoerceFieldValue(f->type_, wanted[i], f->name_);
        if (ci && text[i] && !wanted[i].IsNull()) wanted[i] = Variant(rtl::AnsiUpperCase(wanted[i].AsString()));
    }
    for (const Record* rec : view_) {
        bool all = true;
        for (size_t i = 0; i < slots.size() && all; ++i) {
            const Variant& have = rec->values[static_cast<size_t>(slots[i])];
            const Variant& want = wanted[i];
            // A Null key matches only a Null value, and a Null value only a Null key.
            if (want.IsNull() || have.IsNull()) {
                all = want.IsNull() && have.IsNull();
            } else if (text[i]) {
                const std::string h = ci ? rtl::AnsiUpperCase(have.AsString()) : have.AsString();
                const std::string& w = want.Bytes();
                // Partial keys match as prefixes, so 'ab' matches 'abc' but not 'xab'; they apply
                // to text fields only.
                all = partial ? h.compare(0, w.size(), w) == 0 : h == w;
            } else {
                all = detail::CompareFieldValues(have, want, false) == 0;
            }
        }
        // The first match in view order wins, so with an index active it is the lowest in that
        // order.
        if (all) return rec;
    }
    return nullptr;
}

bool TDataSet::Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options) {
    CheckActive();
    CheckBrowseMode();
    const Record* found = FindMatch(FieldSlots(keyFields), keyValues, options);
    // BeforeScroll fires before the result is known; a miss leaves the cursor where it was.
    BeforeScroll(this);
    if (!found) return false;
    cur_ = static_cast<int>(std::find(view_.begin(), view_.end(), found) - view_.begin());
    bof_ = eof_ = false;
    Scrolled();
    return true;
}

Variant TDataSet::Lookup(std::string_view keyFields, const Variant& keyValues, std::string_view resultFields) {
    CheckActive();
    CheckBrowseMode();
    // The cursor does not move; both field lists are checked by name before any search.
    const std::vector<int> results = FieldSlots(resultFields);
    const Record* found = FindMatch(FieldSlots(keyFields), keyValues, 0);
    if (!found) return Variant::Null();
    auto value = [&](int slot) {
        const Variant& v = found->values[static_cast<size_t>(slot)];
        return v.IsEmpty() ? Variant::Null() : v;
    };
    // One result field gives its value, several give a variant array in the order named; a stored
    // Empty reads as Null.
    if (results.size() == 1) return value(results[0]);
    std::vector<Variant> out;
    for (int s : results) out.push_back(value(s));
    return rtl::VarArrayOf(std::move(out));
}

bool TDataSet::FindKey(const std::vector<Variant>& keyValues) {
    CheckActive();
    CheckBrowseMode();
    if (indexKeys_.empty()) DatabaseError("No index currently active", this);
    // Fewer values than index keys match a prefix of the index, so on an index over A and B one
    // value matches A alone.
    if (keyValues.empty() || keyValues.size() > indexKeys_.size()) DatabaseError("The key values do not match the key fields", this);
    std::vector<Variant> wanted;
    for (size_t i = 0; i < keyValues.size(); ++i) {
        const TField* f = fields_[static_cast<size_t>(indexKeys_[i].slot)];
        // Keys are converted with CoerceFieldValue, so a text key for an integer field must parse.
        wanted.push_back(CoerceFieldValue(f->type_, keyValues[i], f->name_));
    }
    BeforeScroll(this);
    // Each key compares under its own case option and the scan stops at the first match; a miss
    // leaves the cursor where it was, after BeforeScroll.
    for (size_t r = 0; r < view_.size(); ++r) {
        bool all = true;
        for (size_t i = 0; i < wanted.size() && all; ++i) {
            const IndexKey& k = indexKeys_[i];
            all = detail::CompareFieldValues(view_[r]->values[static_cast<size_t>(k.slot)], wanted[i], k.caseInsensitive) == 0;
        }
        if (all) {
            cur_ = static_cast<int>(r);
            bof_ = eof_ = false;
            Scrolled();
            return true;
        }
    }
    return false;
}

// ---- Change log

std::vector<TDataSet::Change> TDataSet::Changes() const {
    std::vector<Change> out;
    // Unmodified records give nothing; a modification carries old and new values, an insert only
    // new ones, a delete only the original.
    for (const auto& rec : data_) {
        switch (rec->status) {
            case TUpdateStatus::usModified: out.push_back({rec.get(), TUpdateKind::ukModify, &rec->original, &rec->values}); break;
            case TUpdateStatus::usInserted: out.push_back({rec.get(), TUpdateKind::ukInsert, nullptr, &rec->values}); break;
            case TUpdateStatus::usDeleted: out.push_back({rec.get(), TUpdateKind::ukDelete, &rec->original, nullptr}); break;
            case TUpdateStatus::usUnmodified: break;
        }
    }
    // Ordered by change number, so changes come out in the order they were posted or deleted, not
    // in storage order.
    std::stable_sort(out.begin(), out.end(), [](const Change& a, const Change& b) { return a.record->changeSeq < b.record->changeSeq; });
    return out;
}

int TDataSet::ChangeCount() const {
    // Counts every changed record, deleted and filtered-out ones included.
    return static_cast<int>(std::count_if(data_.begin(), data_.end(), [](const auto& r) { return r->status != TUpdateStatus::usUnmodified; }));
}

void TDataSet::MergeChanges(const std::vector<const Record*>* records) {
    // A null list selects every record; otherwise only records in the list are merged.
    auto selected = [&](const Record* r) {
        return !records || std::find(records->begin(), records->end(), r) != records->end();
    };
    const Record* keep = cur_ >= 0 && static_cast<size_t>(cur_) < view_.size() ? view_[static_cast<size_t>(cur_)] : nullptr;
    // Accepted deletions leave storage for good; accepted inserts and modifications become
    // unmodified, their current values the new original.
    std::erase_if(data_, [&](const auto& r) { return r->status == TUpdateStatus::usDeleted && selected(r.get()); });
    for (auto& r : data_) {
        if (r->status != TUpdateStatus::usUnmodified && r->status != TUpdateStatus::usDeleted && selected(r.get())) {
            r->original = r->values;
            r->status = TUpdateStatus::usUnmodified;
        }
    }
    // The record that was current stays current if it is still visible.
    RebuildView(keep);
}

void TDataSet::CancelChanges() {
    const Record* keep = cur_ >= 0 && static_cast<size_t>(cur_) < view_.size() ? view_[static_cast<size_t>(cur_)] : nullptr;
    // A current record that was inserted is about to go, so the cursor falls back to its clamped
    // old position.
    if (keep && keep->status == TUpdateStatus::usInserted) keep = nullptr;
    std::erase_if(data_, [](const auto& r) { return r->status == TUpdateStatus::usInserted; });
    for (auto& r : data_) {
        if (r->status != TUpdateStatus::usUnmodified) {
            // Modified and deleted records get their original values back and reappear as
            // unmodified.
            r->values = r->original;
            r->status = TUpdateStatus::usUnmodified;
        }
    }
    RebuildView(keep);
}

TUpdateStatus TDataSet::CurrentUpdateStatus() const {
    // An insert in progress reports inserted before any record exists; closed or no record reports
    // unmodified.
    if (state_ == TDataSetState::dsInsert) return TUpdateStatus::usInserted;
    if (!Active() || cur_ < 0) return TUpdateStatus::usUnmodified;
    return view_[static_cast<size_t>(cur_)]->status;
}

// ---- Data source -------------------------------------------------------------------------------

TDataSource::TDataSource(rtl::TComponent* owner) : rtl::TComponent(owner) {}

const rtl::ClassInfo& TDataSource::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TDataSource>("TDataSource", &rtl::TComponent::StaticClassInfo())
                                          .Bool("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit, true)
                                          .Object<TDataSet>("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet)
                                          .Bool("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled, true)
                                          .Build();
    return info;
}

void TDataSource::SetDataSet(TDataSet* v) {
    // The link registers for free notification so that destroying the dataset clears dataSet_
    // through Notification.
    if (dataSet_) dataSet_->RemoveFreeNotification(this);
    dataSet_ = v;
    if (v) v->FreeNotification(this);
}

TDataSetState TDataSource::State() const {
    // A disabled source, or one with no dataset, reports inactive whatever the dataset's state.
    return dataSet_ && enabled_ ? dataSet_->State() : TDataSetState::dsInactive;
}

void TDataSource::Destroy() {
    // Unregisters from the dataset before the component goes.
    SetDataSet(nullptr);
    rtl::TComponent::Destroy();
}

void TDataSource::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    rtl::TComponent::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && component == dataSet_) dataSet_ = nullptr;
}

// ---- Connections -------------------------------------------------------------------------------

const rtl::ClassInfo& TCustomConnection::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TCustomConnection>("TCustomConnection", &rtl::TComponent::StaticClassInfo())
                                          .Bool("Connected", &TCustomConnection::Connected, &TCustomConnection::SetConnected, false)
                                          .Event("AfterConnect", &TCustomConnection::AfterConnect)
                                          .Event("AfterDisconnect", &TCustomConnection::AfterDisconnect)
                                          .Event("BeforeConnect", &TCustomConnection::BeforeConnect)
                                          .Event("BeforeDisconnect", &TCustomConnection::BeforeDisconnect)
                                          .Build();
    return info;
}

void TCustomConnection::SetConnected(bool v) {
    // While loading, the value is kept for Loaded; otherwise nothing happens when it already
    // matches GetConnected.
    if (IsLoading()) {
        streamedConnected_ = v;
        return;
    }
    if (v == GetConnected()) return;
    if (v) {
        // Each direction fires its before event, does the work, then the after event; an exception
        // from DoConnect skips AfterConnect.
        BeforeConnect(this);
        DoConnect();
        AfterConnect(this);
    } else {
        BeforeDisconnect(this);
        DoDisconnect();
        AfterDisconnect(this);
    }
}

void TCustomConnection::Loaded() {
    rtl::TComponent::Loaded();
    // A Connected streamed as true takes effect once loading completes.
    if (streamedConnected_) {
        streamedConnected_ = false;
        SetConnected(true);
    }
}

}  // namespace data
