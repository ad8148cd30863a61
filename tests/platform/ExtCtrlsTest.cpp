// Panels, splitters, bevels and images: geometry as the class library computes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "tests/support/OwnedControls.h"

using namespace rtl;
using namespace ui;

namespace {

// Placed on a plain root panel of 400 x 200.
class Owned : public kpatest::OwnedControls {
protected:
    // Later fixture setup runs after the shared one, so the root panel already exists before its
    // bevel and bounds are changed.
    void SetUp() override {
        OwnedControls::SetUp();
        // Without an outer bevel the root's client area is the full 400 x 200, so splitter and
        // panel coordinates below carry no bevel offset, unlike the child panels.
        root->SetBevelOuter(TBevelCut::bvNone);
        root->SetBounds(0, 0, 400, 200);
    }
};

using Panels = Owned;
using Splitters = Owned;

}  // namespace

TEST_F(Panels, ChildrenAreAlignedInsideBorderAndBevels) {
    // Each side loses border width plus each bevel that is present. In the last case that is 3 + 2
    // + 2 = 7, so the child spans 7..193 by 7..93. A single border instead shrinks the client
    // area, and child coordinates are client-relative. With Ctl3D the border costs 2 a side (196
    // wide, bevel 1 leaves 1..195); flat, it costs 1 (198 wide, 1..197).
    struct Case {
        const char* name;
        TBorderStyle border;
        bool ctl3D;
        int borderWidth;
        TBevelCut outer, inner;
        int bevelWidth;
        TRect child;  // of an alClient child in a 200 x 100 panel
    } cases[] = {
        {"defaults: raised outer bevel", TBorderStyle::bsNone, true, 0, TBevelCut::bvRaised, TBevelCut::bvNone, 1, {1, 1, 199, 99}},
        {"no bevels", TBorderStyle::bsNone, true, 0, TBevelCut::bvNone, TBevelCut::bvNone, 1, {0, 0, 200, 100}},
        {"single border, 3D", TBorderStyle::bsSingle, true, 0, TBevelCut::bvRaised, TBevelCut::bvNone, 1, {1, 1, 195, 95}},
        {"single border, flat", TBorderStyle::bsSingle, false, 0, TBevelCut::bvRaised, TBevelCut::bvNone, 1, {1, 1, 197, 97}},
        {"border width and both bevels", TBorderStyle::bsNone, true, 3, TBevelCut::bvLowered, TBevelCut::bvSpace, 2, {7, 7, 193, 93}},
    };
    // Each case builds a fresh panel and child and frees the panel at the end, so no case sees
    // another's settings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPanel* p = Make<TPanel>(root);
        p->SetBounds(0, 0, 200, 100);
        TPanel* child = Make<TPanel>(p);
        child->SetAlign(TAlign::alClient);
        // Set after the child is in place: the panel aligns again.
        p->SetBorderStyle(c.border);
        p->SetCtl3D(c.ctl3D);
        p->SetBorderWidth(c.borderWidth);
        p->SetBevelOuter(c.outer);
        p->SetBevelInner(c.inner);
        p->SetBevelWidth(c.bevelWidth);
        // Only the child's rectangle is checked; the panel's own bounds stay 200 x 100 whatever
        // its border.
        EXPECT_EQ(child->BoundsRect(), c.child);
        p->Free();
    }
}

// The panel keeps its default raised bevel of 1, so aligned children start at 1. The alTop child
// takes 1..21, the alLeft child sits below it at 1..31, and the alClient child gets what is left.
TEST_F(Panels, AlignedChildrenShareTheClientArea) {
    TPanel* p = Make<TPanel>(root);
    p->SetBounds(0, 0, 200, 100);
    TPanel* top = Make<TPanel>(p);
    top->SetHeight(20);
    top->SetAlign(TAlign::alTop);
    TPanel* left = Make<TPanel>(p);
    left->SetWidth(30);
    left->SetAlign(TAlign::alLeft);
    TPanel* rest = Make<TPanel>(p);
    rest->SetAlign(TAlign::alClient);
    EXPECT_EQ(top->BoundsRect(), (TRect{1, 1, 199, 21}));
    EXPECT_EQ(left->BoundsRect(), (TRect{1, 21, 31, 99}));
    EXPECT_EQ(rest->BoundsRect(), (TRect{31, 21, 199, 99}));
    // Widening realigns at once: only the client child's right edge follows, to 300 - 1.
    p->SetWidth(300);
    EXPECT_EQ(rest->BoundsRect(), (TRect{31, 21, 299, 99}));
    // A panel made this way starts with an empty caption and centred text.
    EXPECT_EQ(p->Caption(), "");
    EXPECT_EQ(p->Alignment(), TAlignment::taCenter);
}

// The panel fills 0..100, and a splitter placed at 100 lines up right after it. With its default
// width of 3 it spans 100..103, leaving 103..400 to the client panel.
TEST_F(Splitters, ADragResizesTheNeighbour) {
    TPanel* left = Make<TPanel>(root);
    left->SetWidth(100);
    left->SetAlign(TAlign::alLeft);
    TSplitter* split = Make<TSplitter>(root);
    split->SetLeft(100);  // after the panel
    EXPECT_EQ(split->Align(), TAlign::alLeft);
    TPanel* rest = Make<TPanel>(root);
    rest->SetAlign(TAlign::alClient);
    ASSERT_EQ(split->BoundsRect(), (TRect{100, 0, 103, 200}));
    std::vector<int> moved;
    // OnMoved records the neighbour's width at the time it fires, so the vector shows both whether
    // and when it fired.
    split->OnMoved = TNotifyEvent::Lambda([&](TObject*) { moved.push_back(left->Width()); });

    // MoveTo reports success and moves the splitter with the neighbour's new edge. The client
    // panel then starts 3 further on, at 153.
    EXPECT_TRUE(split->MoveTo(150));
    EXPECT_EQ(left->Width(), 150);
    EXPECT_EQ(split->Left(), 150);
    EXPECT_EQ(rest->BoundsRect(), (TRect{153, 0, 400, 200}));
    EXPECT_EQ(moved, std::vector<int>{150});

    // At most what leaves MinSize to the rest: 400 - 30 - (150 + 3) + 150.
    split->MoveTo(390);
    EXPECT_EQ(left->Width(), 367);
    // Back to 150 so the handler cases below start from a known width.
    split->MoveTo(150);

    // OnCanResize may change the size or refuse it.
    split->OnCanResize = TCanResizeEvent::Lambda([](TObject*, int& size, bool&) { size = 120; });
    split->MoveTo(200);
    EXPECT_EQ(left->Width(), 120);
    split->OnCanResize = TCanResizeEvent::Lambda([](TObject*, int&, bool& accept) { accept = false; });
    moved.clear();
    // A refused resize changes nothing and does not fire OnMoved.
    split->MoveTo(60);
    EXPECT_EQ(left->Width(), 120);
    EXPECT_TRUE(moved.empty());
    // Cleared so the snapping steps below see the plain MinSize rules.
    split->OnCanResize.Clear();

    // Down to MinSize the neighbour collapses (AutoSnap), else it keeps MinSize.
    split->MoveTo(10);
    EXPECT_EQ(left->Width(), 0);
    EXPECT_EQ(split->Left(), 0);
    split->SetAutoSnap(false);
    split->MoveTo(80);
    EXPECT_EQ(left->Width(), 80);
    // With AutoSnap off, 5 is raised to MinSize: width 30.
    split->MoveTo(5);
    EXPECT_EQ(left->Width(), 30);
}

// The right panel spans 300..400. Aligned right, the splitter snaps to 300 - 3 = 297 whatever Left
// it had. Moving it to 250 grows the panel leftwards to start at 253 (width 147).
TEST_F(Splitters, RightAndBottomSplittersGrowTheirNeighbourTheOtherWay) {
    TPanel* right = Make<TPanel>(root);
    right->SetWidth(100);
    right->SetAlign(TAlign::alRight);
    TSplitter* split = Make<TSplitter>(root);
    split->SetLeft(290);
    split->SetAlign(TAlign::alRight);
    ASSERT_EQ(split->Left(), 297);
    EXPECT_TRUE(split->MoveTo(250));
    EXPECT_EQ(right->BoundsRect(), (TRect{253, 0, 400, 200}));
    EXPECT_EQ(split->Left(), 250);

    TPanel* bottom = Make<TPanel>(root);
    bottom->SetHeight(50);
    bottom->SetAlign(TAlign::alBottom);
    // The bottom panel spans 150..200. The splitter first gets a 3-pixel height while unaligned,
    // then sits at 150 - 3 = 147 once aligned to the bottom.
    TSplitter* hsplit = Make<TSplitter>(root);
    hsplit->SetAlign(TAlign::alNone);
    hsplit->SetBounds(0, 140, 10, 3);
    hsplit->SetAlign(TAlign::alBottom);
    EXPECT_EQ(hsplit->Cursor(), -15);  // crVSplit
    // Property text gives the cursor's name rather than its number.
    EXPECT_EQ(GetPropText(hsplit, "Cursor"), "crVSplit");
    ASSERT_EQ(hsplit->Top(), 147);
    // Moving up to 127 puts the panel's top at 127 + 3 = 130 and its height at 200 - 130 = 70.
    hsplit->MoveTo(127);
    EXPECT_EQ(bottom->Height(), 70);
    EXPECT_EQ(bottom->Top(), 130);
}

// An unaligned splitter has no neighbour to resize, so MoveTo returns false and leaves Left at 50.
TEST_F(Splitters, WithoutANeighbourNothingMoves) {
    TSplitter* split = Make<TSplitter>(root);
    split->SetAlign(TAlign::alNone);
    split->SetLeft(50);
    EXPECT_FALSE(split->MoveTo(80));
    EXPECT_EQ(split->Left(), 50);
}

// Control 100 x 100, picture 40 x 20. Centre offsets are (100-40)/2 = 30 and (100-20)/2 = 40.
// Proportional stretch scales by 100/40 = 2.5 to 100 x 50, and centring that adds (100-50)/2 = 25
// vertically. Proportional alone never enlarges a smaller picture.
TEST(Images, DestRectFollowsStretchCenterAndProportional) {
    TImage* image = new TImage(nullptr);
    image->SetBounds(0, 0, 100, 100);
    image->Picture()->SetSize(40, 20);
    struct Case {
        bool stretch, center, proportional;
        TRect dest;
    } cases[] = {
        {false, false, false, {0, 0, 40, 20}},  {false, true, false, {30, 40, 70, 60}},
        {true, false, false, {0, 0, 100, 100}}, {true, false, true, {0, 0, 100, 50}},
        {true, true, true, {0, 25, 100, 75}},   {false, false, true, {0, 0, 40, 20}},
    };
    for (const Case& c : cases) {
        image->SetStretch(c.stretch);
        image->SetCenter(c.center);
        image->SetProportional(c.proportional);
        // The streamed flags identify which case failed.
        EXPECT_EQ(image->DestRect(), c.dest) << c.stretch << c.center << c.proportional;
    }
    // A picture larger than the control shrinks with Proportional alone.
    image->SetStretch(false);
    image->SetCenter(false);
    // Scale is 100/200 = 0.5, so 50 x 200 becomes 25 x 100.
    image->Picture()->SetSize(50, 200);
    EXPECT_EQ(image->DestRect(), (TRect{0, 0, 25, 100}));
    image->Free();
}

TEST(Images, AutoSizeAndTransparencyFollowThePicture) {
    TImage* image = new TImage(nullptr);
    // Before AutoSize the control has its default width of 105.
    EXPECT_EQ(image->Width(), 105);
    image->SetAutoSize(true);
    image->Picture()->SetSize(40, 20);
    // With AutoSize on, resizing the picture resizes the control to match.
    EXPECT_EQ(image->Width(), 40);
    EXPECT_EQ(image->Height(), 20);
    TBitmap bigger(64, 32);
    image->SetPicture(&bigger);
    EXPECT_EQ(image->Width(), 64);
    EXPECT_FALSE(image->Picture()->Transparent());
    // Transparency set on the image is passed on to its current picture.
    image->SetTransparent(true);
    EXPECT_TRUE(image->Picture()->Transparent());
    image->SetPicture(&bigger);  // a new picture takes the image's transparency
    EXPECT_TRUE(image->Picture()->Transparent());
    // The image's canvas draws into the picture's pixels.
    image->Canvas()->Brush()->SetColor(clRed);
    image->Canvas()->FillRect(0, 0, 1, 1);
    EXPECT_EQ(image->Picture()->Pixels(0, 0), clRed);
    image->Free();
}
