/*
 * Implements fonts, brushes, pens and a software canvas that draws into a 24-bit TBitmap, along
 * with BMP reading and writing. Font, brush, pen and bitmap setters fire OnChange, and a canvas
 * keeps its own font, brush and pen and copies assigned ones into them. After most drawing calls
 * the canvas fires its own OnChange and then the bitmap's. Every pixel write goes through Plot,
 * which drops points outside the bitmap. Text is measured from the font height and ICU's East
 * Asian width and drawn from a built-in 5 by 7 glyph table scaled to that height. Bitmap rows run
 * top to bottom with a 4-byte-aligned stride and blue, green, red bytes, the layout a BMP file
 * uses.
 */
#include "platform/ui/Graphics.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/rtl/CodePages.h"

namespace ui {

// A non-negative colour keeps its low 24 bits, so clNone (0x1FFFFFFF) gives 0xFFFFFF and clDefault
// (0x20000000) gives 0. A negative one is a system colour whose low byte indexes the table;
// clBtnFace, 0x8000000F, takes entry 15. An index past the end gives 0.
uint32_t ColorToRGB(TColor c) {
    if (c >= 0) return static_cast<uint32_t>(c) & 0xFFFFFF;
    static const uint32_t system[] = {
        0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000,
        0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xC8D0D4, 0x808080, 0x808080, 0x000000, 0x000000,
        0xFFFFFF, 0x404040, 0xE3E3E3, 0x000000, 0xE1FFFF,
    };
    const uint32_t index = static_cast<uint32_t>(c) & 0xFF;
    return index < std::size(system) ? system[index] : 0;
}

const rtl::EnumInfo& FontStyleEnum() {
    static const rtl::EnumInfo info{"TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}};
    return info;
}

const rtl::EnumInfo& FontPitchEnum() {
    static const rtl::EnumInfo info{"TFontPitch", {"fpDefault", "fpVariable", "fpFixed"}};
    return info;
}

const rtl::ClassInfo& TFont::StaticClassInfo() {
    // Color has no default here but uses ColorIdents, so stored colours can appear by name. Size
    // and Height both read and write the same height field.
    static const rtl::ClassInfo info = rtl::ClassBuilder<TFont>("TFont", &rtl::TObject::StaticClassInfo())
                                      .Int("Charset", &TFont::Charset, &TFont::SetCharset)
                                      .Int("Color", &TFont::Color, &TFont::SetColor, std::nullopt, &ColorIdents())
                                      .Int("Height", &TFont::Height, &TFont::SetHeight)
                                      .Str("Name", &TFont::Name, &TFont::SetName)
                                      .Enum("Pitch", FontPitchEnum(), &TFont::Pitch, &TFont::SetPitch, 0)
                                      .Int("Size", &TFont::Size, &TFont::SetSize)
                                      .Set("Style", FontStyleEnum(), &TFont::Style, &TFont::SetStyle)
                                      .Event("OnChange", &TFont::OnChange)
                                      .Build();
    return info;
}

TFont::TFont() = default;

void TFont::Changed() { OnChange(this); }

// Each setter returns early on an equal value, so OnChange fires only on a real change.
void TFont::SetName(const std::string& v) {
    if (v == name_) return;
    name_ = v;
    Changed();
}

void TFont::SetHeight(int v) {
    if (v == height_) return;
    height_ = v;
    Changed();
}

// Converts a negative pixel height to points at kPixelsPerInch, rounding halves away from zero. A
// positive height yields a negative size.
int TFont::Size() const {
    // -MulDiv(Height, 72, PixelsPerInch), rounded as MulDiv rounds.
    const double s = -static_cast<double>(height_) * 72.0 / kPixelsPerInch;
    return static_cast<int>(s < 0 ? -std::floor(-s + 0.5) : std::floor(s + 0.5));
}

// Points become a negative pixel height, rounded half away from zero. Reading Size back can differ
// from the points given, by rounding.
void TFont::SetSize(int points) {
    const double h = static_cast<double>(points) * kPixelsPerInch / 72.0;
    SetHeight(-static_cast<int>(h < 0 ? -std::floor(-h + 0.5) : std::floor(h + 0.5)));
}

void TFont::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    Changed();
}

void TFont::SetStyle(TFontStyles v) {
    if (v == style_) return;
    style_ = v;
    Changed();
}

void TFont::SetCharset(int v) {
    if (v == charset_) return;
    charset_ = v;
    Changed();
}

void TFont::SetPitch(TFontPitch v) {
    if (v == pitch_) return;
    pitch_ = v;
    Changed();
}

// Copies every field and fires OnChange once, instead of once per setter. An identical font fires
// nothing.
void TFont::Assign(const TFont& other) {
    if (SameAs(other)) return;
    name_ = other.name_;
    height_ = other.height_;
    color_ = other.color_;
    style_ = other.style_;
    charset_ = other.charset_;
    pitch_ = other.pitch_;
    Changed();
}

bool TFont::SameAs(const TFont& o) const {
    return name_ == o.name_ && height_ == o.height_ && color_ == o.color_ && style_ == o.style_ &&
           charset_ == o.charset_ && pitch_ == o.pitch_;
}

namespace {
int PixelHeight(const TFont& font) {
    const int h = font.Height();
    // A negative height is the character height itself, a positive one is scaled by 4/5 (20 gives
    // 16), and zero falls back to 12.
    return h < 0 ? -h : (h > 0 ? h * 4 / 5 : 12);  // a positive height includes the internal leading
}
}  // namespace

namespace {
// A cell is the full height for Wide or Fullwidth characters and half the height rounded up
// otherwise, plus one pixel when bold. At height 12, "A" is 6 wide and a fullwidth ideograph 12,
// or 7 and 13 in bold.
int CellWidth(int h, bool bold, char32_t c) {
    const int ea = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    const bool wide = ea == U_EA_WIDE || ea == U_EA_FULLWIDTH;
    return (wide ? h : (h + 1) / 2) + (bold ? 1 : 0);
}

// A plain per-character total with no kerning, so "Hi" at height 12 is 12 pixels wide.
int WidthOf(const TFont& font, const std::u32string& text) {
    const int h = PixelHeight(font);
    const bool bold = font.HasStyle(fsBold);
    int width = 0;
    for (char32_t c : text) width += CellWidth(h, bold, c);
    return width;
}

// The built-in 5 x 7 font for "!" to "~": five columns per character, bit 0 the top row.
constexpr uint8_t kFont5x7[94][5] = {
    {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00}, {0x14, 0x7F, 0x14, 0x7F, 0x14},  // ! " #
    {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62}, {0x36, 0x49, 0x55, 0x22, 0x50},  // $ % &
    {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00}, {0x00, 0x41, 0x22, 0x1C, 0x00},  // ' ( )
    {0x08, 0x2A, 0x1C, 0x2A, 0x08}, {0x08, 0x08, 0x3E, 0x08, 0x08}, {0x00, 0x50, 0x30, 0x00, 0x00},  // * + ,
    {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00}, {0x20, 0x10, 0x08, 0x04, 0x02},  // - . /
    {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00}, {0x42, 0x61, 0x51, 0x49, 0x46},  // 0 1 2
    {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10}, {0x27, 0x45, 0x45, 0x45, 0x39},  // 3 4 5
    {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03}, {0x36, 0x49, 0x49, 0x49, 0x36},  // 6 7 8
    {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00}, {0x00, 0x56, 0x36, 0x00, 0x00},  // 9 : ;
    {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14}, {0x00, 0x41, 0x22, 0x14, 0x08},  // < = >
    {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E}, {0x7E, 0x11, 0x11, 0x11, 0x7E},  // ? @ A
    {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22}, {0x7F, 0x41, 0x41, 0x22, 0x1C},  // B C D
    {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x09, 0x01}, {0x3E, 0x41, 0x49, 0x49, 0x7A},  // E F G
    {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00}, {0x20, 0x40, 0x41, 0x3F, 0x01},  // H I J
    {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40}, {0x7F, 0x02, 0x0C, 0x02, 0x7F},  // K L M
    {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E}, {0x7F, 0x09, 0x09, 0x09, 0x06},  // N O P
    {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46}, {0x46, 0x49, 0x49, 0x49, 0x31},  // Q R S
    {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F}, {0x1F, 0x20, 0x40, 0x20, 0x1F},  // T U V
    {0x3F, 0x40, 0x38, 0x40, 0x3F}, {0x63, 0x14, 0x08, 0x14, 0x63}, {0x07, 0x08, 0x70, 0x08, 0x07},  // W X Y
    {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x00}, {0x02, 0x04, 0x08, 0x10, 0x20},  // Z [ backslash
    {0x00, 0x41, 0x41, 0x7F, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04}, {0x40, 0x40, 0x40, 0x40, 0x40},  // ] ^ _
    {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78}, {0x7F, 0x48, 0x44, 0x44, 0x38},  // ` a b
    {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F}, {0x38, 0x54, 0x54, 0x54, 0x18},  // c d e
    {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x0C, 0x52, 0x52, 0x52, 0x3E}, {0x7F, 0x08, 0x04, 0x04, 0x78},  // f g h
    {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x44, 0x3D, 0x00}, {0x7F, 0x10, 0x28, 0x44, 0x00},  // i j k
    {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78}, {0x7C, 0x08, 0x04, 0x04, 0x78},  // l m n
    {0x38, 0x44, 0x44, 0x44, 0x38}, {0x7C, 0x14, 0x14, 0x14, 0x08}, {0x08, 0x14, 0x14, 0x18, 0x7C},  // o p q
    {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20}, {0x04, 0x3F, 0x44, 0x40, 0x20},  // r s t
    {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C}, {0x3C, 0x40, 0x30, 0x40, 0x3C},  // u v w
    {0x44, 0x28, 0x10, 0x28, 0x44}, {0x0C, 0x50, 0x50, 0x50, 0x3C}, {0x44, 0x64, 0x54, 0x4C, 0x44},  // x y z
    {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00}, {0x00, 0x41, 0x36, 0x08, 0x00},  // { | }
    {0x08, 0x04, 0x08, 0x10, 0x08},                                                                  // ~
};

// The text as drawn without DT_NOPREFIX: "&&" is "&", a single "&" underlines the next
// character (the last one marked wins, as the window system does) and is not drawn.
std::u32string ResolvePrefix(const std::u32string& text, int& underlined) {
    // underlined indexes the result, not the input, and a trailing lone "&" is dropped without
    // marking anything. "A&&B&c" gives "A&Bc" with underlined 3, the "c".
    std::u32string r;
    underlined = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'&') {
            if (i + 1 < text.size() && text[i + 1] == U'&') {
                r.push_back(U'&');
                ++i;
            } else if (i + 1 < text.size()) {
                underlined = static_cast<int>(r.size());
            }
            continue;
        }
        r.push_back(text[i]);
    }
    return r;
}
}  // namespace

// UTF-8 is decoded to code points first, so each character counts one cell whatever its byte
// length. Height is PixelHeight, with no extra line spacing.
int TextWidth(const TFont& font, std::string_view text) { return WidthOf(font, rtl::Utf8ToCodePoints(text)); }

int TextHeight(const TFont& font) { return PixelHeight(font); }

// ---- Brushes, pens, canvases -------------------------------------------------------------------

const rtl::EnumInfo& BrushStyleEnum() {
    static const rtl::EnumInfo info{"TBrushStyle",
                               {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross",
                                "bsDiagCross"}};
    return info;
}

const rtl::EnumInfo& PenStyleEnum() {
    static const rtl::EnumInfo info{"TPenStyle", {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"}};
    return info;
}

const rtl::EnumInfo& TransparentModeEnum() {
    static const rtl::EnumInfo info{"TTransparentMode", {"tmAuto", "tmFixed"}};
    return info;
}

const rtl::ClassInfo& TBrush::StaticClassInfo() {
    // Brush colour defaults to clWhite, and style to ordinal 0, bsSolid.
    static const rtl::ClassInfo info = rtl::ClassBuilder<TBrush>("TBrush", &rtl::TObject::StaticClassInfo())
                                      .Int("Color", &TBrush::Color, &TBrush::SetColor, clWhite, &ColorIdents())
                                      .Enum("Style", BrushStyleEnum(), &TBrush::Style, &TBrush::SetStyle, 0)
                                      .Build();
    return info;
}

void TBrush::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    OnChange(this);
}

void TBrush::SetStyle(TBrushStyle v) {
    if (v == style_) return;
    style_ = v;
    OnChange(this);
}

// Copies and fires OnChange even when nothing differs, unlike TFont::Assign.
void TBrush::Assign(const TBrush& other) {
    color_ = other.color_;
    style_ = other.style_;
    OnChange(this);
}

const rtl::ClassInfo& TPen::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TPen>("TPen", &rtl::TObject::StaticClassInfo())
                                      .Int("Color", &TPen::Color, &TPen::SetColor, clBlack, &ColorIdents())
                                      .Enum("Style", PenStyleEnum(), &TPen::Style, &TPen::SetStyle, 0)
                                      .Int("Width", &TPen::Width, &TPen::SetWidth, 1)
                                      .Build();
    return info;
}

void TPen::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    OnChange(this);
}

void TPen::SetWidth(int v) {
    // Widths below 1 become 1. The clamped value is compared, so setting 0 on a pen that is
    // already 1 wide fires nothing.
    if (v < 1) v = 1;
    if (v == width_) return;
    width_ = v;
    OnChange(this);
}

void TPen::SetStyle(TPenStyle v) {
    if (v == style_) return;
    style_ = v;
    OnChange(this);
}

void TPen::Assign(const TPen& other) {
    color_ = other.color_;
    width_ = other.width_;
    style_ = other.style_;
    OnChange(this);
}

const rtl::ClassInfo& TCanvas::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TCanvas>("TCanvas", &rtl::TObject::StaticClassInfo())
                                      .Object<TBrush>("Brush", &TCanvas::Brush, &TCanvas::SetBrush)
                                      .Object<TFont>("Font", &TCanvas::Font, &TCanvas::SetFont)
                                      .Object<TPen>("Pen", &TCanvas::Pen, &TCanvas::SetPen)
                                      .Build();
    return info;
}

// The canvas owns its font, brush and pen. bitmap_ is not owned and may be null, in which case
// nothing is plotted.
TCanvas::TCanvas(TBitmap* bitmap)
    : bitmap_(bitmap), font_(std::make_unique<TFont>()), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>()) {}

TCanvas::~TCanvas() = default;

void TCanvas::SetFont(TFont* f) {
    // Copies the values into the canvas's own font, so the caller's object is not kept; a null
    // pointer is ignored. SetBrush and SetPen work the same way.
    if (f) font_->Assign(*f);
}

void TCanvas::SetBrush(TBrush* b) {
    if (b) brush_->Assign(*b);
}

void TCanvas::SetPen(TPen* p) {
    if (p) pen_->Assign(*p);
}

// Fires the canvas's OnChange and then the bitmap's, so listeners on either see each drawing call.
void TCanvas::Changed() {
    OnChange(this);
    if (bitmap_) bitmap_->Changed();
}

// The only place pixels are written. Points outside the bitmap are dropped, which clips every
// drawing routine. clRed, 0x0000FF, is stored as the bytes 00 00 FF.
void TCanvas::Plot(int x, int y, uint32_t rgb) {
    if (!bitmap_ || x < 0 || y < 0 || x >= bitmap_->width_ || y >= bitmap_->height_) return;
    uint8_t* p = bitmap_->pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap_->stride_) + static_cast<size_t>(x) * 3;
    p[0] = static_cast<uint8_t>(rgb >> 16);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb);
}

TColor TCanvas::Pixels(int x, int y) const { return bitmap_ ? bitmap_->Pixels(x, y) : clInvalid; }

void TCanvas::SetPixels(int x, int y, TColor c) {
    if (!bitmap_) return;
    // System colours are resolved before storing, so the bitmap holds plain RGB.
    Plot(x, y, ColorToRGB(c));
    Changed();
}

// Fills the half-open range left..right by top..bottom, clipped to the bitmap: FillRect(0, 0, 2,
// 2) sets four pixels. A clear brush draws nothing and fires no change.
void TCanvas::FillRect(int left, int top, int right, int bottom) {
    if (!bitmap_ || brush_->Style() == TBrushStyle::bsClear) return;
    const uint32_t rgb = ColorToRGB(brush_->Color());
    const int l = std::max(left, 0), t = std::max(top, 0);
    const int r = std::min(right, bitmap_->width_), b = std::min(bottom, bitmap_->height_);
    for (int y = t; y < b; ++y) {
        for (int x = l; x < r; ++x) Plot(x, y, rgb);
    }
    Changed();
}

// Outlines with the brush colour, not the pen, and ignores the brush style, so a clear brush still
// draws the frame. The right and bottom edges are the last pixels inside the half-open rectangle.
void TCanvas::FrameRect(int left, int top, int right, int bottom) {
    if (!bitmap_ || right <= left || bottom <= top) return;
    const uint32_t rgb = ColorToRGB(brush_->Color());
    for (int x = left; x < right; ++x) {
        Plot(x, top, rgb);
        Plot(x, bottom - 1, rgb);
    }
    for (int y = top; y < bottom; ++y) {
        Plot(left, y, rgb);
        Plot(right - 1, y, rgb);
    }
    Changed();
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (!bitmap_ || right <= left || bottom <= top) return;
    if (pen_->Style() == TPenStyle::psClear) {
        // Without a pen the fill covers one pixel less on the right and at the bottom.
        FillRect(left, top, right - 1, bottom - 1);
        return;
    }
    // With a pen, the fill, if any, covers only the inside, and the outline takes the outermost
    // pixels. The pen width is not used, so the border is one pixel wide.
    if (brush_->Style() != TBrushStyle::bsClear) {
        const uint32_t fill = ColorToRGB(brush_->Color());
        for (int y = top + 1; y < bottom - 1; ++y) {
            for (int x = left + 1; x < right - 1; ++x) Plot(x, y, fill);
        }
    }
    const uint32_t rgb = ColorToRGB(pen_->Color());
    for (int x = left; x < right; ++x) {
        Plot(x, top, rgb);
        Plot(x, bottom - 1, rgb);
    }
    for (int y = top; y < bottom; ++y) {
        Plot(left, y, rgb);
        Plot(right - 1, y, rgb);
    }
    Changed();
}

// The pen moves to (x, y) even when nothing is drawn. The Bresenham walk plots up to but not
// including the end point: from (0,0) to (3,1), err starts at 3 - 1 = 2 and dots fall at (0,0),
// (1,0) and (2,1). A zero-length line draws nothing.
void TCanvas::LineTo(int x, int y) {
    const TPoint from = penPos_;
    penPos_ = TPoint{x, y};
    if (!bitmap_ || pen_->Style() == TPenStyle::psClear) return;
    const uint32_t rgb = ColorToRGB(pen_->Color());
    const int w = pen_->Width();
    auto dot = [&](int px, int py) {
        // A wide pen is a square around the line.
        for (int dy = 0; dy < w; ++dy) {
            // The square is offset by half the width: width 3 covers px-1 to px+1, and width 2
            // covers px-1 and px, leaning up and left.
            for (int dx = 0; dx < w; ++dx) Plot(px - w / 2 + dx, py - w / 2 + dy, rgb);
        }
    };
    int x0 = from.X, y0 = from.Y;
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    while (x0 != x || y0 != y) {
        dot(x0, y0);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    Changed();
}

// Copies the whole source to (x, y), and Plot clips whatever falls off the target. With
// Transparent on, pixels equal to the key are skipped; both are compared in TColor order, red in
// the low byte.
void TCanvas::Draw(int x, int y, const TBitmap* source) {
    if (!bitmap_ || !source || source->Empty()) return;
    const bool transparent = source->Transparent();
    const uint32_t key = transparent ? static_cast<uint32_t>(source->TransparentColor()) & 0xFFFFFF : 0;
    for (int sy = 0; sy < source->height_; ++sy) {
        const uint8_t* row = source->ScanLine(sy);
        for (int sx = 0; sx < source->width_; ++sx) {
            const uint8_t* p = row + sx * 3;
            const uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            if (transparent && rgb == key) continue;
            Plot(x + sx, y + sy, rgb);
        }
    }
    Changed();
}

// Copies the source rectangle at (srcX, srcY), clamped to the source. Each pixel keeps its offset,
// so a negative srcX leaves the clamped-off columns blank at the target instead of shifting the
// image.
void TCanvas::Draw(int x, int y, const TBitmap* source, int srcX, int srcY, int width, int height) {
    if (!bitmap_ || !source || source->Empty()) return;
    const int x0 = std::max(srcX, 0), y0 = std::max(srcY, 0);
    const int x1 = std::min(srcX + width, source->width_), y1 = std::min(srcY + height, source->height_);
    const bool transparent = source->Transparent();
    const uint32_t key = transparent ? static_cast<uint32_t>(source->TransparentColor()) & 0xFFFFFF : 0;
    for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* row = source->ScanLine(sy);
        for (int sx = x0; sx < x1; ++sx) {
            const uint8_t* p = row + sx * 3;
            const uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
            if (transparent && rgb == key) continue;
            Plot(x + sx - srcX, y + sy - srcY, rgb);
        }
    }
    Changed();
}

// Moves to the first point without drawing, then draws each segment. Because LineTo leaves out its
// end point, the final point is not plotted, and a single point draws nothing.
void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.empty()) return;
    MoveTo(points[0].X, points[0].Y);
    for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (!bitmap_ || right <= left || bottom <= top) return;
    // Scan line by line: a pixel belongs to the ellipse when its centre lies inside it; the
    // outline is every inside pixel with an outside neighbour.
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    // Pixel centres are tested at x + 0.5, so a 4 by 4 box gives 12 pixels, with its four corners
    // outside. Neighbours outside the box count as outside, and the pen width is not used.
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    auto inside = [&](int x, int y) {
        if (x < left || x >= right || y < top || y >= bottom) return false;
        const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    const bool pen = pen_->Style() != TPenStyle::psClear;
    const bool fill = brush_->Style() != TBrushStyle::bsClear;
    const uint32_t penRgb = ColorToRGB(pen_->Color()), fillRgb = ColorToRGB(brush_->Color());
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (!inside(x, y)) continue;
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            if (edge && pen) {
                Plot(x, y, penRgb);
            } else if (fill) {
                Plot(x, y, fillRgb);
            }
        }
    }
    Changed();
}

// Inverts every other outline pixel, chosen by the parity of x + y, so a second call on the same
// rectangle restores the image. The bottom row and right column are skipped when they coincide
// with the top or left, so no pixel is inverted twice.
void TCanvas::DrawFocusRect(int left, int top, int right, int bottom) {
    if (!bitmap_ || right <= left || bottom <= top) return;
    auto invert = [&](int x, int y) {
        if ((x + y) % 2 != 0) return;
        const TColor c = bitmap_->Pixels(x, y);
        if (c == clInvalid) return;
        Plot(x, y, ~static_cast<uint32_t>(c) & 0xFFFFFF);
    };
    for (int x = left; x < right; ++x) {
        invert(x, top);
        if (bottom - 1 != top) invert(x, bottom - 1);
    }
    for (int y = top + 1; y < bottom - 1; ++y) {
        invert(left, y);
        if (right - 1 != left) invert(right - 1, y);
    }
    Changed();
}

// Draws one line with its top at y, clipped both to clip and to the bitmap. Each pixel is also
// kept inside its own cell, so a bold or scaled glyph cannot spill into the next. Glyphs are
// scaled by s = h / 12, at least 1, and centred: at h = 24, s = 2 and glyph rows start at (24 -
// 14) / 2 = 5.
void TCanvas::DrawTextLine(int x, int y, const std::u32string& text, int underlined, const Clip& clip) {
    if (!bitmap_) return;
    const int h = PixelHeight(*font_);
    const bool bold = font_->HasStyle(fsBold);
    const int s = std::max(1, h / 12);
    const int glyphTop = (h - 7 * s) / 2;
    const uint32_t ink = ColorToRGB(font_->Color());
    const bool opaque = brush_->Style() != TBrushStyle::bsClear;
    const uint32_t paper = ColorToRGB(brush_->Color());
    const int cl = std::max(clip.left, 0), ct = std::max(clip.top, 0);
    const int cr = std::min(clip.right, bitmap_->width_), cb = std::min(clip.bottom, bitmap_->height_);
    auto put = [&](int px, int py, uint32_t rgb, int cellRight) {
        if (px < cl || px >= cr || px >= cellRight || py < ct || py >= cb) return;
        Plot(px, py, rgb);
    };
    auto line = [&](int cellX, int w, int row) {
        // Keeps decoration rows inside the cell. At h = 12 the underline row 2 + 8 = 10 fits; at h
        // = 8, glyphTop is 0 and row 8 is clamped to 7.
        row = std::clamp(row, 0, h - 1);
        for (int px = cellX; px < cellX + w; ++px) put(px, y + row, ink, cellX + w);
    };
    int cx = x;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const int w = CellWidth(h, bold, c);
        // An opaque brush paints the whole cell first, so the gaps in a glyph and spaces show the
        // background.
        if (opaque) {
            for (int py = y; py < y + h; ++py) {
                for (int px = cx; px < cx + w; ++px) put(px, py, paper, cx + w);
            }
        }
        if (c >= U'!' && c <= U'~') {
            const uint8_t* columns = kFont5x7[c - U'!'];
            for (int col = 0; col < 5; ++col) {
                for (int row = 0; row < 7; ++row) {
                    if (!((columns[col] >> row) & 1)) continue;
                    for (int dy = 0; dy < s; ++dy) {
                        // Bold widens each glyph dot by one pixel to the right, which the extra
                        // bold pixel in CellWidth leaves room for.
                        for (int dx = 0; dx < s + (bold ? 1 : 0); ++dx) {
                            put(cx + col * s + dx, y + glyphTop + row * s + dy, ink, cx + w);
                        }
                    }
                }
            }
        } else if (c != U' ') {
            // Any other character: the outline of its cell less the last column.
            const int right = cx + w - 1;
            for (int px = cx; px < right; ++px) {
                put(px, y, ink, right);
                put(px, y + h - 1, ink, right);
            }
            for (int py = y; py < y + h; ++py) {
                put(cx, py, ink, right);
                put(right - 1, py, ink, right);
            }
        }
        // fsUnderline underlines every cell. A "&" mark underlines only the cell whose index in
        // text equals underlined.
        if (font_->HasStyle(fsUnderline) || static_cast<int>(i) == underlined) line(cx, w, glyphTop + 8 * s);
        if (font_->HasStyle(fsStrikeOut)) line(cx, w, glyphTop + 3 * s);
        cx += w;
    }
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
    const std::u32string t = rtl::Utf8ToCodePoints(text);
    // Clipped only by the bitmap. Afterwards the pen moves to the end of the text, measured with
    // the same cell widths as the drawing.
    DrawTextLine(x, y, t, -1, Clip{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2});
    MoveTo(x + WidthOf(*font_, t), y);
    Changed();
}

void TCanvas::TextRect(int left, int top, int right, int bottom, int x, int y, std::string_view text) {
    if (right <= left || bottom <= top) return;
    // The text starts at (x, y), which may lie outside the rectangle, and only its part inside the
    // rectangle shows.
    FillRect(left, top, right, bottom);  // nothing with a clear brush
    DrawTextLine(x, y, rtl::Utf8ToCodePoints(text), -1, Clip{left, top, right, bottom});
    Changed();
}

// Returns the total height, the number of lines times PixelHeight. With DT_CALCRECT nothing is
// drawn and right and bottom are set to the size needed: lines "ab" and "c" at height 12 give
// right = left + 12 and bottom = top + 24.
int TCanvas::DrawText(std::string_view text, int& left, int& top, int& right, int& bottom, uint32_t format) {
    const int h = PixelHeight(*font_);
    // The lines to draw: one with DT_SINGLELINE (line breaks then show as characters), else
    // the text broken at CR LF, LF or CR.
    std::vector<std::u32string> lines;
    const std::u32string all = rtl::Utf8ToCodePoints(text);
    if (format & DT_SINGLELINE) {
        lines.push_back(all);
    } else {
        std::u32string cur;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == U'\r' || all[i] == U'\n') {
                lines.push_back(cur);
                cur.clear();
                // A CR LF pair ends one line, but a lone CR or LF also ends one, so "\n\r" gives
                // three empty lines. Text ending in a break gets a final empty line that counts
                // toward the height.
                if (all[i] == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n') ++i;
                continue;
            }
            cur.push_back(all[i]);
        }
        lines.push_back(cur);
    }
    std::vector<int> marks(lines.size(), -1);
    // Marks are resolved per line before measuring, so prefix "&" characters add no width.
    if (!(format & DT_NOPREFIX)) {
        for (size_t i = 0; i < lines.size(); ++i) lines[i] = ResolvePrefix(lines[i], marks[i]);
    }
    const int total = h * static_cast<int>(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const auto& l : lines) widest = std::max(widest, WidthOf(*font_, l));
        right = left + widest;
        bottom = top + total;
        return total;
    }
    int y = top;
    if (format & DT_SINGLELINE) {
        // Vertical placement applies to single-line text only. At h = 12 in a rectangle from 0 to
        // 30, DT_VCENTER starts at y = 9.
        if (format & DT_VCENTER) {
            y = top + (bottom - top - h) / 2;
        } else if (format & DT_BOTTOM) {
            y = bottom - h;
        }
    }
    const Clip clip = (format & DT_NOCLIP) ? Clip{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2}
                                           : Clip{left, top, right, bottom};
    for (size_t i = 0; i < lines.size(); ++i, y += h) {
        const int w = WidthOf(*font_, lines[i]);
        int x = left;
        // Alignment is per line. A line wider than the rectangle gets a negative centring offset
        // and, unless DT_NOCLIP is set, is clipped on both sides.
        if (format & DT_CENTER) {
            x = left + (right - left - w) / 2;
        } else if (format & DT_RIGHT) {
            x = right - w;
        }
        DrawTextLine(x, y, lines[i], marks[i], clip);
    }
    Changed();
    return total;
}

// ---- TBitmap -----------------------------------------------------------------------------------

namespace {

// Largest width or height accepted, both by SetSize's clamp and by the file loader.
constexpr int kMaxBitmapSide = 32767;
// A file may not make us hold more than this many pixels (about 200 MB).
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 26;
const char* const kInvalidBitmap = "Bitmap image is not valid";

// Little-endian reads and writes, the byte order of BMP fields. Callers must have checked that the
// bytes exist.
uint32_t Rd16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }
uint32_t Rd32(const uint8_t* p) { return Rd16(p) | (Rd16(p + 2) << 16); }
void Wr16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Wr32(std::string& s, uint32_t v) {
    Wr16(s, v & 0xFFFF);
    Wr16(s, v >> 16);
}

// Bytes per row, rounded up to a multiple of four. Width 5 at 24 bits needs 15 bytes and is stored
// as 16, and width 5 at 1 bit takes one 4-byte row. Width times bits is computed in 64 bits.
int StrideOf(int width, int bits) { return static_cast<int>(((static_cast<int64_t>(width) * bits + 31) / 32) * 4); }

// Position and width of a colour mask, to scale its value to eight bits.
struct MaskField {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // shift is the lowest set bit and bits is the run of set bits above it, so 0x03E0 gives shift
    // 5 and bits 5. Only that lowest run counts, and a zero mask leaves bits at 0.
    explicit MaskField(uint32_t m) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    // Scales the field to 0 to 255 with rounding. For 5 bits, 31 gives 255 and 16 gives (16*255 +
    // 15) / 31 = 132.
    uint8_t Value(uint32_t pixel) const {
        if (!bits) return 0;
        const uint32_t v = (pixel & mask) >> shift;
        const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        return static_cast<uint8_t>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
    }
};

}  // namespace

const rtl::ClassInfo& TBitmap::StaticClassInfo() {
    // TransparentColor is streamed with ColorIdents names, and TransparentMode defaults to ordinal
    // 0, tmAuto.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TBitmap>("TBitmap", &rtl::TObject::StaticClassInfo())
            .Int("Height", &TBitmap::Height, &TBitmap::SetHeight)
            .Int("Width", &TBitmap::Width, &TBitmap::SetWidth)
            .Bool("Transparent", &TBitmap::Transparent, &TBitmap::SetTransparent, false)
            .Int("TransparentColor", &TBitmap::TransparentColor, &TBitmap::SetTransparentColor, std::nullopt, &ColorIdents())
            .Enum("TransparentMode", TransparentModeEnum(), &TBitmap::TransparentMode, &TBitmap::SetTransparentMode, 0)
            .Event("OnChange", &TBitmap::OnChange)
            .Build();
    return info;
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

TBitmap::~TBitmap() = default;

// Created on first use and owned by the bitmap. SetSize takes the fill colour from its brush only
// once it exists.
TCanvas* TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TCanvas>(this);
    return canvas_.get();
}

void TBitmap::Changed() { OnChange(this); }

// Copies the overlapping top-left area and fills the rest with fill, reading with the old stride
// and writing with the new one. Growing from 5 to 6 pixels wide moves rows from 16-byte to 20-byte
// strides.
void TBitmap::Resize(int width, int height, uint32_t fill) {
    const int stride = StrideOf(width, 24);
    std::vector<uint8_t> px(static_cast<size_t>(stride) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = px.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = 0; x < width; ++x) {
            uint8_t* p = row + x * 3;
            if (x < width_ && y < height_) {
                std::copy_n(pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_) + static_cast<size_t>(x) * 3, 3, p);
            } else {
                p[0] = static_cast<uint8_t>(fill >> 16);
                p[1] = static_cast<uint8_t>(fill >> 8);
                p[2] = static_cast<uint8_t>(fill);
            }
        }
    }
    pixels_ = std::move(px);
    width_ = width;
    height_ = height;
    stride_ = stride;
}

void TBitmap::SetSize(int width, int height) {
    // Sizes are clamped to 0..32767 before the unchanged check, so a request that clamps to the
    // current size does nothing. New area takes the canvas brush colour, or white before a canvas
    // exists.
    width = std::clamp(width, 0, kMaxBitmapSide);
    height = std::clamp(height, 0, kMaxBitmapSide);
    if (width == width_ && height == height_) return;
    const TColor brush = canvas_ ? canvas_->Brush()->Color() : clWhite;
    Resize(width, height, ColorToRGB(brush));
    Changed();
}

TColor TBitmap::Pixels(int x, int y) const {
    // Returns clInvalid outside the bitmap. Inside, the blue, green, red bytes are put back into
    // TColor order.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return clInvalid;
    const uint8_t* p = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_) + static_cast<size_t>(x) * 3;
    return static_cast<TColor>(uint32_t{p[2]} | (uint32_t{p[1]} << 8) | (uint32_t{p[0]} << 16));
}

void TBitmap::SetPixels(int x, int y, TColor c) { Canvas()->SetPixels(x, y, c); }

uint8_t* TBitmap::ScanLine(int y) {
    // Throws on a bad row instead of clamping. The pointer stays valid only until Resize,
    // LoadFromData or Assign replaces the buffer.
    if (y < 0 || y >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
    return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_);
}

// The const overload reuses the checked one and does not modify the bitmap.
const uint8_t* TBitmap::ScanLine(int y) const { return const_cast<TBitmap*>(this)->ScanLine(y); }

// Assigning null empties the pixels but keeps the transparency settings. Another bitmap's pixels
// and transparency are copied, but not its canvas. OnChange fires unless the source is this
// bitmap.
void TBitmap::Assign(const TBitmap* source) {
    if (source == this) return;
    if (!source) {
        pixels_.clear();
        width_ = height_ = stride_ = 0;
    } else {
        pixels_ = source->pixels_;
        width_ = source->width_;
        height_ = source->height_;
        stride_ = source->stride_;
        transparent_ = source->transparent_;
        transparentColor_ = source->transparentColor_;
        transparentMode_ = source->transparentMode_;
    }
    Changed();
}

void TBitmap::SetTransparent(bool v) {
    if (v == transparent_) return;
    transparent_ = v;
    Changed();
}

TColor TBitmap::TransparentColor() const {
    // clDefault means automatic: the bottom-left pixel's colour, or white for an empty bitmap. A
    // fixed colour is returned as plain RGB, with system colours resolved.
    if (transparentColor_ == clDefault) return Empty() ? clWhite : Pixels(0, height_ - 1);
    return static_cast<TColor>(ColorToRGB(transparentColor_));
}

void TBitmap::SetTransparentColor(TColor v) {
    if (v == transparentColor_) return;
    transparentColor_ = v;
    // Setting a colour also sets the mode: clDefault means tmAuto, anything else tmFixed.
    transparentMode_ = v == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode v) {
    if (v == transparentMode_) return;
    // Switching to tmFixed freezes the colour currently in effect, such as the bottom-left pixel,
    // as the fixed colour.
    if (v == TTransparentMode::tmAuto) {
        SetTransparentColor(clDefault);
    } else {
        SetTransparentColor(TransparentColor());
    }
}

// Decodes a BMP from memory, with or without the 14-byte file header. need throws EInvalidGraphic
// for any read past the data. The bitmap changes only after the whole image has decoded, so a
// failed load leaves it as it was.
void TBitmap::LoadFromData(std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    auto need = [&](size_t end) {
        if (end > size) throw EInvalidGraphic(kInvalidBitmap);
    };
    size_t info = 0;          // where the information header starts
    size_t bitsOffset = 0;    // where the pixels start; 0 when they follow the palette
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        need(14);
        info = 14;
        bitsOffset = Rd32(data + 10);
    }
    need(info + 4);
    const uint32_t headerSize = Rd32(data + info);
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0, colorsUsed = 0;
    bool core = false;
    // A 12-byte core header has 16-bit unsigned sizes and 3-byte palette entries. Headers of 40 to
    // 1024 bytes have signed 32-bit sizes plus compression and a palette count. Any other size is
    // rejected.
    if (headerSize == 12) {
        need(info + 12);
        core = true;
        width = Rd16(data + info + 4);
        height = Rd16(data + info + 6);
        bits = Rd16(data + info + 10);
    } else if (headerSize >= 40 && headerSize <= 1024) {
        need(info + headerSize);
        width = static_cast<int32_t>(Rd32(data + info + 4));
        height = static_cast<int32_t>(Rd32(data + info + 8));
        bits = Rd16(data + info + 14);
        compression = Rd32(data + info + 16);
        colorsUsed = Rd32(data + info + 32);
    } else {
        throw EInvalidGraphic(kInvalidBitmap);
    }
    // A negative height means rows are stored top to bottom. The limits are checked in 64 bits
    // before allocating: 8192 by 8192 is exactly 2^26 pixels and passes, while 8193 by 8192 fails.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide || width * height > kMaxBitmapPixels) {
        throw EInvalidGraphic(kInvalidBitmap);
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) throw EInvalidGraphic(kInvalidBitmap);
    constexpr uint32_t BI_RGB = 0, BI_BITFIELDS = 3;
    // Accepts uncompressed data at any supported depth, and BI_BITFIELDS only at 16 or 32 bits.
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bits == 16 || bits == 32))) {
        throw EInvalidGraphic(kInvalidBitmap);
    }

    size_t pos = info + headerSize;
    // Colour masks: in the header from version 4 on, else right after a 40-byte header.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    // Without explicit masks, 16-bit pixels are 5-5-5 and 32-bit pixels use the low 24 bits, 8
    // bits per channel.
    if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    if (compression == BI_BITFIELDS) {
        // A header of 52 bytes or more holds the masks at offset 40. A 40-byte header is followed
        // by them, so what comes next starts 12 bytes later.
        const size_t at = headerSize >= 52 ? info + 40 : pos;
        need(at + 12);
        for (int i = 0; i < 3; ++i) masks[i] = Rd32(data + at + static_cast<size_t>(i) * 4);
        if (headerSize < 52) pos += 12;
    }
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        const uint32_t maxColors = 1u << bits;
        // A count of 0, or one above 2^bits, means the full 2^bits entries, so 256 at 8 bits. A
        // pixel offset that leaves less room shortens the palette.
        uint32_t count = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
        const size_t entry = core ? 3 : 4;
        // A file whose pixels start sooner holds a shorter palette.
        if (bitsOffset > pos) count = std::min<uint32_t>(count, static_cast<uint32_t>((bitsOffset - pos) / entry));
        need(pos + count * entry);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* e = data + pos + i * entry;
            palette.push_back((uint32_t{e[2]}) | (uint32_t{e[1]} << 8) | (uint32_t{e[0]} << 16));
        }
        pos += count * entry;
    }
    // An explicit pixel offset replaces the running position, skipping any gap after the palette.
    if (bitsOffset != 0) pos = bitsOffset;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const size_t srcStride = static_cast<size_t>(StrideOf(w, static_cast<int>(bits)));
    // Every pixel row must lie inside the data; a short file is rejected before decoding.
    need(pos + srcStride * static_cast<size_t>(h));

    const MaskField mr(masks[0]), mg(masks[1]), mb(masks[2]);
    const int stride = StrideOf(w, 24);
    std::vector<uint8_t> px(static_cast<size_t>(stride) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        // Bottom-up files store the last image row first, so target row y reads source row h - 1 -
        // y unless topDown is set.
        const uint8_t* src = data + pos + srcStride * static_cast<size_t>(topDown ? y : h - 1 - y);
        uint8_t* dst = px.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = 0; x < w; ++x) {
            uint32_t rgb = 0;  // 0x00BBGGRR
            switch (bits) {
                // 24-bit source bytes are blue, green, red, so byte 2, red, becomes the low byte.
                case 24: rgb = uint32_t{src[x * 3 + 2]} | (uint32_t{src[x * 3 + 1]} << 8) | (uint32_t{src[x * 3]} << 16); break;
                case 32:
                case 16: {
                    // 16- and 32-bit pixels are split through the masks, and each channel is
                    // scaled to 8 bits.
                    const uint32_t v = bits == 32 ? Rd32(src + x * 4) : Rd16(src + x * 2);
                    rgb = uint32_t{mr.Value(v)} | (uint32_t{mg.Value(v)} << 8) | (uint32_t{mb.Value(v)} << 16);
                    break;
                }
                default: {
                    // Packed indices start in the high bits of a byte: at 4 bits pixel 0 has shift
                    // 4 and pixel 1 shift 0, and at 1 bit pixel 0 has shift 7. An index past the
                    // palette gives black.
                    const int perByte = 8 / static_cast<int>(bits);
                    const uint8_t byte = src[x / perByte];
                    const int shift = 8 - static_cast<int>(bits) * (x % perByte + 1);
                    const uint32_t index = (byte >> shift) & ((1u << bits) - 1);
                    rgb = index < palette.size() ? palette[index] : 0;
                    break;
                }
            }
            // Stored blue, green, red like every other row, so SaveToData can write rows without
            // conversion.
            dst[x * 3] = static_cast<uint8_t>(rgb >> 16);
            dst[x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
            dst[x * 3 + 2] = static_cast<uint8_t>(rgb);
        }
    }
    pixels_ = std::move(px);
    width_ = w;
    height_ = h;
    stride_ = stride;
    Changed();
}

// Writes an uncompressed 24-bit bottom-up BMP with a 54-byte header, 14 file bytes plus 40 info
// bytes. Rows are written as stored, last row first. A 2 by 2 image has stride 8 and a file of 54
// + 16 = 70 bytes.
std::string TBitmap::SaveToData() const {
    const uint32_t imageSize = static_cast<uint32_t>(stride_) * static_cast<uint32_t>(height_);
    std::string s;
    s.reserve(54 + imageSize);
    s += "BM";
    Wr32(s, 54 + imageSize);
    Wr32(s, 0);
    Wr32(s, 54);
    Wr32(s, 40);
    Wr32(s, static_cast<uint32_t>(width_));
    Wr32(s, static_cast<uint32_t>(height_));
    Wr16(s, 1);
    Wr16(s, 24);
    Wr32(s, 0);  // uncompressed
    Wr32(s, imageSize);
    Wr32(s, 0);
    Wr32(s, 0);
    Wr32(s, 0);
    Wr32(s, 0);
    for (int y = height_ - 1; y >= 0; --y) {
        const uint8_t* row = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride_);
        s.append(reinterpret_cast<const char*>(row), static_cast<size_t>(stride_));
    }
    return s;
}

// Reads the whole file into memory and decodes it with LoadFromData, so the same checks apply.
void TBitmap::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EInvalidGraphic("Cannot open file \"" + path + "\"");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    LoadFromData(bytes.str());
}

void TBitmap::SaveToFile(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw EInvalidGraphic("Cannot create file \"" + path + "\"");
    const std::string data = SaveToData();
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // The stream state is checked after the write, so a failed write is reported as
    // EInvalidGraphic.
    if (!out) throw EInvalidGraphic("Cannot write file \"" + path + "\"");
}

const rtl::IdentMap& ColorIdents() {
    // Names used to stream colours, in TColor order with red in the low byte: clRed is 0x0000FF
    // and clBlue 0xFF0000. System colours have the top bit set and their table index in the low
    // byte, which is what ColorToRGB reads.
    static const rtl::IdentMap map{{
        {"clBlack", 0x000000},      {"clMaroon", 0x000080},   {"clGreen", 0x008000},
        {"clOlive", 0x008080},      {"clNavy", 0x800000},     {"clPurple", 0x800080},
        {"clTeal", 0x808000},       {"clGray", 0x808080},     {"clSilver", 0xC0C0C0},
        {"clRed", 0x0000FF},        {"clLime", 0x00FF00},     {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF},  {"clAqua", 0xFFFF00},
        {"clWhite", 0xFFFFFF},      {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
        {"clCream", 0xF0FBFF},      {"clMedGray", 0xA4A0A0},  {"clNone", 0x1FFFFFFF},
        {"clDefault", 0x20000000},  {"clScrollBar", int64_t(0x80000000)}, {"clBackground", int64_t(0x80000001)},
        {"clActiveCaption", int64_t(0x80000002)}, {"clInactiveCaption", int64_t(0x80000003)},
        {"clMenu", int64_t(0x80000004)}, {"clWindow", int64_t(0x80000005)}, {"clWindowFrame", int64_t(0x80000006)},
        {"clMenuText", int64_t(0x80000007)}, {"clWindowText", int64_t(0x80000008)},
        {"clCaptionText", int64_t(0x80000009)}, {"clActiveBorder", int64_t(0x8000000A)},
        {"clInactiveBorder", int64_t(0x8000000B)}, {"clAppWorkSpace", int64_t(0x8000000C)},
        {"clHighlight", int64_t(0x8000000D)}, {"clHighlightText", int64_t(0x8000000E)},
        {"clBtnFace", int64_t(0x8000000F)}, {"clBtnShadow", int64_t(0x80000010)},
        {"clGrayText", int64_t(0x80000011)}, {"clBtnText", int64_t(0x80000012)},
        {"clInactiveCaptionText", int64_t(0x80000013)}, {"clBtnHighlight", int64_t(0x80000014)},
        {"cl3DDkShadow", int64_t(0x80000015)}, {"cl3DLight", int64_t(0x80000016)},
        {"clInfoText", int64_t(0x80000017)}, {"clInfoBk", int64_t(0x80000018)},
    }};
    return map;
}

}  // namespace ui
