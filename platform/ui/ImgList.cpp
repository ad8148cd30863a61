/*
 * Keeps a list of same-sized pictures, each stored as its own bitmap plus one transparency flag
 * per pixel, and publishes its properties to the class registry. Add, AddMasked, Insert and
 * Replace all go through Cut, which slices a source bitmap into Width-wide pictures and works out
 * transparency from a mask bitmap or a mask colour. Draw, GetBitmap, GetMask and
 * IsTransparentPixel read those flags back. Edits that alter the pictures, size, background or
 * masking call Change, which raises OnChange at once or, inside BeginUpdate and EndUpdate, once
 * when the outermost EndUpdate runs.
 */
#include "platform/ui/ImgList.h"

#include <algorithm>

namespace ui {

const rtl::EnumInfo& DrawingStyleEnum() {
    // Names are listed by ordinal, so the published default 2 for DrawingStyle below refers to
    // dsNormal.
    static const rtl::EnumInfo info{"TDrawingStyle", {"dsFocus", "dsSelected", "dsNormal", "dsTransparent"}};
    return info;
}

const rtl::EnumInfo& ImageTypeEnum() {
    static const rtl::EnumInfo info{"TImageType", {"itImage", "itMask"}};
    return info;
}

const rtl::ClassInfo& TCustomImageList::StaticClassInfo() {
    // Built once on first call; the defaults given here match the member initialisers in the
    // header.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCustomImageList>("TCustomImageList", &rtl::TComponent::StaticClassInfo())
            .Int("AllocBy", &TCustomImageList::AllocBy, &TCustomImageList::SetAllocBy, 4)
            .Int("BlendColor", &TCustomImageList::BlendColor, &TCustomImageList::SetBlendColor, clNone, &ColorIdents())
            .Int("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor, clNone, &ColorIdents())
            .Enum("DrawingStyle", DrawingStyleEnum(), &TCustomImageList::DrawingStyle, &TCustomImageList::SetDrawingStyle, 2)
            .Int("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight, 16)
            .Enum("ImageType", ImageTypeEnum(), &TCustomImageList::ImageType, &TCustomImageList::SetImageType, 0)
            .Bool("Masked", &TCustomImageList::Masked, &TCustomImageList::SetMasked, true)
            .Bool("ShareImages", &TCustomImageList::ShareImages, &TCustomImageList::SetShareImages, false)
            .Int("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth, 16)
            .Event("OnChange", &TCustomImageList::OnChange)
            .Build();
    return info;
}

TCustomImageList::TCustomImageList(rtl::TComponent* owner) : rtl::TComponent(owner) {}

TCustomImageList::~TCustomImageList() = default;

// Inside an update the change is only recorded, so OnChange fires once at the end rather than once
// per edit.
void TCustomImageList::Change() {
    changed_ = true;
    if (updateCount_ > 0) return;
    changed_ = false;
    OnChange(this);
}

void TCustomImageList::EndUpdate() {
    // A surplus EndUpdate at count zero is ignored; Change fires only if something changed while
    // the count was raised.
    if (updateCount_ > 0 && --updateCount_ == 0 && changed_) Change();
}

void TCustomImageList::SetSize(int width, int height) {
    // Sizes below 1 become 1, so SetSize(0, 20) gives a 1 x 20 list.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    // Stored pictures have the old size and cannot be kept.
    images_.clear();
    Change();
}

void TCustomImageList::SetBkColor(TColor v) {
    if (v == bkColor_) return;
    bkColor_ = v;
    Change();
}

void TCustomImageList::SetMasked(bool v) {
    if (v == masked_) return;
    masked_ = v;
    Change();
}

void TCustomImageList::CheckIndex(int index) const {
    // Shared by Replace, Move, GetMask and IsTransparentPixel; Insert checks separately because it
    // also accepts Count.
    if (index < 0 || index >= Count()) throw EInvalidOperation("Invalid ImageList Index");
}

std::vector<TCustomImageList::Image> TCustomImageList::Cut(const TBitmap* image, const TBitmap* mask,
                                                           const TColor* maskColor) const {
    std::vector<Image> result;
    if (!image) return result;
    // Only the top Height rows are read, and whole pictures only, so a 40-wide image in a 16-wide
    // list gives 2 pictures and drops the last 8 columns.
    if (image->Width() < width_ || image->Height() < height_) throw EInvalidOperation("Invalid image size");
    // The key is computed once; clDefault takes the source bitmap's own transparent colour, any
    // other colour is first turned into plain RGB.
    const uint32_t key = maskColor ? static_cast<uint32_t>(*maskColor == clDefault ? image->TransparentColor()
                                                                                   : static_cast<TColor>(ColorToRGB(*maskColor)))
                                   : 0;
    const int count = image->Width() / width_;
    for (int n = 0; n < count; ++n) {
        Image img;
        img.pixels = std::make_unique<TBitmap>(width_, height_);
        img.transparent.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
        for (int y = 0; y < height_; ++y) {
            // Rows are read as 3 bytes per pixel, so picture 1 of a 16-wide list starts 48 bytes
            // into each source row.
            const uint8_t* src = image->ScanLine(y) + static_cast<size_t>(n) * static_cast<size_t>(width_) * 3;
            uint8_t* dst = img.pixels->ScanLine(y);
            for (int x = 0; x < width_; ++x) {
                const int sx = n * width_ + x;
                bool clear = false;
                // With Masked off no pixel is ever transparent, whatever mask or colour is passed.
                if (masked_) {
                    if (maskColor) {
                        clear = static_cast<uint32_t>(image->Pixels(sx, y)) == key;
                    } else if (mask) {
                        // A colour mask turns monochrome as the window system does: white is set.
                        clear = mask->Pixels(sx, y) == clWhite;
                    }
                }
                img.transparent[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = clear ? 1 : 0;
                // The list keeps the colour of a transparent pixel black.
                for (int b = 0; b < 3; ++b) dst[x * 3 + b] = clear ? 0 : src[x * 3 + b];
            }
        }
        result.push_back(std::move(img));
    }
    return result;
}

// Returns -1 only for a null image, since Cut throws when the image is too small and otherwise
// yields at least one picture.
int TCustomImageList::Add(const TBitmap* image, const TBitmap* mask) {
    std::vector<Image> cut = Cut(image, mask, nullptr);
    if (cut.empty()) return -1;
    const int first = Count();
    for (Image& img : cut) images_.push_back(std::move(img));
    Change();
    return first;
}

int TCustomImageList::AddMasked(const TBitmap* image, TColor maskColor) {
    // Falls back to Add with no mask, so the pictures are then fully opaque.
    if (!masked_ || maskColor == clNone) return Add(image, nullptr);
    std::vector<Image> cut = Cut(image, nullptr, &maskColor);
    if (cut.empty()) return -1;
    const int first = Count();
    for (Image& img : cut) images_.push_back(std::move(img));
    Change();
    return first;
}

void TCustomImageList::Insert(int index, const TBitmap* image, const TBitmap* mask) {
    // Index may equal Count, which appends.
    if (index < 0 || index > Count()) throw EInvalidOperation("Invalid ImageList Index");
    std::vector<Image> cut = Cut(image, mask, nullptr);
    if (cut.empty()) return;
    images_.insert(images_.begin() + index, std::make_move_iterator(cut.begin()), std::make_move_iterator(cut.end()));
    Change();
}

void TCustomImageList::Replace(int index, const TBitmap* image, const TBitmap* mask) {
    CheckIndex(index);
    std::vector<Image> cut = Cut(image, mask, nullptr);
    if (cut.empty()) return;
    // Only the first cut picture is used; any further ones in a wide image are dropped.
    images_[static_cast<size_t>(index)] = std::move(cut.front());
    Change();
}

void TCustomImageList::Delete(int index) {
    // -1 clears the list; anything below -1 or at or past the end throws.
    if (index >= Count() || index < -1) throw EInvalidOperation("Invalid ImageList Index");
    if (index == -1) {
        images_.clear();
    } else {
        images_.erase(images_.begin() + index);
    }
    Change();
}

// Fires Change even on an empty list.
void TCustomImageList::Clear() { Delete(-1); }

void TCustomImageList::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    // Both indexes are checked before the erase, so newIndex is at most the shortened size and the
    // insert stays in range: moving 0 to 2 in A,B,C gives B,C,A.
    Image img = std::move(images_[static_cast<size_t>(curIndex)]);
    images_.erase(images_.begin() + curIndex);
    images_.insert(images_.begin() + newIndex, std::move(img));
    Change();
}

bool TCustomImageList::IsTransparentPixel(int index, int x, int y) const {
    CheckIndex(index);
    // Coordinates outside the picture count as opaque, while a bad index throws.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return images_[static_cast<size_t>(index)].transparent[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] != 0;
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index) const {
    // Unlike the methods using CheckIndex, a bad index or null canvas draws nothing and raises
    // nothing.
    if (!canvas || index < 0 || index >= Count()) return;
    const Image& img = images_[static_cast<size_t>(index)];
    // Transparent pixels are filled with BkColor only when one is set and the style is not
    // dsTransparent; otherwise the canvas keeps what it had there.
    const bool fillBack = bkColor_ != clNone && drawingStyle_ != TDrawingStyle::dsTransparent;
    for (int py = 0; py < height_; ++py) {
        for (int px = 0; px < width_; ++px) {
            if (img.transparent[static_cast<size_t>(py) * static_cast<size_t>(width_) + static_cast<size_t>(px)]) {
                if (fillBack) canvas->Plot(x + px, y + py, ColorToRGB(bkColor_));
                continue;
            }
            canvas->Plot(x + px, y + py, static_cast<uint32_t>(img.pixels->Pixels(px, py)));
        }
    }
    canvas->Changed();
}

void TCustomImageList::GetBitmap(int index, TBitmap* image) const {
    if (!image) return;
    image->SetSize(width_, height_);
    // With a bad index the bitmap is resized but nothing is drawn on it.
    Draw(image->Canvas(), 0, 0, index);
}

void TCustomImageList::GetMask(int index, TBitmap* mask) const {
    if (!mask) return;
    CheckIndex(index);
    mask->SetSize(width_, height_);
    for (int py = 0; py < height_; ++py) {
        // Transparent pixels become white and the rest black, the same convention Cut reads from a
        // mask.
        for (int px = 0; px < width_; ++px) mask->Canvas()->Plot(px, py, IsTransparentPixel(index, px, py) ? 0xFFFFFF : 0);
    }
    mask->Changed();
}

const rtl::ClassInfo& TImageList::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TImageList>("TImageList", &TCustomImageList::StaticClassInfo()).Build();
    return info;
}

}  // namespace ui
