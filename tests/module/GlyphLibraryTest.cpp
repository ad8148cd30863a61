// The glyph library CvResD5.so, through its C entry points and through the module's binding.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "module/controls/GSpdBtn.h"
#include "platform/os/DynLibs.h"
#include "platform/ui/Graphics.h"

namespace {

// Pairs a glyph number with how many 16-pixel square pictures its strip holds. kHeld is the full
// list the tests expect, so any other number must fail to load.
struct Held {
    int number;
    int images;
};
// What the module's forms show.
constexpr Held kHeld[] = {{4, 2}, {8, 1}, {9, 1}, {39, 1}, {47, 1}};

// Linear scan of kHeld, used to confirm that the numbers probed as missing really lie outside the
// list.
bool IsHeld(int n) {
    for (const Held& h : kHeld) {
        if (h.number == n) return true;
    }
    return false;
}

// Pixels of one picture of a strip that are not the ground, and how many colours they use.
struct Ink {
    int pixels = 0;
    std::set<ui::TColor> colours;
};

// Takes the strip's height as the side of each square picture, so picture image spans columns
// image*side to (image+1)*side-1; with height 16, picture 1 is columns 16..31. The ground is the
// bottom-left pixel of the whole strip, that is of picture 0, and it is used for every picture.
Ink InkOf(const ui::TBitmap& strip, int image) {
    const int side = strip.Height();
    const ui::TColor ground = strip.Pixels(0, side - 1);
    Ink ink;
    for (int y = 0; y < side; ++y) {
        for (int x = image * side; x < (image + 1) * side; ++x) {
            const ui::TColor c = strip.Pixels(x, y);
            if (c == ground) continue;
            ++ink.pixels;
            ink.colours.insert(c);
        }
    }
    return ink;
}

// SetUp stops each test with the loader's last error when binding fails, so no test body runs
// against an unbound library.
class GlyphLibrary : public ::testing::Test {
protected:
    TGlyphLibrary library{"CvResD5.dll"};
    void SetUp() override { ASSERT_TRUE(library.Bound()) << os::LastLibraryError(); }
};

}  // namespace

TEST_F(GlyphLibrary, HoldsTheGlyphsTheFormsUseAsStripsOfSquares) {
    // 47 is also the largest number in kHeld, so walking 1..GetMaxBmpID() reaches every held
    // glyph.
    EXPECT_EQ(library.GetMaxBmpID(), 47);
    for (const Held& h : kHeld) {
        ui::TBitmap strip;
        ASSERT_TRUE(library.LoadBmp(&strip, h.number)) << h.number;
        EXPECT_EQ(strip.Height(), 16) << h.number;
        // Number 4 holds two pictures, so its strip must be 32 by 16.
        EXPECT_EQ(strip.Width(), 16 * h.images) << h.number;
    }
}

TEST_F(GlyphLibrary, EveryGlyphIsARealPicture) {
    int found = 0;
    // Numbers that fail to load are skipped and only loaded ones are counted. The final count of 5
    // therefore shows that only the held numbers load in 1..47.
    for (int n = 1; n <= library.GetMaxBmpID(); ++n) {
        ui::TBitmap strip;
        if (!library.LoadBmp(&strip, n)) continue;
        ++found;
        ASSERT_FALSE(strip.Empty()) << n;
        // A width that is a multiple of the height keeps the per-picture loop below from cutting a
        // square short.
        ASSERT_EQ(strip.Width() % strip.Height(), 0) << n;
        for (int image = 0; image < strip.Width() / strip.Height(); ++image) {
            const Ink ink = InkOf(strip, image);
            // A drawing, not a dot or a filled square: a good part of the picture, in more than
            // one colour, and still some ground around it.
            EXPECT_GE(ink.pixels, 30) << n << " picture " << image;
            // 16*16-16 = 240 of 256 pixels, so at least 16 pixels of every picture must stay
            // ground.
            EXPECT_LT(ink.pixels, 16 * 16 - 16) << n << " picture " << image;
            EXPECT_GE(ink.colours.size(), 2u) << n << " picture " << image;
        }
    }
    EXPECT_EQ(found, static_cast<int>(std::size(kHeld)));
}

TEST_F(GlyphLibrary, NoTwoGlyphsAlike) {
    std::vector<std::string> files;
    for (const Held& h : kHeld) {
        ui::TBitmap strip;
        ASSERT_TRUE(library.LoadBmp(&strip, h.number));
        // Drawing the strip at 0,0 onto a 16x16 bitmap clips everything but the first picture, so
        // only first pictures are compared.
        ui::TBitmap first(16, 16);
        first.Canvas()->Draw(0, 0, &strip);
        files.push_back(first.SaveToData());
    }
    // The set drops equal data, so equal sizes mean all five first pictures differ.
    EXPECT_EQ(std::set<std::string>(files.begin(), files.end()).size(), files.size());
}

TEST_F(GlyphLibrary, TheDisabledPictureIsTheNormalOneInGrey) {
    ui::TBitmap strip;
    // Glyph 4 is the only held glyph with two pictures: picture 0 is the normal one, picture 1 the
    // disabled one.
    ASSERT_TRUE(library.LoadBmp(&strip, 4));
    const Ink normal = InkOf(strip, 0), disabled = InkOf(strip, 1);
    ASSERT_GT(disabled.pixels, 0);
    for (ui::TColor c : disabled.colours) {
        // Red is the low byte, green the next, blue the one above; a grey has all three equal.
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        EXPECT_TRUE(r == g && g == b) << std::hex << c;
    }
    // The normal one has colour (the red cross).
    bool coloured = false;
    for (ui::TColor c : normal.colours) coloured |= (c & 0xFF) != ((c >> 8) & 0xFF);
    EXPECT_TRUE(coloured);
    // Every drawn pixel of the normal picture is drawn in the disabled one too.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Pixels(0, 15) is the same ground InkOf uses; column x of the normal picture is
            // paired with column 16 + x of the disabled one.
            if (strip.Pixels(x, y) == strip.Pixels(0, 15)) continue;
            EXPECT_NE(strip.Pixels(16 + x, y), strip.Pixels(0, 15)) << x << "," << y;
        }
    }
}

TEST_F(GlyphLibrary, MissingNumbersLeaveTheBitmapAlone) {
    // -1 and 0 lie below the range, 1, 5 and 46 are gaps inside it, and 48 and 1000 lie past
    // GetMaxBmpID().
    for (int n : {-1, 0, 1, 5, 46, 48, 1000}) {
        ASSERT_FALSE(IsHeld(n));
        // A 3x2 bitmap with one red pixel reveals any resize or redraw done by a failed load.
        ui::TBitmap bitmap(3, 2);
        bitmap.SetPixels(1, 1, ui::clRed);
        EXPECT_FALSE(library.LoadBmp(&bitmap, n)) << n;
        EXPECT_EQ(bitmap.Width(), 3) << n;
        EXPECT_EQ(bitmap.Pixels(1, 1), ui::clRed) << n;
    }
    EXPECT_FALSE(library.LoadBmp(nullptr, 8));
}

TEST(GlyphLibraryEntryPoints, SizeFirstThenTheFileAndNeverBeyondTheBuffer) {
    os::DynLib lib("CvResD5.dll");
    ASSERT_TRUE(lib) << os::LastLibraryError();
    auto load = reinterpret_cast<TGlyphLibrary::LoadBmpFn>(lib.Symbol("LoadBmp"));
    auto max = reinterpret_cast<TGlyphLibrary::GetMaxBmpIDFn>(lib.Symbol("GetMaxBmpID"));
    ASSERT_TRUE(load && max);
    EXPECT_EQ(max(), 47);

    // A null buffer with capacity 0 asks only for the size: 54 + 16*32*3 = 1590 bytes for glyph
    // 4's 32x16 strip.
    const int32_t size = load(nullptr, 0, 4);
    // 54 bytes of headers and 16 rows of 32 pixels of 3 bytes.
    EXPECT_EQ(size, 54 + 16 * 32 * 3);
    // 1597 bytes of 0xAB, but the declared capacity is 1589, one short of the file. The call must
    // still report 1590 and write nothing, not even into the 8 bytes of slack.
    std::vector<uint8_t> small(static_cast<size_t>(size) - 1 + 8, 0xAB);
    EXPECT_EQ(load(small.data(), size - 1, 4), size);
    for (uint8_t b : small) ASSERT_EQ(b, 0xAB);

    // Eight guard bytes past the file let the loop below catch any write beyond the declared
    // capacity.
    std::vector<uint8_t> buffer(static_cast<size_t>(size) + 8, 0xAB);
    EXPECT_EQ(load(buffer.data(), size, 4), size);
    EXPECT_EQ(buffer[0], 'B');
    EXPECT_EQ(buffer[1], 'M');
    for (size_t i = static_cast<size_t>(size); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xAB);
    ui::TBitmap strip;
    strip.LoadFromData(std::string(buffer.begin(), buffer.begin() + size));
    EXPECT_EQ(strip.Width(), 32);

    // Number 5 is not held, so the answer is 0 even with a large enough buffer.
    EXPECT_EQ(load(buffer.data(), size, 5), 0);
    // A negative capacity is answered like the null size query.
    EXPECT_EQ(load(buffer.data(), -1, 8), load(nullptr, 0, 8));
}

TEST(GlyphLibraryBinding, WithoutTheLibraryThereAreNoGlyphs) {
    TGlyphLibrary missing("NoSuchGlyphLibrary.dll");
    EXPECT_FALSE(missing.Bound());
    EXPECT_EQ(missing.GetMaxBmpID(), 0);
    ui::TBitmap bitmap;
    EXPECT_FALSE(missing.LoadBmp(&bitmap, 8));
}

namespace {

// A library that answers bitmaps larger than the first buffer, or no bitmap at all.
std::string servedFile;
int32_t ServeMax() { return 60; }
// Answers only number 50 and always reports the full size. It copies the data only when the buffer
// is non-null and large enough, matching the size-first protocol of the real entry point.
int32_t ServeFile(uint8_t* buffer, int32_t capacity, int32_t number) {
    if (number != 50) return 0;
    const auto size = static_cast<int32_t>(servedFile.size());
    if (buffer && capacity >= size) std::copy(servedFile.begin(), servedFile.end(), buffer);
    return size;
}
// Claims 512 MiB (536,870,912 bytes) for any request and never fills the buffer.
int32_t ServeHuge(uint8_t*, int32_t, int32_t) { return 512 * 1024 * 1024; }
// Reports 100 bytes more than whatever capacity it gets, so no buffer size can satisfy it.
int32_t ServeShifting(uint8_t*, int32_t capacity, int32_t) { return capacity + 100; }

}  // namespace

TEST(GlyphLibraryBinding, LargeGlyphsAreAskedForAgainAndBadAnswersRefused) {
    ui::TBitmap big(96, 48);
    big.Canvas()->Brush()->SetColor(ui::clBlue);
    big.Canvas()->FillRect(10, 10, 20, 20);
    servedFile = big.SaveToData();
    // Kept above 4096 bytes so the binding must repeat the request with a buffer of the reported
    // size.
    ASSERT_GT(servedFile.size(), 4096u);
    TGlyphLibrary served(&ServeMax, &ServeFile);
    ui::TBitmap out;
    ASSERT_TRUE(served.LoadBmp(&out, 50));
    EXPECT_EQ(out.Width(), 96);
    EXPECT_EQ(out.Pixels(15, 15), ui::clBlue);

    // Starts with the BMP signature but holds no image, so decoding fails after the fake library
    // has answered.
    servedFile = "BM this is no bitmap";
    EXPECT_THROW(served.LoadBmp(&out, 50), ui::EInvalidGraphic);
    EXPECT_EQ(out.Width(), 96);  // left as it was

    // Both the huge size and the ever-growing size are refused with the decoder's exception.
    EXPECT_THROW(TGlyphLibrary(&ServeMax, &ServeHuge).LoadBmp(&out, 1), ui::EInvalidGraphic);
    EXPECT_THROW(TGlyphLibrary(&ServeMax, &ServeShifting).LoadBmp(&out, 1), ui::EInvalidGraphic);
}
