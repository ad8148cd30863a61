/*
 * Converts between JSON values and variants in both directions, recursing into arrays one element
 * at a time. JsonToVariant maps each JSON kind except Object onto a variant, while VariantToJson
 * reduces every variant type to a JSON kind, writing dates and late-bound objects as text.
 */
#include "host/json/VariantJson.h"

#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"

namespace hostjson {

rtl::Variant JsonToVariant(const Json& json) {
    switch (json.GetKind()) {
        case Json::Kind::Null: return rtl::Variant::Null();
        case Json::Kind::Bool: return rtl::Variant(json.AsBool());
        // The cast selects the variant's long long constructor for the 64-bit integer.
        case Json::Kind::Int: return rtl::Variant(static_cast<long long>(json.AsInt()));
        case Json::Kind::Real: return rtl::Variant(json.AsReal());
        case Json::Kind::String: return rtl::Variant(json.AsString());
        case Json::Kind::Array: {
            std::vector<rtl::Variant> items;
            items.reserve(json.Items().size());
            for (const Json& item : json.Items()) items.push_back(JsonToVariant(item));
            return rtl::VarArrayOf(std::move(items));
        }
        case Json::Kind::Object: break;
    }
    // Only an object reaches this point, through the break. Offset 0 is used because no source
    // text position applies here.
    throw JsonError("JSON: an object has no variant form (use arrays)", 0);
}

Json VariantToJson(const rtl::Variant& v) {
    switch (v.Type()) {
        case rtl::VarType::Empty:
        case rtl::VarType::Null: return Json();
        case rtl::VarType::Boolean: return Json(v.Bool());
        case rtl::VarType::Integer: return Json(v.Int());
        case rtl::VarType::Double: return Json(v.Dbl());
        case rtl::VarType::Date: return Json(rtl::IsoDateTimeText(v.DateValue(), 'T', false));
        case rtl::VarType::OleStr: return Json(rtl::WideToUtf8Lenient(v.Wide()));
        case rtl::VarType::String: return Json(v.Bytes());
        case rtl::VarType::Dispatch: return Json("(object)");
        case rtl::VarType::Array: {
            const rtl::VarArray& a = v.Arr();
            Json out = Json::Array();
            // Rows follow the first index and columns the second. For example, bounds 1..2 and
            // 0..1 give [[a(1,0),a(1,1)],[a(2,0),a(2,1)]]. Any other dimension count is listed
            // flat through Items().
            if (a.DimCount() == 2) {
                for (int i = a.LowBound(1); i <= a.HighBound(1); ++i) {
                    Json row = Json::Array();
                    for (int j = a.LowBound(2); j <= a.HighBound(2); ++j) row.Push(VariantToJson(a.At(i, j)));
                    out.Push(std::move(row));
                }
            } else {
                for (const rtl::Variant& item : a.Items()) out.Push(VariantToJson(item));
            }
            return out;
        }
    }
    // A variant type not handled by the switch becomes null.
    return Json();
}

}  // namespace hostjson
