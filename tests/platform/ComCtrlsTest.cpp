// Page controls, list views, tool bars and status bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "tests/support/OwnedControls.h"

using namespace rtl;
using namespace ui;

namespace {

using Owned = kpatest::OwnedControls;

using PageControls = Owned;
using ListViews = Owned;
using ToolBars = Owned;

// Turns the change kind into the word the list view tests log; a value outside the three cases
// falls out of the switch to "?".
const char* ChangeName(TItemChange c) {
    switch (c) {
        case TItemChange::ctText: return "text";
        case TItemChange::ctImage: return "image";
        case TItemChange::ctState: return "state";
    }
    return "?";
}

}  // namespace

// ---- Page controls -----------------------------------------------------------------------------

TEST_F(PageControls, SheetsFillTheDisplayRectangle) {
    TPageControl* pc = Make<TPageControl>(root);
    pc->SetBounds(0, 0, 300, 200);
    pc->Font()->SetHeight(-13);  // tab rows of 13 + 5
    TTabSheet* ts1 = Make<TTabSheet>(nullptr, "ts1");
    ts1->SetPageControl(pc);
    ts1->SetCaption("基本选项");
    TTabSheet* ts2 = Make<TTabSheet>(pc, "ts2");  // parenting makes it a page too
    ts2->SetCaption("系统选项");
    TPanel* inner = Make<TPanel>(ts1);
    inner->SetAlign(TAlign::alClient);
    inner->SetBevelOuter(TBevelCut::bvNone);

    // ts1, joined through SetPageControl, and ts2, joined by parenting, both count. Neither is
    // active yet, and both stay hidden until a page is chosen.
    EXPECT_EQ(pc->PageCount(), 2);
    EXPECT_EQ(ts2->PageControl(), pc);
    EXPECT_EQ(pc->ActivePage(), nullptr);
    EXPECT_EQ(pc->ActivePageIndex(), -1);
    EXPECT_FALSE(ts1->Visible());
    // Activating by index shows that page only and gives it tab index 0.
    pc->SetActivePageIndex(0);
    EXPECT_TRUE(ts1->Visible());
    EXPECT_FALSE(ts2->Visible());
    EXPECT_EQ(pc->TabIndex(), 0);
    // The tab row is 18 pixels tall from y 2, so the page starts at 2 + 18 + 4 = 24 and keeps 4
    // pixels on the other sides. That leaves 292 by 172, which the client-aligned panel fills.
    EXPECT_EQ(ts1->BoundsRect(), (TRect{4, 24, 296, 196}));
    EXPECT_EQ(inner->BoundsRect(), (TRect{0, 0, 292, 172}));
    EXPECT_EQ(pc->TabRect(0), (TRect{2, 2, 66, 20}));  // four wide characters + 12
    // The second tab starts where the first one ends.
    EXPECT_EQ(pc->TabRect(1), (TRect{66, 2, 130, 20}));

    struct Case {
        const char* name;
        TTabPosition position;
        TTabStyle style;
        bool multiLine;
        int width;
        TRect page;
    } cases[] = {
        {"tabs below", TTabPosition::tpBottom, TTabStyle::tsTabs, false, 300, {4, 4, 296, 176}},
        {"tabs left", TTabPosition::tpLeft, TTabStyle::tsTabs, false, 300, {24, 4, 296, 196}},
        {"buttons", TTabPosition::tpTop, TTabStyle::tsButtons, false, 300, {0, 21, 300, 200}},
        {"two rows", TTabPosition::tpTop, TTabStyle::tsTabs, true, 100, {4, 42, 96, 196}},
        {"one row when not multi-line", TTabPosition::tpTop, TTabStyle::tsTabs, false, 100, {4, 24, 96, 196}},
    };
    // Settings carry over from case to case. Bottom tabs move the 24-pixel margin to the bottom
    // (200 - 24 = 176), and left tabs move it to the left. Buttons drop the 4-pixel frame. At
    // width 100 the two 64-pixel tabs no longer fit one row, so multi-line stacks them and the
    // page starts at 2 + 2 * 18 + 4 = 42; single-line keeps one row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc->SetTabPosition(c.position);
        pc->SetStyle(c.style);
        pc->SetMultiLine(c.multiLine);
        pc->SetWidth(c.width);
        EXPECT_EQ(ts1->BoundsRect(), c.page);
    }
    // The loop ended at width 100 with one row; turning multi-line on again wraps the second tab
    // onto the second row, from y 20.
    pc->SetMultiLine(true);
    EXPECT_EQ(pc->RowCount(), 2);
    EXPECT_EQ(pc->TabRect(1), (TRect{2, 20, 66, 38}));
    // A fixed tab height replaces the 18-pixel rows with two rows of 30.
    pc->SetTabHeight(30);
    EXPECT_EQ(ts1->Top(), 4 + 2 * 30 + 2);
}

TEST_F(PageControls, TheUsersChoiceAsksAndTells) {
    TPageControl* pc = Make<TPageControl>(root);
    TTabSheet* pages[3];
    const char* names[] = {"ts1", "ts2", "ts3"};
    for (int i = 0; i < 3; ++i) {
        pages[i] = Make<TTabSheet>(pc, names[i]);
        TTabSheet* p = pages[i];
        p->OnShow = TNotifyEvent::Lambda([this, p](TObject*) { log.push_back("show " + p->Name()); });
        p->OnHide = TNotifyEvent::Lambda([this, p](TObject*) { log.push_back("hide " + p->Name()); });
    }
    bool allow = true;
    pc->OnChanging = TTabChangingEvent::Lambda([&](TObject*, bool& ok) {
        log.push_back("changing");
        ok = allow;
    });
    pc->OnChange = TNotifyEvent::Lambda([&](TObject*) { log.push_back("change"); });
    // Setting the page in code only shows it: neither OnChanging nor OnChange is raised.
    pc->SetActivePage(pages[0]);
    EXPECT_EQ(log, std::vector<std::string>{"show ts1"});  // in code: no asking

    log.clear();
    EXPECT_TRUE(pc->SelectPage(pages[1]));
    // The new page is shown before the old one is hidden, and OnChange comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"changing", "show ts2", "hide ts1", "change"}));
    EXPECT_EQ(GetPropText(pc, "ActivePage"), "ts2");

    log.clear();
    allow = false;
    // A refusal in OnChanging leaves the page as it was and logs nothing further, and
    // SelectNextPage is refused in the same way.
    EXPECT_FALSE(pc->SelectPage(pages[0]));
    EXPECT_EQ(log, std::vector<std::string>{"changing"});
    EXPECT_EQ(pc->ActivePage(), pages[1]);
    pc->SelectNextPage(true);
    EXPECT_EQ(pc->ActivePage(), pages[1]);
    allow = true;

    log.clear();
    // Selecting the active page, or a page whose tab is hidden, returns false before asking, so
    // the log stays empty.
    EXPECT_FALSE(pc->SelectPage(pages[1]));  // already active
    pages[2]->SetTabVisible(false);
    EXPECT_FALSE(pc->SelectPage(pages[2]));  // no tab to click
    EXPECT_TRUE(log.empty());
    pc->SelectNextPage(true);  // past the hidden tab, round to the first
    EXPECT_EQ(pc->ActivePage(), pages[0]);
    pc->SelectNextPage(false);
    EXPECT_EQ(pc->ActivePage(), pages[1]);
    // With the second argument false, pages with hidden tabs are stepped onto as well, so ts3 is
    // reached. Its TabIndex is -1 because its tab is hidden.
    pc->SelectNextPage(true, false);
    EXPECT_EQ(pc->ActivePage(), pages[2]);
    EXPECT_EQ(pc->TabIndex(), -1);
    // SelectTab counts visible tabs only, so tab 0 is ts1.
    EXPECT_TRUE(pc->SelectTab(0));
    EXPECT_EQ(pc->ActivePage(), pages[0]);
    // A disabled page control refuses the user's choice.
    pc->SetEnabled(false);
    EXPECT_FALSE(pc->SelectPage(pages[1]));

    log.clear();
    pc->Free();  // the pages go with it, without events
    EXPECT_TRUE(log.empty());
}

TEST_F(PageControls, PageOrderAndTabVisibility) {
    TPageControl* pc = Make<TPageControl>(root);
    TTabSheet* a = Make<TTabSheet>(pc, "a");
    TTabSheet* b = Make<TTabSheet>(pc, "b");
    TTabSheet* c = Make<TTabSheet>(pc, "c");
    // Moving c to the front gives the order c, a, b.
    c->SetPageIndex(0);
    EXPECT_EQ(pc->Pages(0), c);
    EXPECT_EQ(a->PageIndex(), 1);
    EXPECT_EQ(GetPropText(b, "PageIndex"), "2");
    // The message names the bad value and the valid range, 0 to PageCount - 1.
    try {
        a->SetPageIndex(5);
        FAIL() << "no error";
    } catch (const rtl::EListError& e) {
        EXPECT_STREQ(e.what(), "5 is an invalid PageIndex value.  PageIndex must be between 0 and 2");
    }
    // Index 3 lies past the last index, 2, and raises.
    EXPECT_THROW(pc->Pages(3), rtl::EListError);

    // Pages c, a, b. Hiding the active page's tab moves to the tab in its place.
    pc->SetActivePage(a);
    a->SetTabVisible(false);
    // A page whose tab is hidden has tab index -1, and the tabs after it close up, so b's tab
    // index moves from 2 to 1.
    EXPECT_EQ(a->TabIndex(), -1);
    EXPECT_EQ(b->TabIndex(), 1);
    EXPECT_EQ(pc->ActivePage(), b);
    b->SetTabVisible(false);  // the last tab: the one before takes over
    EXPECT_EQ(pc->ActivePage(), c);
    c->SetTabVisible(false);  // no tab left: the page stays
    EXPECT_EQ(pc->ActivePage(), c);
    EXPECT_EQ(pc->TabCount(), 0);
    for (TTabSheet* p : {a, b, c}) p->SetTabVisible(true);

    // Losing the active page selects the next one; losing another page keeps the selection.
    pc->SetActivePage(a);
    a->Free();
    EXPECT_EQ(pc->ActivePage(), b);
    EXPECT_TRUE(b->Visible());
    // Freeing a page that is not active keeps the selection.
    c->Free();
    EXPECT_EQ(pc->ActivePage(), b);
    EXPECT_EQ(pc->PageCount(), 1);
    b->SetParent(root);  // moved off the page control
    EXPECT_EQ(pc->PageCount(), 0);
    EXPECT_EQ(pc->ActivePage(), nullptr);
    EXPECT_EQ(b->PageControl(), nullptr);
}

TEST(PageControlFocus, TheFocusMovesToTheNewPageUnlessAnExitKeepsIt) {
    TForm* form = CreateForm<TForm>(nullptr);
    auto* pc = new TPageControl(form);
    pc->SetParent(form);
    pc->SetAlign(TAlign::alClient);
    auto* ts1 = new TTabSheet(form);
    ts1->SetPageControl(pc);
    auto* ts2 = new TTabSheet(form);
    ts2->SetPageControl(pc);
    auto* e1 = new TEdit(form);
    e1->SetParent(ts1);
    auto* e2 = new TEdit(form);
    e2->SetParent(ts2);
    pc->SetActivePage(ts1);
    form->Show();
    // Showing the form focuses the first control in tab order, which is the page control itself.
    EXPECT_EQ(form->ActiveControl(), pc);  // first in tab order
    e1->SetFocus();

    int changes = 0;
    pc->OnChange = TNotifyEvent::Lambda([&](TObject*) { ++changes; });
    // Selecting ts2 moves the focus from e1 to e2, the edit on the new page.
    pc->SelectPage(ts2);
    EXPECT_EQ(pc->ActivePage(), ts2);
    EXPECT_EQ(form->ActiveControl(), e2);

    // An exit handler that keeps the focus keeps the page; OnChange is told all the same.
    e2->OnExit = TNotifyEvent::Lambda([&](TObject*) { e2->SetFocus(); });
    // e2's exit handler takes the focus back, so the page stays ts2. OnChange still counts the
    // attempt, once per SelectPage.
    pc->SelectPage(ts1);
    EXPECT_EQ(pc->ActivePage(), ts2);
    EXPECT_EQ(form->ActiveControl(), e2);
    EXPECT_EQ(changes, 2);
    e2->OnExit.Clear();
    form->Free();
}

// ---- List views --------------------------------------------------------------------------------

TEST_F(ListViews, SelectionEventsComeInTheWindowSystemsOrder) {
    TListView* lv = Make<TListView>(root);
    for (const char* c : {"a", "b", "c"}) lv->Items()->Add()->SetCaption(c);
    lv->OnChange = TLVChangeEvent::Lambda(
        [this](TObject*, TListItem* i, TItemChange c) { log.push_back("change " + i->Caption() + " " + ChangeName(c)); });
    lv->OnSelectItem = TLVSelectItemEvent::Lambda(
        [this](TObject*, TListItem* i, bool on) { log.push_back((on ? "select " : "deselect ") + i->Caption()); });
    lv->OnClick = TNotifyEvent::Lambda([this](TObject*) { log.push_back("click"); });
    TListItem* a = lv->Items()->Item(0);
    TListItem* b = lv->Items()->Item(1);
    TListItem* c = lv->Items()->Item(2);

    // A first selection logs one state change for a, its select event, and then the click.
    lv->SelectItem(0);
    EXPECT_EQ(log, (std::vector<std::string>{"change a state", "select a", "click"}));
    log.clear();
    // Moving to c, a changes state twice before its deselect event; c then changes and is
    // selected, and the click comes last.
    lv->SelectItem(2);
    EXPECT_EQ(log, (std::vector<std::string>{"change a state", "change a state", "deselect a", "change c state", "select c",
                                             "click"}));
    EXPECT_EQ(lv->ItemFocused(), c);
    log.clear();
    lv->SelectItem(2);  // nothing changes: only the click
    EXPECT_EQ(log, std::vector<std::string>{"click"});

    log.clear();
    b->SetSelected(true);  // in code: the other goes first, the focus stays
    EXPECT_EQ(log, (std::vector<std::string>{"change c state", "deselect c", "change b state", "select b"}));
    // Selecting in code leaves the focus on c while b becomes the selected item, at index 1.
    EXPECT_EQ(lv->ItemFocused(), c);
    EXPECT_EQ(lv->Selected(), b);
    EXPECT_EQ(lv->ItemIndex(), 1);

    log.clear();
    // The veto blocks only changes to a. b is still deselected, but a never becomes selected, so
    // nothing at all is selected.
    lv->OnChanging = TLVChangingEvent::Lambda([&](TObject*, TListItem* i, TItemChange, bool& allow) { allow = i != a; });
    a->SetSelected(true);
    EXPECT_EQ(log, (std::vector<std::string>{"change b state", "deselect b"}));
    EXPECT_FALSE(a->Selected());
    EXPECT_EQ(lv->Selected(), nullptr);
    lv->OnChanging.Clear();

    log.clear();
    lv->SelectItem(-1);  // beside the items
    EXPECT_EQ(log, std::vector<std::string>{"click"});
    // The change event already reports the new caption.
    a->SetCaption("A");
    EXPECT_EQ(log.back(), "change A text");
    a->SetImageIndex(3);
    EXPECT_EQ(log.back(), "change A image");
}

TEST_F(ListViews, MultiSelectionWithCtrlAndShift) {
    TListView* lv = Make<TListView>(root);
    lv->SetMultiSelect(true);
    for (const char* c : {"a", "b", "c", "d"}) lv->Items()->Add()->SetCaption(c);
    auto selected = [&] {
        std::string s;
        for (int i = 0; i < lv->Items()->Count(); ++i) s += lv->Items()->Item(i)->Selected() ? '1' : '0';
        return s;
    };
    lv->SelectItem(0);
    // Ctrl adds item 2 and keeps item 0, and Selected() gives the first selected item, item 0.
    lv->SelectItem(2, ssCtrl);
    EXPECT_EQ(selected(), "1010");
    EXPECT_EQ(lv->SelCount(), 2);
    EXPECT_EQ(lv->Selected(), lv->Items()->Item(0));
    lv->SelectItem(3, ssShift);  // from the last Ctrl-clicked item
    // Shift selects from the anchor, item 2, through item 3 and drops item 0; the focus goes to
    // the clicked item.
    EXPECT_EQ(selected(), "0011");
    EXPECT_EQ(lv->ItemFocused(), lv->Items()->Item(3));
    // Ctrl on a selected item takes it out of the selection.
    lv->SelectItem(2, ssCtrl);
    EXPECT_EQ(selected(), "0001");
    // A plain click selects that item alone.
    lv->SelectItem(1);
    EXPECT_EQ(selected(), "0100");
    lv->SelectAll();
    EXPECT_EQ(lv->SelCount(), 4);
    // -1 clears every selection, and a valid index selects only that item.
    lv->SetItemIndex(-1);
    EXPECT_EQ(lv->SelCount(), 0);
    lv->SetItemIndex(2);
    EXPECT_EQ(selected(), "0010");
    // 4 is one past the last of the four items.
    EXPECT_THROW(lv->SetItemIndex(4), rtl::EListError);
}

TEST_F(ListViews, ReportColumnsShareTheClientWidth) {
    TListView* lv = Make<TListView>(root);
    lv->SetBounds(0, 0, 300, 100);  // client 296 inside the border
    lv->SetViewStyle(TViewStyle::vsReport);
    TListColumn* c0 = lv->Columns()->Add();
    c0->SetWidth(100);
    TListColumn* c1 = lv->Columns()->Add();
    c1->SetAutoSize(true);
    TListColumn* c2 = lv->Columns()->Add();
    c2->SetAutoSize(true);
    auto widths = [&] { return std::vector<int>{c0->Width(), c1->Width(), c2->Width()}; };
    // The client is 296 wide; the fixed column takes 100, and the two auto-sized columns split the
    // remaining 196 evenly.
    EXPECT_EQ(widths(), (std::vector<int>{100, 98, 98}));
    c1->SetMinWidth(120);
    // A minimum of 120 for c1 leaves c2 the rest, 196 - 120 = 76.
    EXPECT_EQ(widths(), (std::vector<int>{100, 120, 76}));
    lv->SetWidth(401);
    // A client of 397 leaves 297 to share: 148 and 149, with the odd pixel going to the last
    // column.
    EXPECT_EQ(widths(), (std::vector<int>{100, 148, 149}));
    c2->SetMaxWidth(100);
    // Capping c2 at 100 gives c1 the remaining 297 - 100 = 197.
    EXPECT_EQ(widths(), (std::vector<int>{100, 197, 100}));
    lv->SetViewStyle(TViewStyle::vsList);
    lv->SetWidth(600);
    EXPECT_EQ(widths(), (std::vector<int>{100, 197, 100}));  // only a report sizes its columns
    lv->SetViewStyle(TViewStyle::vsReport);
    // Back in report style the widths follow the new client of 596: 596 - 100 - 100 = 396.
    EXPECT_EQ(widths(), (std::vector<int>{100, 396, 100}));

    lv->Items()->Add()->SetCaption("a");
    lv->Items()->Add()->SetCaption("bbbb");
    c0->SetCaption("标题名称");
    c0->SetWidth(ColumnTextWidth);  // the widest text + 12
    // The widest caption, "bbbb", is 4 * 6 = 24 pixels, plus the 12.
    EXPECT_EQ(c0->Width(), 24 + 12);
    c0->SetWidth(ColumnHeaderWidth);  // or the header's
    // Four wide characters of 12 pixels each make 48.
    EXPECT_EQ(c0->Width(), 48 + 12);
    // The column keeps the header-width setting as its width type.
    EXPECT_EQ(c0->WidthType(), ColumnHeaderWidth);

    std::vector<int> clicked;
    lv->OnColumnClick = TLVColumnClickEvent::Lambda([&](TObject*, TListColumn* col) { clicked.push_back(col->Index()); });
    lv->ClickColumn(1);
    lv->SetColumnClick(false);
    lv->ClickColumn(2);
    // After SetColumnClick(false) a click raises no event, so only column 1 was recorded.
    EXPECT_EQ(clicked, std::vector<int>{1});
    // Columns is an object property that returns the same collection, and Alignment can be set by
    // its enum name.
    EXPECT_EQ(GetObjectProp(lv, "Columns"), lv->Columns());
    EXPECT_EQ(GetPropText(c1, "AutoSize"), "True");
    SetPropText(c1, "Alignment", "taRightJustify");
    EXPECT_EQ(c1->Alignment(), TAlignment::taRightJustify);
}

TEST_F(ListViews, ItemsSortFindEditAndGo) {
    TListView* lv = Make<TListView>(root);
    lv->SetSortType(TSortType::stText);
    int inserted = 0;
    std::vector<std::string> deleted;
    lv->OnInsert = TLVDeletedEvent::Lambda([&](TObject*, TListItem*) { ++inserted; });
    lv->OnDeletion = TLVDeletedEvent::Lambda([&](TObject*, TListItem* i) { deleted.push_back(i->Caption()); });
    int data = 7;
    for (const char* c : {"b", "c", "a"}) {
        TListItem* item = lv->Items()->Add();
        item->SetCaption(c);
        item->SetData(&data);
        item->SubItems()->Add(std::string(c) + "1");
    }
    auto captions = [&] {
        std::string s;
        for (int i = 0; i < lv->Items()->Count(); ++i) s += lv->Items()->Item(i)->Caption() + ",";
        return s;
    };
    // The text sort type sorts on every add, so b, c, a come out as a, b, c; three insert events
    // fired.
    EXPECT_EQ(captions(), "a,b,c,");
    EXPECT_EQ(inserted, 3);
    EXPECT_EQ(lv->Items()->Item(0)->ImageIndex(), 0);
    // Each item's sub-items travel with it through the sort, so the last item is c with "c1".
    EXPECT_EQ((*lv->Items()->Item(2)->SubItems())[0], "c1");

    struct Find {
        int start;
        const char* value;
        bool partial, inclusive, wrap;
        const char* found;
    } finds[] = {
        {0, "A", false, true, false, "a"},  {0, "a", false, false, false, nullptr}, {0, "a", false, false, true, "a"},
        {-1, "", true, false, false, "a"}, {1, "C", true, false, false, "c"},       {2, "x", true, true, true, nullptr},
    };
    // An exact match ignores case and counts the start item when inclusive. Without inclusive or
    // wrap, nothing after item 0 matches "a", and wrapping comes back round to it. An empty
    // partial text from -1 matches the first item. Partial "C" after item 1 finds c, and nothing
    // starts with "x".
    for (const Find& f : finds) {
        const TListItem* item = lv->FindCaption(f.start, f.value, f.partial, f.inclusive, f.wrap);
        if (f.found) {
            ASSERT_NE(item, nullptr) << f.value;
            EXPECT_EQ(item->Caption(), f.found);
        } else {
            EXPECT_EQ(item, nullptr) << f.value;
        }
    }

    TListItem* b = lv->Items()->Item(1);
    lv->OnEdited = TLVEditedEvent::Lambda([](TObject*, TListItem*, std::string& s) { s = "Z" + s; });
    // OnEdited may rewrite the new text, so "x" becomes "Zx", and the list sorts again.
    EXPECT_TRUE(lv->EditItemCaption(b, "x"));
    EXPECT_EQ(b->Caption(), "Zx");
    EXPECT_EQ(captions(), "a,c,Zx,");  // sorted again
    lv->OnEditing = TLVEditingEvent::Lambda([](TObject*, TListItem*, bool& allow) { allow = false; });
    // A veto in OnEditing and a read-only list both refuse the edit and keep the caption.
    EXPECT_FALSE(lv->EditItemCaption(b, "y"));
    lv->OnEditing.Clear();
    lv->SetReadOnly(true);
    EXPECT_FALSE(lv->EditItemCaption(b, "y"));
    EXPECT_EQ(b->Caption(), "Zx");

    lv->Items()->Item(0)->SetSelected(true);
    // Deleting the selected item leaves no selection.
    lv->Items()->Delete(0);
    EXPECT_EQ(lv->Selected(), nullptr);
    b->Delete();
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "Zx"}));
    lv->Items()->Add()->SetCaption("d");
    // Deleting through the collection, through the item's own Delete and through Clear all raise
    // OnDeletion. Clear raises it for each remaining item in list order.
    lv->Items()->Clear();
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "Zx", "c", "d"}));
    EXPECT_EQ(lv->Items()->Count(), 0);
}

TEST_F(ListViews, ImageListsAreForgottenWhenFreed) {
    TListView* lv = Make<TListView>(root);
    auto* small = new TImageList(root);
    small->SetName("ImageList1");
    lv->SetSmallImages(small);
    lv->SetLargeImages(small);
    EXPECT_EQ(GetPropText(lv, "SmallImages"), "ImageList1");
    // Freeing the image list clears both references to it.
    small->Free();
    EXPECT_EQ(lv->SmallImages(), nullptr);
    EXPECT_EQ(lv->LargeImages(), nullptr);
}

// ---- Tool bars ---------------------------------------------------------------------------------

TEST_F(ToolBars, ButtonsAreLaidOutLeftToRightAndWrap) {
    TToolBar* bar = Make<TToolBar>(root);
    bar->SetAlign(TAlign::alNone);
    bar->SetBounds(0, 0, 200, 29);
    EXPECT_EQ(bar->ClientHeight(), 27);  // the top edge takes two pixels
    TToolButton* b1 = Make<TToolButton>(bar, "b1");
    TToolButton* b2 = Make<TToolButton>(bar, "b2");  // at the left too: it goes first
    EXPECT_EQ(bar->Buttons(0), b2);
    EXPECT_EQ(b1->Index(), 1);
    auto last = [&](const char* name) {
        auto* b = new TToolButton(root);
        b->SetName(name);
        b->SetLeft(1000);  // right of the others: added at the end
        b->SetParent(bar);
        return b;
    };
    TToolButton* b3 = last("b3");
    TToolButton* sep = last("sep");
    sep->SetStyle(TToolButtonStyle::tbsSeparator);
    TToolButton* b5 = last("b5");
    auto bounds = [&] {
        std::vector<TRect> r;
        for (int i = 0; i < bar->ButtonCount(); ++i) r.push_back(bar->Buttons(i)->BoundsRect());
        return r;
    };
    // Buttons are 23 wide and 22 high from y 2, and the separator is 8 wide. So b2, b1, b3, sep
    // and b5 end at 23, 46, 69, 77 and 100.
    EXPECT_EQ(bounds(), (std::vector<TRect>{{0, 2, 23, 24}, {23, 2, 46, 24}, {46, 2, 69, 24}, {69, 2, 77, 24}, {77, 2, 100, 24}}));
    EXPECT_EQ(bar->RowCount(), 1);

    // At width 60, b3 would end at 69, so it starts row two at y 24, with the separator and b5
    // after it.
    bar->SetWidth(60);
    EXPECT_EQ(bounds(), (std::vector<TRect>{{0, 2, 23, 24}, {23, 2, 46, 24}, {0, 24, 23, 46}, {23, 24, 31, 46}, {31, 24, 54, 46}}));
    EXPECT_EQ(bar->RowCount(), 2);
    b1->Hide();  // takes no room
    // With b1 gone, b3 takes its place and the separator fits up to 54. b5 would end at 77, so it
    // wraps.
    EXPECT_EQ(b3->BoundsRect(), (TRect{23, 2, 46, 24}));
    EXPECT_EQ(b5->BoundsRect(), (TRect{0, 24, 23, 46}));
    b1->Show();
    // Without wrapping, every button stays on one row and runs past the 60 pixels.
    bar->SetWrapable(false);
    EXPECT_EQ(b5->BoundsRect(), (TRect{77, 2, 100, 24}));
    // Wrap on b2 breaks the row after it even though wrapping is off.
    b2->SetWrap(true);
    EXPECT_EQ(b1->BoundsRect(), (TRect{0, 24, 23, 46}));
    b2->SetWrap(false);

    // The indent of 5 plus b5's 30 puts b1, third in order, at 35..65.
    bar->SetButtonWidth(30);
    bar->SetIndent(5);
    EXPECT_EQ(b1->BoundsRect(), (TRect{35, 2, 65, 24}));
    b5->SetLeft(0);  // moved to the front
    EXPECT_EQ(bar->Buttons(0), b5);
    // AutoSize fits one row: the 2-pixel edge, 4 more, and a 22-pixel row, 28 in all.
    bar->SetAutoSize(true);
    EXPECT_EQ(bar->Height(), 2 + 4 + 22);
    bar->SetWrapable(true);  // one 30-pixel button a row in 60 pixels, the separator beside the last
    EXPECT_EQ(bar->RowCount(), 4);
    // Four rows give 2 + 4 + 4 * 22 = 94.
    EXPECT_EQ(bar->Height(), 2 + 4 + 4 * 22);
    // Dropping the top edge and adding a left one takes 2 pixels of width, so the client is 60 - 2
    // = 58.
    SetPropText(bar, "EdgeBorders", "[ebLeft,ebBottom]");
    EXPECT_EQ(bar->ClientWidth(), 58);
    EXPECT_EQ(GetPropText(bar, "EdgeBorders"), "[ebLeft,ebBottom]");

    // Freeing a button, or moving it to another parent, takes it out of Buttons, and a moved
    // button no longer names the bar.
    b3->Free();
    EXPECT_EQ(bar->ButtonCount(), 4);
    b2->SetParent(root);
    EXPECT_EQ(bar->ButtonCount(), 3);
    EXPECT_EQ(b2->ToolBar(), nullptr);
}

namespace {
// A form built the way a stored one is loaded: buttons keep the order they were made in.
class TBarForm : public TForm {
public:
    // Every control is created with the form as owner, so freeing the form frees them all.
    explicit TBarForm(TComponent* owner) : TForm(owner) {
        bar = new TToolBar(this);
        bar->SetParent(this);
        for (int i = 0; i < 3; ++i) {
            buttons[i] = new TToolButton(this);
            buttons[i]->SetParent(bar);
        }
    }
    // Kept so the test can compare the bar's order with the order of creation.
    TToolBar* bar;
    TToolButton* buttons[3];
};
}  // namespace

TEST(ToolBarLoading, ButtonsOfAStoredFormKeepTheirOrder) {
    auto* form = CreateForm<TBarForm>(nullptr);
    // A tool bar aligns to the top by default and spans the form's client width.
    EXPECT_EQ(form->bar->Align(), TAlign::alTop);
    EXPECT_EQ(form->bar->Width(), form->ClientWidth());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(form->bar->Buttons(i), form->buttons[i]);
        // Here the buttons keep their creation order, 23 pixels apart, unlike b2 in the earlier
        // test, which went in front of b1.
        EXPECT_EQ(form->buttons[i]->Left(), 23 * i);
    }
    form->Free();
}

TEST_F(ToolBars, CheckButtonsAndGroups) {
    TToolBar* bar = Make<TToolBar>(root);
    bar->SetWidth(400);
    std::vector<TToolButton*> b;
    int clicks = 0;
    auto add = [&](TToolButtonStyle style, bool grouped) {
        auto* t = new TToolButton(root);
        t->SetLeft(1000);
        t->SetParent(bar);
        t->SetStyle(style);
        t->SetGrouped(grouped);
        // Every button adds to the one shared counter, so the total below counts the clicks of all
        // buttons.
        t->OnClick = TNotifyEvent::Lambda([&](TObject*) { ++clicks; });
        b.push_back(t);
    };
    add(TToolButtonStyle::tbsCheck, true);
    add(TToolButtonStyle::tbsCheck, true);
    add(TToolButtonStyle::tbsCheck, true);
    add(TToolButtonStyle::tbsSeparator, false);
    add(TToolButtonStyle::tbsCheck, true);
    add(TToolButtonStyle::tbsCheck, false);
    add(TToolButtonStyle::tbsButton, false);
    auto downs = [&] {
        std::string s;
        for (const TToolButton* t : b) s += t->Down() ? '1' : '0';
        return s;
    };
    // Grouped check buttons act as a set: pressing b1 lets b0 up.
    b[0]->UserClick();
    b[1]->UserClick();
    EXPECT_EQ(downs(), "0100000");
    b[4]->UserClick();  // its own group behind the separator
    EXPECT_EQ(downs(), "0100100");
    b[1]->UserClick();  // stays down
    EXPECT_EQ(downs(), "0100100");
    // With AllowAllUp a grouped button can be clicked up, which leaves its group with none down.
    b[1]->SetAllowAllUp(true);
    b[1]->UserClick();
    EXPECT_EQ(downs(), "0000100");
    // An ungrouped check button toggles on each click, while a plain button does not stay down.
    b[5]->UserClick();
    b[6]->UserClick();
    EXPECT_EQ(downs(), "0000110");
    b[5]->UserClick();
    EXPECT_EQ(downs(), "0000100");
    b[3]->UserClick();  // a separator takes no click
    // SetDown in code still keeps one button down per group, so b0 going down lets b2 up. Neither
    // call raises OnClick.
    b[2]->SetDown(true);
    b[0]->SetDown(true);
    EXPECT_EQ(downs(), "1000100");
    // Nine UserClick calls, less the separator's, give 8.
    EXPECT_EQ(clicks, 8);
    EXPECT_EQ(GetPropText(b[3], "Style"), "tbsSeparator");
    // A separator is 8 pixels wide.
    EXPECT_EQ(b[3]->Width(), 8);

    auto* images = new TImageList(root);
    bar->SetImages(images);
    images->Free();
    EXPECT_EQ(bar->Images(), nullptr);
}

// ---- Status bars -------------------------------------------------------------------------------

TEST(StatusBars, PanelsStandSideBySide) {
    TStatusBar* sb = new TStatusBar(nullptr);
    sb->SetBounds(0, 0, 300, 19);
    for (int w : {50, 80, 50}) sb->Panels()->Add()->SetWidth(w);
    sb->Panels()->Items(1)->SetText("就绪");
    // Panels stand side by side from x 0 at their widths, 50 and then 80.
    EXPECT_EQ(sb->PanelRect(0), (TRect{0, 0, 50, 19}));
    EXPECT_EQ(sb->PanelRect(1), (TRect{50, 0, 130, 19}));
    EXPECT_EQ(sb->PanelRect(2), (TRect{130, 0, 300, 19}));  // the last reaches the edge
    // Only indices 0 to 2 exist.
    EXPECT_THROW(sb->PanelRect(3), rtl::EListError);
    EXPECT_EQ(sb->Panels()->Items(1)->Text(), "就绪");
    EXPECT_EQ(GetPropText(sb->Panels()->Items(0), "Bevel"), "pbLowered");
    // In simple mode one panel covers the whole bar.
    sb->SetSimplePanel(true);
    sb->SetSimpleText("x");
    EXPECT_EQ(sb->PanelRect(0), (TRect{0, 0, 300, 19}));
    // Deleting the first panel moves the others down one index, so the 80-pixel panel is now index
    // 0.
    sb->Panels()->Delete(0);
    EXPECT_EQ(sb->Panels()->Count(), 2);
    EXPECT_EQ(sb->Panels()->Items(0)->Width(), 80);
    // A status bar aligns to the bottom by default. This one was created with no owner, so the
    // test frees it itself.
    EXPECT_EQ(sb->Align(), TAlign::alBottom);
    sb->Free();
}
