// Drawing on a canvas: text in the headless font model, pixel for pixel, and the shapes beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Graphics.h"

using namespace rtl;
using namespace ui;

namespace {

// The three colours Map tells apart: paper is what every Sheet starts as, ink is the font colour,
// and back is the colour tests give a solid brush.
constexpr TColor kPaper = clWhite;
constexpr TColor kInk = clRed;
constexpr TColor kBack = clYellow;

// A white bitmap whose canvas draws red text of the given pixel height.
struct Sheet {
    TBitmap bmp;
    // The whole bitmap is filled with paper before any text, so every pixel Map reads starts as
    // '.'. The height goes in negated, and with the default of 12 the tests read each cell as 12
    // rows. The brush is left clear so text draws ink only; tests that want a background switch it
    // to bsSolid themselves.
    Sheet(int w, int h, int fontHeight = 12) {
        bmp.SetSize(w, h);
        TCanvas* c = bmp.Canvas();
        c->Brush()->SetColor(kPaper);
        c->FillRect(0, 0, w, h);
        c->Font()->SetHeight(-fontHeight);
        c->Font()->SetColor(kInk);
        c->Brush()->SetStyle(TBrushStyle::bsClear);
    }
    // Lets a test write s->TextOut(...) and reach the bitmap's canvas directly.
    TCanvas* operator->() { return bmp.Canvas(); }
    // The region as rows of characters: '#' ink, 'o' brush background, '.' paper, '?' other.
    std::vector<std::string> Map(int left, int top, int right, int bottom) const {
        // Columns run from left to right - 1 and rows from top to bottom - 1, so Map(0, 0, 6, 12)
        // gives 12 strings of 6 characters, one character per pixel.
        std::vector<std::string> rows;
        for (int y = top; y < bottom; ++y) {
            std::string row;
            for (int x = left; x < right; ++x) {
                const TColor c = bmp.Pixels(x, y);
                row += c == kInk ? '#' : c == kBack ? 'o' : c == kPaper ? '.' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    // Counts over the whole bitmap rather than a region, so it sees a colour wherever it was
    // drawn.
    int Count(TColor color) const {
        int n = 0;
        for (int y = 0; y < bmp.Height(); ++y) {
            for (int x = 0; x < bmp.Width(); ++x) n += bmp.Pixels(x, y) == color;
        }
        return n;
    }
};

using Rows = std::vector<std::string>;

}  // namespace

TEST(CanvasText, AsciiCharactersAreTheBuiltInFontInTheirCells) {
    struct Case {
        const char* text;
        Rows rows;  // the 12 rows of the cells drawn at (0, 0)
    } cases[] = {
        {"I",
         {"......", "......", ".###..", "..#...", "..#...", "..#...", "..#...", "..#...", ".###..", "......", "......",
          "......"}},
        {"1-",
         {"............", "............", "..#.........", ".##.........", "..#.........", "..#...#####.",
          "..#.........", "..#.........", ".###........", "............", "............", "............"}},
        {"a b",
         {"..................", "..................", "............#.....", "............#.....",
          ".###........#.##..", "....#.......##..#.", ".####.......#...#.", "#...#.......#...#.",
          ".####.......####..", "..................", "..................", ".................."}},
    };
    // Each ASCII character takes a cell 6 pixels wide: "I" is 6 wide, "1-" is 12 and "a b" is 18.
    // The expected rows cover exactly those columns.
    for (const Case& c : cases) {
        Sheet s(40, 16);
        s->TextOut(0, 0, c.text);
        // w comes from the font model and not from the expected rows, so the checks also tie
        // TextWidth to the drawn cells.
        const int w = TextWidth(*s->Font(), c.text);
        EXPECT_EQ(s.Map(0, 0, w, 12), c.rows) << c.text;
        // Nothing beyond the cells.
        EXPECT_EQ(s.Map(w, 0, 40, 16), Rows(16, std::string(static_cast<size_t>(40 - w), '.'))) << c.text;
        // Rows 12 to 15 under the cells stay paper, because a 12-pixel font draws nothing below
        // its cell.
        EXPECT_EQ(s.Map(0, 12, w, 16), Rows(4, std::string(static_cast<size_t>(w), '.'))) << c.text;
        // TextOut leaves the pen at the right edge of the text on the starting row, for example at
        // (18, 0) after "a b".
        EXPECT_EQ(s->PenPos(), (TPoint{w, 0})) << c.text;
    }
}

TEST(CanvasText, OtherCharactersAreTheOutlineOfTheirCell) {
    Sheet s(40, 16);
    s->TextOut(2, 1, "中A");
    // The wide cell spans x 2..13 and y 1..12. Its outline takes cell columns 0..10 and rows 0 and
    // 11, which leaves the twelfth column paper.
    const Rows box = s.Map(2, 1, 14, 13);  // the 12 x 12 cell of the Chinese character
    EXPECT_EQ(box.front(), "###########.");
    for (int y = 1; y < 11; ++y) EXPECT_EQ(box[static_cast<size_t>(y)], "#.........#.") << y;
    EXPECT_EQ(box.back(), "###########.");
    // The next cell starts right after it.
    EXPECT_EQ(s.Map(14, 3, 20, 4), Rows{".###.."});  // the top of the "A"
    // One 12-pixel wide cell plus one 6-pixel ASCII cell, starting at x 2, put the pen at 20,
    // still on row 1.
    EXPECT_EQ(s->PenPos(), (TPoint{2 + 12 + 6, 1}));
}

TEST(CanvasText, ASolidBrushFillsTheCellsFirst) {
    Sheet s(20, 14);
    s->Brush()->SetStyle(TBrushStyle::bsSolid);
    s->Brush()->SetColor(kBack);
    s->TextOut(1, 1, "I");
    // The yellow block is the cell, x 1..6 by y 1..12, filled before the glyph. The ink sits
    // inside it exactly as it does at (0, 0) in the first test.
    EXPECT_EQ(s.Map(0, 0, 8, 14), (Rows{"........", ".oooooo.", ".oooooo.", ".o###oo.", ".oo#ooo.", ".oo#ooo.", ".oo#ooo.",
                                        ".oo#ooo.", ".oo#ooo.", ".o###oo.", ".oooooo.", ".oooooo.", ".oooooo.", "........"}));
    // A clear brush leaves what was there.
    s->Brush()->SetStyle(TBrushStyle::bsClear);
    s->TextOut(10, 1, "I");
    // Only the first cell added yellow: its 72 pixels minus the 11 ink pixels of "I" (3 + 5 + 3)
    // leave 61. The second draw, with a clear brush, adds none.
    EXPECT_EQ(s.Count(kBack), 6 * 12 - 11);
}

TEST(CanvasText, StylesAndSizes) {
    {
        // Bold: each cell one pixel wider, each stroke doubled to the right.
        Sheet s(20, 12);
        // The style is a bit set indexed by the font style values, hence the shifts.
        s->Font()->SetStyle(1u << fsBold);
        s->TextOut(0, 0, "I");
        EXPECT_EQ(TextWidth(*s->Font(), "I"), 7);
        // These are rows 2 and 3 of the cell. The three-pixel top bar becomes four pixels and the
        // one-pixel stem becomes two, while the cell grows from 6 to 7.
        EXPECT_EQ(s.Map(0, 2, 7, 4), (Rows{".####..", "..##..."}));
    }
    {
        // Underline on row (h - 7) / 2 + 8, strike-out on row (h - 7) / 2 + 3.
        Sheet s(20, 12);
        s->Font()->SetStyle((1u << fsUnderline) | (1u << fsStrikeOut));
        s->TextOut(0, 0, "  ");
        // With h = 12, (12 - 7) / 2 is 2 in integer division. So the strike-out lands on row 5 and
        // the underline on row 10, each across the 12 columns of the two spaces and no further.
        EXPECT_EQ(s.Map(0, 0, 13, 12), (Rows{".............", ".............", ".............", ".............",
                                             ".............", "############.", ".............", ".............",
                                             ".............", ".............", "############.", "............."}));
    }
    {
        // A font twice as high draws blocks of two.
        Sheet s(20, 24, 24);
        s->TextOut(0, 0, "I");
        // Each row and column of the glyph is drawn twice: the top bar's columns 1..3 become 2..7
        // on rows 5 and 6, and the stem fills rows 7 and 8.
        EXPECT_EQ(s.Map(0, 4, 12, 9), (Rows{"............", "..######....", "..######....", "....##......", "....##......"}));
        // The bottom bar fills rows 17 and 18, and row 19 is paper again.
        EXPECT_EQ(s.Map(0, 17, 12, 20), (Rows{"..######....", "..######....", "............"}));
    }
}

TEST(CanvasText, TextRectClipsAndFillsTheRectangle) {
    Sheet s(20, 14);
    s->Brush()->SetStyle(TBrushStyle::bsSolid);
    s->Brush()->SetColor(kBack);
    // The rectangle is x 1..4 by y 2..11, and the text sits at (0, 0): glyph row 2 lands on y 2
    // with its ink at x 1..3. Everything outside the rectangle stays paper, and the brush fills
    // only the rectangle.
    s->TextRect(1, 2, 5, 12, 0, 0, "I");
    EXPECT_EQ(s.Map(0, 0, 7, 13), (Rows{".......", ".......", ".###o..", ".o#oo..", ".o#oo..", ".o#oo..", ".o#oo..",
                                        ".o#oo..", ".###o..", ".oooo..", ".oooo..", ".oooo..", "......."}));
}

TEST(CanvasText, DrawTextPlacesFormatsAndMeasures) {
    struct Case {
        const char* text;
        uint32_t format;
        int inkLeft, inkTop;  // the top-left ink pixel of the first "I" drawn
    } cases[] = {
        {"I", DT_SINGLELINE, 11, 7},
        {"I", DT_SINGLELINE | DT_CENTER | DT_VCENTER, 10 + 12 + 1, 5 + 4 + 2},
        {"I", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, 40 - 6 + 1, 25 - 12 + 2},
        {"I", DT_VCENTER, 11, 7},  // centring wants a single line
        {"&I", DT_SINGLELINE | DT_RIGHT, 35, 7},
        {"&I", DT_SINGLELINE | DT_RIGHT | DT_NOPREFIX, 29, 7},  // the "&" drawn too
    };
    // The rectangle 10, 5, 40, 25 is 30 by 20, and the ink of "I" starts one column and two rows
    // into its 6 by 12 cell. Centring gives 10 + (30 - 6) / 2 + 1 = 23 and 5 + (20 - 12) / 2 + 2 =
    // 11. Right and bottom give 40 - 6 + 1 = 35 and 25 - 12 + 2 = 15. With "&" taken as a prefix
    // only the "I" is measured, so right alignment again gives 35.
    for (const Case& c : cases) {
        Sheet s(50, 30);
        int l = 10, t = 5, r = 40, b = 25;
        // DrawText returns the text height, 12 for one line in every case, and leaves the
        // rectangle's left and top as they were passed.
        const int height = s->DrawText(c.text, l, t, r, b, c.format);
        EXPECT_EQ(height, 12) << c.text << " " << c.format;
        EXPECT_EQ((TPoint{l, t}), (TPoint{10, 5}));
        int firstX = -1, firstY = -1;
        // The scan is row-major: the first ink found lies in the topmost inked row and is the
        // leftmost pixel of that row. The outer loop stops once firstX is set.
        for (int y = 0; y < 30 && firstX < 0; ++y) {
            for (int x = 0; x < 50; ++x) {
                if (s.bmp.Pixels(x, y) == kInk) {
                    firstX = x;
                    firstY = y;
                    break;
                }
            }
        }
        EXPECT_EQ((TPoint{firstX, firstY}), (TPoint{c.inkLeft, c.inkTop})) << c.text << " " << c.format;
    }

    // The accelerator is underlined; "&&" is one "&".
    Sheet s(40, 14);
    int l = 0, t = 0, r = 40, b = 14;
    // The "&" is not drawn and marks "B" (cell x 6..11) as the accelerator. Its underline sits on
    // row 10, the same row the underline style uses at 12 pixels.
    s->DrawText("A&B", l, t, r, b, DT_SINGLELINE);
    EXPECT_EQ(s.Map(6, 10, 12, 11), Rows{"######"});
    EXPECT_EQ(s.Map(0, 10, 6, 11), Rows{"......"});
    int cl = 0, ct = 0, cr = 0, cb = 0;
    // With DT_CALCRECT the rectangle is measured. "\r\n" and "\n" each end a line, so the three
    // lines give 3 * 12 = 36, both as the result and as the bottom. The right edge becomes the
    // width of the widest line.
    EXPECT_EQ(s->DrawText("a&&b\r\nlonger line\nx", cl, ct, cr, cb, DT_CALCRECT), 36);
    EXPECT_EQ((std::vector<int>{cl, ct, cr, cb}), (std::vector<int>{0, 0, TextWidth(*s->Font(), "longer line"), 36}));
    // cr is set back to 0 so that the check sees the right edge from the second measure and not
    // the one left by the first.
    cr = 0;
    // Measuring also reads "&&" as one "&", so the width is that of "a&b".
    s->DrawText("a&&b", cl, ct, cr, cb, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(cr, TextWidth(*s->Font(), "a&b"));
}

TEST(CanvasText, DrawTextClipsToItsRectangleUnlessTold) {
    Sheet clipped(30, 14), unclipped(30, 14);
    int l = 0, t = 0, r = 3, b = 14;
    // The rectangle is only 3 pixels wide, far narrower than "WW".
    clipped->DrawText("WW", l, t, r, b, DT_SINGLELINE);
    unclipped->DrawText("WW", l, t, r, b, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(clipped.Count(kInk), 0);
    // In the clipped sheet every column from x 3 on stays paper.
    EXPECT_EQ(clipped.Map(3, 0, 30, 14), Rows(14, std::string(27, '.')));
    // DT_NOCLIP lets the text spill past x 3, so more ink lands.
    EXPECT_GT(unclipped.Count(kInk), clipped.Count(kInk));
}

TEST(CanvasShapes, FocusRectangleInvertsEveryOtherPixelAndComesOffAgain) {
    TBitmap bmp(10, 8);
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(0, 0, 10, 8);
    c->Brush()->SetColor(clLime);
    c->FillRect(4, 3, 6, 5);  // inside: untouched
    // Right and bottom are exclusive, so the frame runs on x 1..7 and y 1..6. Only frame pixels
    // with x + y even change, and white turns black.
    c->DrawFocusRect(1, 1, 8, 7);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            // frame is the border of that rectangle; inside is the lime block, which the frame
            // never touches.
            const bool frame = (x == 1 || x == 7 || y == 1 || y == 6) && x >= 1 && x <= 7 && y >= 1 && y <= 6;
            const bool inside = x >= 4 && x < 6 && y >= 3 && y < 5;
            const TColor expected = frame && (x + y) % 2 == 0 ? clBlack : inside ? clLime : clWhite;
            EXPECT_EQ(bmp.Pixels(x, y), expected) << x << "," << y;
        }
    }
    // Drawing the same focus rectangle again inverts the same pixels back, so no black is left
    // anywhere.
    c->DrawFocusRect(1, 1, 8, 7);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) EXPECT_NE(bmp.Pixels(x, y), clBlack) << x << "," << y;
    }
}

TEST(CanvasShapes, PolylineEllipseAndPartsOfBitmaps) {
    TBitmap bmp(12, 12);
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(0, 0, 12, 12);
    c->Pen()->SetColor(clBlue);
    // The corner (4, 0) is drawn but the final point (4, 4) is not, and the pen ends on that final
    // point.
    c->Polyline({{0, 0}, {4, 0}, {4, 4}});
    EXPECT_EQ(bmp.Pixels(0, 0), clBlue);
    EXPECT_EQ(bmp.Pixels(3, 0), clBlue);
    EXPECT_EQ(bmp.Pixels(4, 0), clBlue);
    EXPECT_EQ(bmp.Pixels(4, 3), clBlue);
    EXPECT_EQ(bmp.Pixels(4, 4), clWhite);  // the last point is left out
    EXPECT_EQ(c->PenPos(), (TPoint{4, 4}));

    c->Brush()->SetColor(clLime);
    // The bounding box is x 2..11 by y 2..11. The outline takes the pen colour, the inside takes
    // the brush colour, and the box corners outside the curve are left as they were.
    c->Ellipse(2, 2, 12, 12);
    EXPECT_EQ(bmp.Pixels(7, 7), clLime);   // the middle is filled
    EXPECT_EQ(bmp.Pixels(7, 2), clBlue);   // the top edge is the pen
    EXPECT_EQ(bmp.Pixels(2, 7), clBlue);
    EXPECT_EQ(bmp.Pixels(11, 11), clWhite);  // the corners stay
    EXPECT_EQ(bmp.Pixels(2, 11), clWhite);

    // One picture of a strip, its transparent colour left out.
    TBitmap strip(4, 2);
    strip.Canvas()->Brush()->SetColor(clFuchsia);
    strip.Canvas()->FillRect(0, 0, 4, 2);
    // Columns 2..3 are the part drawn below: red at its top-left, black at its bottom-right and
    // fuchsia elsewhere.
    strip.SetPixels(2, 0, clRed);
    strip.SetPixels(3, 1, clBlack);
    strip.SetTransparent(true);
    TBitmap target(2, 2);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(0, 0, 2, 2);
    // The 2 by 2 source rectangle at (2, 0) is drawn at (0, 0), so red maps to (0, 0) and black to
    // (1, 1). The two fuchsia pixels are skipped, so white shows through there.
    target.Canvas()->Draw(0, 0, &strip, 2, 0, 2, 2);
    EXPECT_EQ(target.Pixels(0, 0), clRed);
    EXPECT_EQ(target.Pixels(1, 1), clBlack);
    EXPECT_EQ(target.Pixels(1, 0), clWhite);
    EXPECT_EQ(target.Pixels(0, 1), clWhite);
}
