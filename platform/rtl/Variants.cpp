/*
 * Implements the Variant value type: copying, conversions, variant arrays and comparison by value.
 * A Variant keeps its value in a std::variant, v_, with boxed alternatives for arrays (ArrayBox
 * owns a VarArray through a unique_ptr), dates and Null. Each As* conversion switches on Type()
 * and reaches CastError, which raises EVariantTypeCastError, when no conversion applies. VarArray
 * keeps one or two dimensions in one flat row-major vector with per-dimension bounds; Offset turns
 * indices into positions for At and for Variant's index operators. VarCompareValue settles Null,
 * arrays and Dispatch first, then compares the rest as text or as numbers.
 */
#include "platform/rtl/Variants.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/rtl/CodePages.h"

namespace rtl {

const char* VarTypeName(VarType t) {
    switch (t) {
        case VarType::Empty: return "Empty";
        case VarType::Null: return "Null";
        case VarType::Boolean: return "Boolean";
        case VarType::Integer: return "Integer";
        case VarType::Double: return "Double";
        case VarType::Date: return "Date";
        case VarType::OleStr: return "OleStr";
        case VarType::String: return "String";
        case VarType::Dispatch: return "Dispatch";
        case VarType::Array: return "Array";
    }
    return "Unknown";
}

namespace {
// Never returns, so the default branches of the switches below need no return value after it.
[[noreturn]] void CastError(VarType from, const char* to) {
    throw EVariantTypeCastError(std::string("Could not convert variant of type (") + VarTypeName(from) +
                                ") into type (" + to + ")");
}

// Banker's rounding, as the platform rounds reals to integers.
int64_t RoundHalfEven(double v, VarType from, const char* to) {
    if (!std::isfinite(v) || v >= 9.2233720368547758e18 || v <= -9.2233720368547758e18) CastError(from, to);
    return static_cast<int64_t>(std::nearbyint(v));
}
}  // namespace

Variant::Variant(std::shared_ptr<com::IDispatch> d) noexcept : v_(std::move(d)) {}

Variant::Variant(VarArray a) : v_(ArrayBox{std::make_unique<VarArray>(std::move(a))}) {}

Variant Variant::Null() noexcept {
    Variant v;
    v.v_ = NullTag{};
    return v;
}

Variant Variant::FromDate(TDateTime d) noexcept {
    Variant v;
    v.v_ = DateBox{d};
    return v;
}

// Arrays are deep-copied into a new VarArray, so a copy never shares its elements with the source.
// Every other alternative is copied as it stands, which for Dispatch copies the shared_ptr and so
// refers to the same object.
Variant::Variant(const Variant& o) {
    std::visit(
        [this](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, ArrayBox>) {
                v_.template emplace<ArrayBox>(ArrayBox{std::make_unique<VarArray>(*x.p)});
            } else {
                v_.template emplace<T>(x);
            }
        },
        o.v_);
}

// Builds the full copy before touching *this, so a copy that throws leaves the target unchanged.
// The self-check avoids a needless deep copy of an array.
Variant& Variant::operator=(const Variant& o) {
    if (this != &o) {
        Variant copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Variant::~Variant() = default;

// Raises EVariantError for a non-array, so callers never see std::bad_variant_access.
const VarArray& Variant::Arr() const {
    if (!IsArray()) throw EVariantError("Variant is not an array");
    return *std::get<ArrayBox>(v_).p;
}

VarArray& Variant::Arr() {
    if (!IsArray()) throw EVariantError("Variant is not an array");
    return *std::get<ArrayBox>(v_).p;
}

// These go through Arr and At, so a non-array raises EVariantError and an index outside the bounds
// raises ERangeError.
Variant& Variant::operator[](int i) { return Arr().At(i); }
const Variant& Variant::operator[](int i) const { return Arr().At(i); }
Variant& Variant::operator()(int i, int j) { return Arr().At(i, j); }
const Variant& Variant::operator()(int i, int j) const { return Arr().At(i, j); }

// Empty and Null both give empty text. Dispatch and Array have no text form and raise.
std::string Variant::AsString() const {
    switch (Type()) {
        case VarType::Empty:
        case VarType::Null: return {};
        case VarType::Boolean: return Bool() ? "True" : "False";
        case VarType::Integer: return std::to_string(Int());
        case VarType::Double: return FloatToStr(Dbl());
        case VarType::Date: return DateTimeToStr(DateValue());
        case VarType::OleStr: return WideToUtf8(Wide());
        case VarType::String: return Bytes();
        default: CastError(Type(), "String");
    }
}

std::u16string Variant::AsWide() const {
    switch (Type()) {
        case VarType::OleStr: return Wide();
        case VarType::String: return Utf8ToWide(Bytes());
        default: return Utf8ToWide(AsString());
    }
}

// True converts to -1. Text is first read as an integer, then as a real rounded half-even, so
// "2.5" gives 2. Null, Dispatch and Array raise.
int64_t Variant::AsInt64() const {
    switch (Type()) {
        case VarType::Empty: return 0;
        case VarType::Boolean: return Bool() ? -1 : 0;
        case VarType::Integer: return Int();
        case VarType::Double: return RoundHalfEven(Dbl(), Type(), "Int64");
        case VarType::Date: return RoundHalfEven(DateValue(), Type(), "Int64");
        case VarType::OleStr:
        case VarType::String: {
            const std::string s = AsString();
            int64_t v;
            if (TryStrToInt64(s, v)) return v;
            double d;
            if (TryStrToFloat(s, d)) return RoundHalfEven(d, Type(), "Int64");
            CastError(Type(), "Int64");
        }
        default: CastError(Type(), "Int64");
    }
}

int Variant::AsInteger() const {
    const int64_t v = AsInt64();
    // Narrows with a range check: a value of 3000000000 raises instead of wrapping.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) CastError(Type(), "Integer");
    return static_cast<int>(v);
}

// Null raises here, unlike Empty, which gives 0.
double Variant::AsDouble() const {
    switch (Type()) {
        case VarType::Empty: return 0;
        case VarType::Boolean: return Bool() ? -1 : 0;
        case VarType::Integer: return static_cast<double>(Int());
        case VarType::Double: return Dbl();
        case VarType::Date: return DateValue();
        case VarType::OleStr:
        case VarType::String: {
            double d;
            if (TryStrToFloat(AsString(), d)) return d;
            CastError(Type(), "Double");
        }
        default: CastError(Type(), "Double");
    }
}

// Text is accepted as True or False in any case, or as a number that is true when nonzero ("0.0"
// is false, "2" is true). Any other text raises.
bool Variant::AsBoolean() const {
    switch (Type()) {
        case VarType::Empty: return false;
        case VarType::Boolean: return Bool();
        case VarType::Integer: return Int() != 0;
        case VarType::Double: return Dbl() != 0;
        case VarType::Date: return DateValue() != 0;
        case VarType::OleStr:
        case VarType::String: {
            const std::string s = AsString();
            if (SameText(s, "True")) return true;
            if (SameText(s, "False")) return false;
            double d;
            if (TryStrToFloat(s, d)) return d != 0;
            CastError(Type(), "Boolean");
        }
        default: CastError(Type(), "Boolean");
    }
}

// Only Date, Empty (0), Integer and Double convert. Text and Boolean raise.
TDateTime Variant::AsDate() const {
    switch (Type()) {
        case VarType::Date: return DateValue();
        case VarType::Empty:
        case VarType::Integer:
        case VarType::Double: return AsDouble();
        default: CastError(Type(), "Date");
    }
}

std::shared_ptr<com::IDispatch> Variant::AsDispatch() const {
    if (Type() == VarType::Dispatch) return std::get<std::shared_ptr<com::IDispatch>>(v_);
    // Empty gives a null pointer instead of raising.
    if (Type() == VarType::Empty) return nullptr;
    CastError(Type(), "Dispatch");
}

// A strict match: the types must be equal, so Integer 1 and Double 1.0 differ. Dispatch compares
// pointers. Arrays must match in every bound as well as in every element.
bool Variant::Identical(const Variant& o) const {
    if (Type() != o.Type()) return false;
    switch (Type()) {
        case VarType::Empty:
        case VarType::Null: return true;
        case VarType::Boolean: return Bool() == o.Bool();
        case VarType::Integer: return Int() == o.Int();
        case VarType::Double: return Dbl() == o.Dbl();
        case VarType::Date: return DateValue() == o.DateValue();
        case VarType::OleStr: return Wide() == o.Wide();
        case VarType::String: return Bytes() == o.Bytes();
        case VarType::Dispatch: return AsDispatch() == o.AsDispatch();
        case VarType::Array: {
            const VarArray& a = Arr();
            const VarArray& b = o.Arr();
            if (a.DimCount() != b.DimCount()) return false;
            for (int d = 1; d <= a.DimCount(); ++d) {
                if (a.LowBound(d) != b.LowBound(d) || a.HighBound(d) != b.HighBound(d)) return false;
            }
            // Once the bounds match, both flat vectors have the same length and order, so they can
            // be walked together.
            for (size_t k = 0; k < a.ElementCount(); ++k) {
                if (!a.Items()[k].Identical(b.Items()[k])) return false;
            }
            return true;
        }
    }
    return false;
}

// ---- VarArray --------------------------------------------------------------------------------

VarArray::VarArray(int low, int high) : dims_(1) {
    // A high bound of low-1 is allowed and makes an empty array: (0, -1) has no items.
    if (high < low - 1) throw EVariantError("Invalid variant array bounds");
    low_[0] = low;
    high_[0] = high;
    items_.resize(static_cast<size_t>(high - low + 1));
}

VarArray::VarArray(int low0, int high0, int low1, int high1) : dims_(2) {
    if (high0 < low0 - 1 || high1 < low1 - 1) throw EVariantError("Invalid variant array bounds");
    low_[0] = low0, high_[0] = high0, low_[1] = low1, high_[1] = high1;
    // The flat size is the product of the two extents: [1..2]x[0..2] holds 6 items.
    items_.resize(static_cast<size_t>(high0 - low0 + 1) * static_cast<size_t>(high1 - low1 + 1));
}

// Takes the bounds of shape and the given items; the item count must equal shape's.
VarArray::VarArray(const VarArray& shape, std::vector<Variant> items)
    : dims_(shape.dims_), low_{shape.low_[0], shape.low_[1]}, high_{shape.high_[0], shape.high_[1]}, items_(std::move(items)) {
    if (items_.size() != shape.items_.size()) throw EVariantError("Variant array items do not match its bounds");
}

int VarArray::LowBound(int dim) const {
    if (dim < 1 || dim > dims_) throw EVariantError("Variant array dimension out of range");
    return low_[dim - 1];
}

int VarArray::HighBound(int dim) const {
    if (dim < 1 || dim > dims_) throw EVariantError("Variant array dimension out of range");
    return high_[dim - 1];
}

// Gives the zero-based position in items_. A two-dimensional array must be indexed with two
// indices.
size_t VarArray::Offset(int i) const {
    if (dims_ != 1) throw EVariantError("Variant array has two dimensions");
    if (i < low_[0] || i > high_[0]) throw ERangeError("Variant array index out of bounds");
    return static_cast<size_t>(i - low_[0]);
}

size_t VarArray::Offset(int i, int j) const {
    if (dims_ != 2) throw EVariantError("Variant array has one dimension");
    if (i < low_[0] || i > high_[0] || j < low_[1] || j > high_[1]) throw ERangeError("Variant array index out of bounds");
    // Row-major layout: with bounds [1..2]x[0..2], (2,1) maps to (2-1)*3 + (1-0) = 4.
    return static_cast<size_t>(i - low_[0]) * static_cast<size_t>(high_[1] - low_[1] + 1) + static_cast<size_t>(j - low_[1]);
}

Variant& VarArray::At(int i) { return items_[Offset(i)]; }
const Variant& VarArray::At(int i) const { return items_[Offset(i)]; }
Variant& VarArray::At(int i, int j) { return items_[Offset(i, j)]; }
const Variant& VarArray::At(int i, int j) const { return items_[Offset(i, j)]; }

// Changes only the upper bound. Items up to the new size are kept, and added slots are
// default-constructed Variants.
void VarArray::Redim(int high) {
    if (dims_ != 1) throw EVariantError("Only one-dimensional variant arrays can be resized");
    if (high < low_[0] - 1) throw EVariantError("Invalid variant array bounds");
    high_[0] = high;
    items_.resize(static_cast<size_t>(high - low_[0] + 1));
}

// ---- Routines --------------------------------------------------------------------------------

VarType VarTypeOf(const Variant& v) { return v.Type(); }

// A non-array gives 0 instead of raising, whereas the bound queries below raise through Arr.
int VarArrayDimCount(const Variant& v) { return v.IsArray() ? v.Arr().DimCount() : 0; }
int VarArrayLowBound(const Variant& v, int dim) { return v.Arr().LowBound(dim); }
int VarArrayHighBound(const Variant& v, int dim) { return v.Arr().HighBound(dim); }

// Makes a zero-based array with bounds 0..n-1; an empty list gives the empty array 0..-1.
Variant VarArrayOf(std::initializer_list<Variant> items) {
    VarArray a(0, static_cast<int>(items.size()) - 1);
    size_t k = 0;
    for (const Variant& v : items) a.Items()[k++] = v;
    return Variant(std::move(a));
}

Variant VarArrayOf(std::vector<Variant> items) {
    VarArray a(0, static_cast<int>(items.size()) - 1);
    // The bounds were taken from the vector's size, so replacing the storage keeps the sizes in
    // step.
    a.Items() = std::move(items);
    return Variant(std::move(a));
}

Variant VarArrayCreate(int low, int high) { return Variant(VarArray(low, high)); }
Variant VarArrayCreate(int low0, int high0, int low1, int high1) { return Variant(VarArray(low0, high0, low1, high1)); }
void VarArrayRedim(Variant& v, int high) { v.Arr().Redim(high); }

std::string VarToStr(const Variant& v) { return v.AsString(); }
std::u16string VarToWideStr(const Variant& v) { return v.IsEmpty() || v.IsNull() ? std::u16string() : v.AsWide(); }

namespace {
// Three-way result built from operator< alone.
template <typename T>
VarCompareResult Cmp(const T& a, const T& b) {
    if (a < b) return VarCompareResult::LessThan;
    if (b < a) return VarCompareResult::GreaterThan;
    return VarCompareResult::Equal;
}
}  // namespace

// Null equals only Null and is otherwise NotEqual, never less or greater. Arrays compare element
// by element by value; unlike Identical, their bounds need not match, only the dimension count and
// element count. Dispatch values compare by identity.
VarCompareResult VarCompareValue(const Variant& a, const Variant& b) {
    const VarType ta = a.Type(), tb = b.Type();
    if (ta == VarType::Null || tb == VarType::Null) {
        return ta == tb ? VarCompareResult::Equal : VarCompareResult::NotEqual;
    }
    if (ta == VarType::Array || tb == VarType::Array) {
        if (ta != tb) return VarCompareResult::NotEqual;
        const VarArray& x = a.Arr();
        const VarArray& y = b.Arr();
        if (x.DimCount() != y.DimCount() || x.ElementCount() != y.ElementCount()) return VarCompareResult::NotEqual;
        for (size_t k = 0; k < x.ElementCount(); ++k) {
            if (VarCompareValue(x.Items()[k], y.Items()[k]) != VarCompareResult::Equal) return VarCompareResult::NotEqual;
        }
        return VarCompareResult::Equal;
    }
    if (ta == VarType::Dispatch || tb == VarType::Dispatch) {
        return a.Identical(b) ? VarCompareResult::Equal : VarCompareResult::NotEqual;
    }
    // Empty counts as text, so Empty and "" are Equal and Empty sorts before "a".
    const bool sa = a.IsStr() || ta == VarType::Empty;
    const bool sb = b.IsStr() || tb == VarType::Empty;
    if (ta == VarType::Empty && tb == VarType::Empty) return VarCompareResult::Equal;
    if (sa && sb) return Cmp(a.AsString(), b.AsString());
    // At least one number: compare as numbers; a text that is no number compares as text.
    double x, y;
    // A text that is not a number turns the comparison into text: "abc" against 5 compares "abc"
    // with "5". Otherwise "10" against 9 compares 10.0 with 9.0 and gives GreaterThan.
    if (a.IsStr() && !TryStrToFloat(a.AsString(), x)) return Cmp(a.AsString(), b.AsString());
    if (b.IsStr() && !TryStrToFloat(b.AsString(), y)) return Cmp(a.AsString(), b.AsString());
    return Cmp(a.AsDouble(), b.AsDouble());
}

bool VarSameValue(const Variant& a, const Variant& b) { return VarCompareValue(a, b) == VarCompareResult::Equal; }

}  // namespace rtl
