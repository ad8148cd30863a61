/*
 * Checks the rtl Variant type: the tag each constructor sets, conversions between tags and to
 * text, bounded arrays of one or more dimensions, arrays built from a shape plus items, and
 * comparison results. Failed conversions raise EVariantTypeCastError, indexes out of bounds raise
 * ERangeError, and misuse of an array's shape raises EVariantError.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/Variants.h"

using namespace rtl;

namespace {

// Integer holds 64-bit values such as 1 << 40. Narrow strings tag String and char16_t strings tag
// OleStr. A date needs FromDate, since a plain 45356 tags Integer, as Variant(3) does.
TEST(Variant, TagsOfConstructedValues) {
    EXPECT_EQ(Variant().Type(), VarType::Empty);
    EXPECT_EQ(Variant::Null().Type(), VarType::Null);
    EXPECT_EQ(Variant(true).Type(), VarType::Boolean);
    EXPECT_EQ(Variant(3).Type(), VarType::Integer);
    EXPECT_EQ(Variant(int64_t{1} << 40).Type(), VarType::Integer);
    EXPECT_EQ(Variant(1.5).Type(), VarType::Double);
    EXPECT_EQ(Variant::FromDate(45356).Type(), VarType::Date);
    EXPECT_EQ(Variant("abc").Type(), VarType::String);
    EXPECT_EQ(Variant(u"abc").Type(), VarType::OleStr);
    EXPECT_EQ(VarArrayOf({1, 2}).Type(), VarType::Array);
}

TEST(Variant, ConversionsFollowThePlatform) {
    // Empty and Null both print as empty text, but only Empty reads as integer 0; Null raises.
    EXPECT_EQ(VarToStr(Variant()), "");
    EXPECT_EQ(VarToStr(Variant::Null()), "");
    EXPECT_EQ(VarToStr(Variant(true)), "True");
    EXPECT_EQ(VarToStr(Variant(-12)), "-12");
    EXPECT_EQ(VarToStr(Variant(2.5)), "2.5");
    EXPECT_EQ(VarToStr(Variant(u"中文")), "中文");
    EXPECT_EQ(Variant("42").AsInteger(), 42);
    EXPECT_EQ(Variant(u" 42").AsInteger(), 42);
    // AsInteger rounds half to even, reads text with leading spaces, gives True as -1 and raises
    // outside 32 bits.
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);   // banker's rounding
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant().AsInteger(), 0);
    EXPECT_DOUBLE_EQ(Variant("1.25").AsDouble(), 1.25);
    EXPECT_TRUE(Variant("true").AsBoolean());
    EXPECT_FALSE(Variant(0).AsBoolean());
    EXPECT_EQ(Variant("中").AsWide(), u"中");
    EXPECT_THROW(Variant("abc").AsInteger(), EVariantTypeCastError);
    EXPECT_THROW(Variant::Null().AsInteger(), EVariantTypeCastError);
    EXPECT_THROW(VarArrayOf({1}).AsString(), EVariantTypeCastError);
    EXPECT_THROW(Variant(5000000000LL).AsInteger(), EVariantTypeCastError);
    try {
        Variant("x").AsInteger();
    } catch (const EVariantTypeCastError& e) {
        // The message names the source tag and the target, which is Int64.
        EXPECT_EQ(e.Message(), "Could not convert variant of type (String) into type (Int64)");
    }
}

TEST(Variant, ArraysHaveBoundsAndDeepCopies) {
    // Items run from the given low bound, and indexes outside it raise ERangeError.
    Variant a = VarArrayCreate(1, 3);
    EXPECT_EQ(VarArrayDimCount(a), 1);
    EXPECT_EQ(VarArrayLowBound(a, 1), 1);
    EXPECT_EQ(VarArrayHighBound(a, 1), 3);
    a[1] = "x";
    a[3] = VarArrayOf({10, 20});
    EXPECT_THROW(a[0], ERangeError);
    EXPECT_THROW(a[4], ERangeError);

    // Copying an array copies its items, nested arrays too, so changes to the copy leave a
    // unchanged.
    Variant copy = a;
    copy[3][0] = 99;
    copy[1] = "y";
    EXPECT_EQ(a[3][0].AsInteger(), 10);
    EXPECT_EQ(a[1].AsString(), "x");

    // Bounds come in pairs, one pair per dimension, so m is 4 by 8. Items() puts (0,2) first and
    // (3,9) last.
    Variant m = VarArrayCreate(0, 3, 2, 9);
    EXPECT_EQ(VarArrayDimCount(m), 2);
    EXPECT_EQ(VarArrayLowBound(m, 2), 2);
    EXPECT_EQ(VarArrayHighBound(m, 2), 9);
    m(3, 9) = 7;
    m(0, 2) = 1;
    EXPECT_EQ(m.Arr().Items().back().AsInteger(), 7);
    EXPECT_EQ(m.Arr().Items().front().AsInteger(), 1);
    // A single index on a 2-D array, dimension 3 of it, and bounds of a non-array all raise
    // EVariantError.
    EXPECT_THROW(m(4, 2), ERangeError);
    EXPECT_THROW(m[1], EVariantError);
    EXPECT_THROW(VarArrayHighBound(m, 3), EVariantError);
    EXPECT_THROW(VarArrayLowBound(Variant(1), 1), EVariantError);

    // A high bound below the low bound gives zero elements.
    Variant e = VarArrayCreate(0, -1);
    EXPECT_EQ(e.Arr().ElementCount(), 0u);
    // VarArrayRedim moves the high bound and keeps the existing items; new slots start Empty.
    VarArrayRedim(a, 5);
    EXPECT_EQ(VarArrayHighBound(a, 1), 5);
    EXPECT_EQ(a[1].AsString(), "x");
    EXPECT_TRUE(a[5].IsEmpty());
}

// The new array copies the shape's bounds and takes the items in Items() order, with the last
// dimension varying fastest. In grid, 1,2,3,4 fill (1,0), (1,1), (2,0), (2,1), so (2,0) holds 3.
TEST(Variant, ArrayOfAShapeTakesItsBoundsAndTheGivenItems) {
    const VarArray row(3, 5);
    const VarArray grid(1, 2, 0, 1);
    const VarArray empty(7, 6);
    const struct {
        const VarArray* shape;
        std::vector<Variant> items;
    } cases[] = {
        {&row, {1, "b", u"c"}},
        {&grid, {1, 2, 3, 4}},
        {&empty, {}},
    };
    for (const auto& c : cases) {
        const VarArray a(*c.shape, c.items);
        ASSERT_EQ(a.DimCount(), c.shape->DimCount());
        for (int d = 1; d <= a.DimCount(); ++d) {
            EXPECT_EQ(a.LowBound(d), c.shape->LowBound(d)) << d;
            EXPECT_EQ(a.HighBound(d), c.shape->HighBound(d)) << d;
        }
        ASSERT_EQ(a.ElementCount(), c.items.size());
        // Identical also checks the tag, so u"c" must stay OleStr.
        for (size_t k = 0; k < c.items.size(); ++k) EXPECT_TRUE(a.Items()[k].Identical(c.items[k])) << k;
    }
    EXPECT_EQ(VarArray(row, {1, 2, 3}).At(5).AsInteger(), 3);
    EXPECT_EQ(VarArray(grid, {1, 2, 3, 4}).At(2, 0).AsInteger(), 3);
    // The items must fill the shape exactly.
    EXPECT_THROW(VarArray(row, {1, 2}), EVariantError);
    EXPECT_THROW(VarArray(grid, {1, 2, 3, 4, 5}), EVariantError);
}

// Numbers compare across Integer and Double, and numeric text against a number compares as a
// number, so "10" > 9. Null equals only Null, and against any other value the result is NotEqual.
// Empty equals both "" and 0. Arrays compare item by item and give only Equal or NotEqual.
TEST(Variant, Comparisons) {
    struct Case {
        Variant a, b;
        VarCompareResult r;
    } cases[] = {
        {1, 1.0, VarCompareResult::Equal},
        {"10", 9, VarCompareResult::GreaterThan},
        {"abc", "abd", VarCompareResult::LessThan},
        {u"abc", "abc", VarCompareResult::Equal},
        {Variant::Null(), Variant::Null(), VarCompareResult::Equal},
        {Variant::Null(), 0, VarCompareResult::NotEqual},
        {Variant(), "", VarCompareResult::Equal},
        {Variant(), 0, VarCompareResult::Equal},
        {VarArrayOf({1, "a"}), VarArrayOf({1, "a"}), VarCompareResult::Equal},
        {VarArrayOf({1, "a"}), VarArrayOf({1, "b"}), VarCompareResult::NotEqual},
    };
    // Arrays stream as 0 in the failure message, since array-to-text conversion raises, as the
    // AsString case shows.
    for (const Case& c : cases) EXPECT_EQ(VarCompareValue(c.a, c.b), c.r) << VarToStr(c.a.IsArray() ? 0 : c.a);
    // Identical is stricter than VarCompareValue: "a" and u"a" compare Equal but are not
    // Identical.
    EXPECT_TRUE(Variant("a").Identical(Variant("a")));
    EXPECT_FALSE(Variant("a").Identical(Variant(u"a")));
}

}  // namespace
