/*
 * Implements common controls on the rtl class and component machinery: an owning item collection,
 * a tab control that computes tab geometry, a page control that keeps ordered tab sheets and one
 * active page, a toolbar that lays out buttons in rows, tool buttons with grouped check state, and
 * status panels. The collection, page control and toolbar each keep a vector of raw pointers to
 * their members, and each member keeps a back-pointer to its container. Members join and leave
 * through the container's insert and remove methods, and a container nulls the back-pointers
 * before its members go so they never call back into it. Most setters compare, store, then call
 * Realign or LayoutButtons. Image lists and menus are registered for free notification and dropped
 * in Notification.
 */
#include "platform/ui/ComCtrls.h"

#include <algorithm>

#include "platform/ui/Forms.h"

namespace ui {

// ---- Collections -------------------------------------------------------------------------------

const rtl::ClassInfo& TCollectionItem::StaticClassInfo() {
    // The function-local static builds the class record on the first call only; each later call
    // returns the same object.
    static const rtl::ClassInfo info = rtl::ClassBuilder<TCollectionItem>("TCollectionItem", &rtl::TObject::StaticClassInfo()).Build();
    return info;
}

// Leaving the collection here keeps items_ free of a dangling pointer. The collection's destructor
// and Clear null collection_ before deleting, so this path is skipped there.
TCollectionItem::~TCollectionItem() {
    if (collection_) collection_->RemoveItem(this);
}

// Linear search of the owner's vector. Returns -1 for a detached item.
int TCollectionItem::Index() const {
    if (!collection_) return -1;
    const auto& items = collection_->items_;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

// Moves the item inside the owner's vector and reports a change to the whole collection. Example:
// 3 items, item at 0, SetIndex(7) clamps to 2; after the erase 2 items remain, and the insert at
// position 2 puts the item last.
void TCollectionItem::SetIndex(int v) {
    const int cur = Index();
    if (cur < 0 || v == cur) return;
    auto& items = collection_->items_;
    v = std::clamp(v, 0, static_cast<int>(items.size()) - 1);
    items.erase(items.begin() + cur);
    items.insert(items.begin() + v, this);
    Changed(true);
}

// A null item passed to the collection stands for "all items changed". Setting allItems selects
// that null.
void TCollectionItem::Changed(bool allItems) {
    if (collection_) collection_->Changed(allItems ? nullptr : this);
}

const rtl::ClassInfo& TCollection::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TCollection>("TCollection", &rtl::TObject::StaticClassInfo()).Build();
    return info;
}

// collection_ is nulled before each delete so the item's destructor does not call RemoveItem,
// which would erase from items_ while this loop walks it.
TCollection::~TCollection() {
    for (TCollectionItem* item : items_) {
        item->collection_ = nullptr;
        delete item;
    }
}

// An out-of-range index goes to rtl::ListIndexError before the vector is read.
TCollectionItem* TCollection::Item(int i) const {
    if (i < 0 || i >= Count()) rtl::ListIndexError(i);
    return items_[static_cast<size_t>(i)];
}

// The collection takes ownership: it sets the back-pointer, stamps the id from nextId_ and bumps
// the counter, so ids of deleted items are not handed out again.
void TCollection::InsertItem(TCollectionItem* item) {
    item->collection_ = this;
    item->id_ = nextId_++;
    items_.push_back(item);
    Changed(nullptr);
}

// Only unlinks the item. It neither deletes it nor calls Changed, because the item's destructor
// uses it.
void TCollection::RemoveItem(TCollectionItem* item) {
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    item->collection_ = nullptr;
}

// Item checks the range. RemoveItem runs before delete, so the destructor finds collection_ null
// and does not remove a second time.
void TCollection::Delete(int i) {
    TCollectionItem* item = Item(i);
    RemoveItem(item);
    delete item;
    Changed(nullptr);
}

// Swapping first leaves items_ already empty while the items are deleted. An empty collection
// returns without a notification.
void TCollection::Clear() {
    if (items_.empty()) return;
    std::vector<TCollectionItem*> items;
    items.swap(items_);
    for (TCollectionItem* item : items) {
        item->collection_ = nullptr;
        delete item;
    }
    Changed(nullptr);
}

// Only the step from 1 to 0 notifies, and it reports the whole collection. A call made when the
// count is already 0 is ignored.
void TCollection::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) Changed(nullptr);
}

// While updates are pending, notifications are dropped. EndUpdate then sends one whole-collection
// change instead.
void TCollection::Changed(TCollectionItem* item) {
    if (updateCount_ == 0) Update(item);
}

// ---- TCustomTabControl -------------------------------------------------------------------------

const rtl::EnumInfo& TabPositionEnum() {
    static const rtl::EnumInfo info{"TTabPosition", {"tpTop", "tpBottom", "tpLeft", "tpRight"}};
    return info;
}

const rtl::EnumInfo& TabStyleEnum() {
    static const rtl::EnumInfo info{"TTabStyle", {"tsTabs", "tsButtons", "tsFlatButtons"}};
    return info;
}

const rtl::ClassInfo& TCustomTabControl::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TCustomTabControl>("TCustomTabControl", &TWinControl::StaticClassInfo())
            .Bool("HotTrack", &TCustomTabControl::HotTrack, &TCustomTabControl::SetHotTrack, false)
            .Object<TCustomImageList>("Images", &TCustomTabControl::Images, &TCustomTabControl::SetImages)
            .Bool("MultiLine", &TCustomTabControl::MultiLine, &TCustomTabControl::SetMultiLine, false)
            .Bool("OwnerDraw", &TCustomTabControl::OwnerDraw, &TCustomTabControl::SetOwnerDraw, false)
            .Bool("RaggedRight", &TCustomTabControl::RaggedRight, &TCustomTabControl::SetRaggedRight, false)
            .Bool("ScrollOpposite", &TCustomTabControl::ScrollOpposite, &TCustomTabControl::SetScrollOpposite, false)
            .Enum("Style", TabStyleEnum(), &TCustomTabControl::Style, &TCustomTabControl::SetStyle, 0)
            .Int("TabHeight", &TCustomTabControl::TabHeight, &TCustomTabControl::SetTabHeight, 0)
            .Enum("TabPosition", TabPositionEnum(), &TCustomTabControl::TabPosition, &TCustomTabControl::SetTabPosition, 0)
            .Int("TabWidth", &TCustomTabControl::TabWidth, &TCustomTabControl::SetTabWidth, 0)
            .Event("OnChange", &TCustomTabControl::OnChange)
            .Event("OnChanging", &TCustomTabControl::OnChanging)
            .Event("OnDrawTab", &TCustomTabControl::OnDrawTab)
            .Event("OnGetImageIndex", &TCustomTabControl::OnGetImageIndex)
            .Build();
    return info;
}

// New controls start at 289 by 193 and take part in tab order.
TCustomTabControl::TCustomTabControl(rtl::TComponent* owner) : TWinControl(owner) {
    SetBoundsDirect(0, 0, 289, 193);
    SetTabStop(true);
}

TCustomTabControl::~TCustomTabControl() = default;

// Unregistering stops the image list from notifying a control that is going away.
void TCustomTabControl::Destroy() {
    if (images_) images_->RemoveFreeNotification(this);
    images_ = nullptr;
    TWinControl::Destroy();
}

// Tab sizes depend on the image list (TabItemHeight, TabLength), so losing it triggers Realign.
void TCustomTabControl::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && component == images_) {
        images_ = nullptr;
        Realign();
    }
}

// Free notification moves from the old list to the new one, so Notification can clear images_ if
// the list is freed first.
void TCustomTabControl::SetImages(TCustomImageList* v) {
    if (v == images_) return;
    if (images_) images_->RemoveFreeNotification(this);
    images_ = v;
    if (v) v->FreeNotification(this);
    Realign();
}

void TCustomTabControl::SetMultiLine(bool v) {
    if (v == multiLine_) return;
    multiLine_ = v;
    Realign();
}

void TCustomTabControl::SetStyle(TTabStyle v) {
    if (v == style_) return;
    style_ = v;
    Realign();
}

// Negative heights clamp to 0, which TabItemHeight reads as "compute from font and images".
void TCustomTabControl::SetTabHeight(int v) {
    v = std::max(v, 0);
    if (v == tabHeight_) return;
    tabHeight_ = v;
    Realign();
}

// Negative widths clamp to 0, which TabLength reads as "compute from caption and image".
void TCustomTabControl::SetTabWidth(int v) {
    v = std::max(v, 0);
    if (v == tabWidth_) return;
    tabWidth_ = v;
    Realign();
}

void TCustomTabControl::SetTabPosition(TTabPosition v) {
    if (v == tabPosition_) return;
    tabPosition_ = v;
    Realign();
}

// The default image index is the tab index itself. The handler may overwrite result through the
// reference, and it receives a non-const sender, hence the const_cast.
int TCustomTabControl::TabImageIndex(int index) const {
    int result = index;
    OnGetImageIndex(const_cast<TCustomTabControl*>(this), index, result);
    return result;
}

// OnChanging may set allow to false to veto the switch. If it leaves allow alone, the answer is
// true.
bool TCustomTabControl::CanChange() {
    bool allow = true;
    OnChanging(this, allow);
    return allow;
}

// A positive TabHeight wins. Otherwise the height is text height + 5, raised to image height + 3.
// Example: text 13 gives 18; with 16-pixel images it becomes 19.
int TCustomTabControl::TabItemHeight() const {
    if (tabHeight_ > 0) return tabHeight_;
    int h = TextHeight(*Font()) + 5;
    if (images_) h = std::max(h, images_->Height() + 3);
    return h;
}

// A positive TabWidth wins. Otherwise it is the caption width without accelerator marks + 12, plus
// image width + 3 when the tab has an image index of 0 or more. Example: caption 40, images 16: 52
// + 19 = 71.
int TCustomTabControl::TabLength(int index) const {
    if (tabWidth_ > 0) return tabWidth_;
    int w = TextWidth(*Font(), StripAccelChars(TabCaption(index))) + 12;
    if (images_ && TabImageIndex(index) >= 0) w += images_->Width() + 3;
    return w;
}

// Places each tab as (row, offset) along the tab edge. Top and bottom tabs run across the width,
// left and right tabs down the height. The 4 removed from the room matches the 2-pixel margin
// TabRect adds at each end. rows is an out parameter and stays 1 when there are no tabs.
std::vector<std::pair<int, int>> TCustomTabControl::Arrange(int& rows) const {
    const bool across = tabPosition_ == TTabPosition::tpTop || tabPosition_ == TTabPosition::tpBottom;
    const int room = (across ? Width() : Height()) - 4;
    std::vector<std::pair<int, int>> places;
    rows = 1;
    int pos = 0;
    for (int i = 0; i < TabCount(); ++i) {
        const int len = TabLength(i);
        // A tab wraps only in multi-line mode and never when it is first in its row, so a tab
        // longer than the room gets a row of its own. Example: room 100, lengths 60, 50, 30 give
        // (0,0), (1,0), (1,50) and rows = 2.
        if (multiLine_ && pos > 0 && pos + len > room) {
            ++rows;
            pos = 0;
        }
        places.emplace_back(rows - 1, pos);
        pos += len;
    }
    return places;
}

// Runs the full arrangement only for its row count. The result is at least 1, even with no tabs.
int TCustomTabControl::RowCount() const {
    int rows = 1;
    Arrange(rows);
    return rows;
}

// Recomputes the whole arrangement on each call. An index outside the placed tabs yields an empty
// TRect.
TRect TCustomTabControl::TabRect(int index) const {
    int rows = 1;
    const auto places = Arrange(rows);
    if (index < 0 || index >= static_cast<int>(places.size())) return TRect{};
    const int h = TabItemHeight();
    // Tab-style rows touch each other; button styles leave 3 extra pixels between rows.
    const int step = style_ == TTabStyle::tsTabs ? h : h + 3;
    const int row = places[static_cast<size_t>(index)].first;
    const int from = 2 + places[static_cast<size_t>(index)].second;
    const int to = from + TabLength(index);
    switch (tabPosition_) {
        // Example: top tabs, h = 18, tsTabs, row 1 gives a top of 2 + 18 = 20 and a bottom of 38.
        // Bottom rows stack upward from the lower edge, and left or right tabs swap the axes so
        // from and to run vertically.
        case TTabPosition::tpTop: return TRect{from, 2 + row * step, to, 2 + row * step + h};
        case TTabPosition::tpBottom: return TRect{from, Height() - 2 - row * step - h, to, Height() - 2 - row * step};
        case TTabPosition::tpLeft: return TRect{2 + row * step, from, 2 + row * step + h, to};
        case TTabPosition::tpRight: return TRect{Width() - 2 - row * step - h, from, Width() - 2 - row * step, to};
    }
    return TRect{};
}

// Computes the area left for page content after the tab band on the side given by TabPosition is
// removed.
TRect TCustomTabControl::AdjustClientRect() const {
    const int rows = RowCount();
    const int h = TabItemHeight();
    const int w = ClientWidth(), ht = ClientHeight();
    TRect r;
    if (style_ == TTabStyle::tsTabs) {
        // Tab style keeps a 4-pixel frame on every side and removes rows * h + 2 on the tab side.
        // Example: top, 2 rows, h = 18, client 289 by 193 gives band 38 and {4, 42, 285, 189}.
        const int band = rows * h + 2;
        r = TRect{4, 4, w - 4, ht - 4};
        switch (tabPosition_) {
            case TTabPosition::tpTop: r.Top += band; break;
            case TTabPosition::tpBottom: r.Bottom -= band; break;
            case TTabPosition::tpLeft: r.Left += band; break;
            case TTabPosition::tpRight: r.Right -= band; break;
        }
    } else {
        // Button styles have no frame, and each row takes h + 3, matching the step used in
        // TabRect.
        const int band = rows * (h + 3);
        r = TRect{0, 0, w, ht};
        switch (tabPosition_) {
            case TTabPosition::tpTop: r.Top += band; break;
            case TTabPosition::tpBottom: r.Bottom -= band; break;
            case TTabPosition::tpLeft: r.Left += band; break;
            case TTabPosition::tpRight: r.Right -= band; break;
        }
    }
    // When the control is too small for its band, these two lines keep the rectangle at zero width
    // or height instead of letting it invert.
    r.Right = std::max(r.Right, r.Left);
    r.Bottom = std::max(r.Bottom, r.Top);
    return r;
}

// The off-screen bitmap is created on first use and resized to the control on every call, so
// callers always draw at the current size.
TCanvas* TCustomTabControl::Canvas() {
    if (!surface_) surface_ = std::make_unique<TBitmap>();
    surface_->SetSize(Width(), Height());
    return surface_->Canvas();
}

// Without an OnDrawTab handler, the tab's rectangle is only filled on the bitmap canvas.
void TCustomTabControl::DrawTab(int tabIndex, const TRect& rect, bool active) {
    if (OnDrawTab) {
        OnDrawTab(this, tabIndex, rect, active);
    } else {
        Canvas()->FillRect(rect);
    }
}

// Painting runs only in owner-draw mode. The first Canvas call sizes the surface before any
// handler draws, and the selected tab is the one TabIndex reports.
void TCustomTabControl::PaintTabs() {
    if (!ownerDraw_) return;
    Canvas();
    const int selected = TabIndex();
    for (int i = 0; i < TabCount(); ++i) DrawTab(i, TabRect(i), i == selected);
}

// ---- TTabSheet ---------------------------------------------------------------------------------

const rtl::ClassInfo& TTabSheet::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TTabSheet>("TTabSheet", &TWinControl::StaticClassInfo())
                                      .Str("Caption", &TTabSheet::Caption, &TTabSheet::SetCaption)
                                      .Bool("Highlighted", &TTabSheet::Highlighted, &TTabSheet::SetHighlighted, false)
                                      .Int("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex, 0)
                                      .Int("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex)
                                      .Bool("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible, true)
                                      .Event("OnHide", &TTabSheet::OnHide)
                                      .Event("OnShow", &TTabSheet::OnShow)
                                      .Build();
    return info;
}

// A sheet starts hidden and fills its parent's client area. ChangeActivePage is what shows it.
TTabSheet::TTabSheet(rtl::TComponent* owner) : TWinControl(owner) {
    InitVisible(false);
    TControl::SetAlign(TAlign::alClient);
}

// Leaving the page control first lets it drop the pointer and move the selection if this was the
// active page.
void TTabSheet::Destroy() {
    if (pageControl_) pageControl_->RemovePage(this);
    TWinControl::Destroy();
}

// With the same control, only a mismatched parent is repaired. Otherwise the sheet leaves the old
// control (which may move its selection), is reparented, and then appended to the new control's
// pages. The base SetParent is named explicitly because an unqualified call would come back into
// TTabSheet::SetParent.
void TTabSheet::SetPageControl(TPageControl* v) {
    if (v == pageControl_) {
        if (v && Parent() != v) TWinControl::SetParent(v);
        return;
    }
    if (pageControl_) pageControl_->RemovePage(this);
    TWinControl::SetParent(v);
    if (v) v->InsertPage(this);
}

// A page control as parent goes through SetPageControl so the sheet also joins the pages list. Any
// other parent first takes the sheet out of its page control.
void TTabSheet::SetParent(TWinControl* parent) {
    if (auto* pc = dynamic_cast<TPageControl*>(parent)) {
        SetPageControl(pc);
        return;
    }
    if (pageControl_) pageControl_->RemovePage(this);
    TWinControl::SetParent(parent);
}

// Position in the owner's pages_, counting sheets with hidden tabs too. Returns -1 when detached.
int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    const auto& pages = pageControl_->pages_;
    return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// A value above the last index throws EListError whose message names both v and the upper bound.
// Example: 3 pages, SetPageIndex(5) reports 5 and 2. A negative value goes to rtl::ListIndexError.
void TTabSheet::SetPageIndex(int v) {
    if (!pageControl_) return;
    auto& pages = pageControl_->pages_;
    const int max = static_cast<int>(pages.size()) - 1;
    if (v > max) {
        throw rtl::EListError(
            rtl::Format("%d is an invalid PageIndex value.  PageIndex must be between 0 and %d", {v, max}));
    }
    if (v < 0) rtl::ListIndexError(v);
    const int cur = PageIndex();
    if (cur == v) return;
    pages.erase(pages.begin() + cur);
    pages.insert(pages.begin() + v, this);
    pageControl_->Realign();
}

// Counts only sheets with visible tabs that come before this one. Example: A visible, B hidden, C
// visible gives C the tab index 1, and B gets -1.
int TTabSheet::TabIndex() const {
    if (!pageControl_ || !tabVisible_) return -1;
    int n = 0;
    for (TTabSheet* p : pageControl_->pages_) {
        if (p == this) return n;
        if (p->tabVisible_) ++n;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool v) {
    if (v == tabVisible_) return;
    // The old tab index must be read before the flag changes, because TabIndex returns -1 for a
    // hidden tab. Example: tabs A, B, C with B active; hiding B gives oldTab 1 and count 2, so C
    // is selected. Hiding an active C picks min(2, 1), which is B.
    const int oldTab = TabIndex();
    tabVisible_ = v;
    if (!pageControl_) return;
    // Hiding the active page's tab selects the tab that takes its place (or the last one); with
    // no tab left the page stays.
    if (!v && pageControl_->activePage_ == this) {
        const int count = pageControl_->TabCount();
        if (count > 0) pageControl_->SetActivePage(pageControl_->TabPage(std::min(oldTab, count - 1)));
    }
    pageControl_->Realign();
}

// OnShow or OnHide fires after the base class has handled the visibility change.
void TTabSheet::VisibleChanged() {
    TWinControl::VisibleChanged();
    if (Visible()) {
        OnShow(this);
    } else {
        OnHide(this);
    }
}

// ---- TPageControl ------------------------------------------------------------------------------

const rtl::ClassInfo& TPageControl::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TPageControl>("TPageControl", &TCustomTabControl::StaticClassInfo())
                                      .Object<TTabSheet>("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage)
                                      .Build();
    return info;
}

TPageControl::TPageControl(rtl::TComponent* owner) : TCustomTabControl(owner) {}

// Nulling the back-pointers keeps each sheet's Destroy from calling RemovePage, which would search
// for successors and change the active page during teardown.
void TPageControl::Destroy() {
    // The pages go with the control as its children; they no longer belong to it.
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
    TCustomTabControl::Destroy();
}

// An out-of-range index goes to rtl::ListIndexError before the vector is read.
TTabSheet* TPageControl::Pages(int i) const {
    if (i < 0 || i >= PageCount()) rtl::ListIndexError(i);
    return pages_[static_cast<size_t>(i)];
}

// Counts only sheets whose tab is visible, so it can be less than PageCount.
int TPageControl::TabCount() const {
    return static_cast<int>(std::count_if(pages_.begin(), pages_.end(), [](const TTabSheet* p) { return p->tabVisible_; }));
}

// Maps a tab index to its sheet, skipping sheets with hidden tabs. A negative or too large index
// yields null.
TTabSheet* TPageControl::TabPage(int tabIndex) const {
    int n = 0;
    for (TTabSheet* p : pages_) {
        if (!p->tabVisible_) continue;
        if (n++ == tabIndex) return p;
    }
    return nullptr;
}

// A tab index with no sheet gives an empty caption.
std::string TPageControl::TabCaption(int index) const {
    const TTabSheet* p = TabPage(index);
    return p ? p->Caption() : std::string();
}

// Unlike the base version, the default comes from the sheet's ImageIndex, or -1 when there is no
// sheet. The handler may still change it.
int TPageControl::TabImageIndex(int index) const {
    const TTabSheet* p = TabPage(index);
    int result = p ? p->ImageIndex() : -1;
    OnGetImageIndex(const_cast<TPageControl*>(this), index, result);
    return result;
}

// Returns -1 when there is no active page or its tab is hidden.
int TPageControl::TabIndex() const { return activePage_ ? activePage_->TabIndex() : -1; }

// An invalid index is ignored. Unlike SelectTab, this path neither asks OnChanging nor calls
// Change.
void TPageControl::SetTabIndex(int v) {
    if (TTabSheet* p = TabPage(v)) SetActivePage(p);
}

// A new page goes to the end and does not become active.
void TPageControl::InsertPage(TTabSheet* page) {
    pages_.push_back(page);
    page->pageControl_ = this;
    Realign();
}

// The successor is looked up while the page is still in pages_. A result equal to page itself is
// treated as no successor.
void TPageControl::RemovePage(TTabSheet* page) {
    TTabSheet* next = FindNextPage(page, true, true);
    if (next == page) next = nullptr;
    page->pageControl_ = nullptr;
    pages_.erase(std::remove(pages_.begin(), pages_.end(), page), pages_.end());
    // Only the loss of the active page moves the selection.
    if (page == activePage_) SetActivePage(next);
    // Realign is skipped while the control itself is being destroyed.
    if (!IsDestroying()) Realign();
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
    // With checkTabVisible false, every page qualifies as a candidate.
    return NextInRing(pages_, current, goForward, [&](TTabSheet* p) { return !checkTabVisible || p->tabVisible_; });
}

// A sheet that belongs to another control is ignored. Null clears the active page.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->pageControl_ != this) return;
    ChangeActivePage(page);
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int v) {
    // An index outside 0..PageCount-1 clears the active page.
    SetActivePage(v > -1 && v < PageCount() ? pages_[static_cast<size_t>(v)] : nullptr);
}

// Switches the visible page and carries the form focus along when it was inside the old page.
void TPageControl::ChangeActivePage(TTabSheet* page) {
    if (activePage_ == page) return;
    TCustomForm* form = GetParentForm(this);
    // The focus leaves the old page first; when an exit handler keeps it there, the page stays.
    if (form && activePage_ && activePage_->ContainsControl(form->ActiveControl()) && activePage_->CanFocus()) {
        form->SetActiveControl(activePage_);
        if (form->ActiveControl() != activePage_) return;
    }
    TTabSheet* old = activePage_;
    // The new page is brought to front and shown before the old one is hidden. If the form focus
    // sits on the old page, it moves to the new page, or to the page control when the page cannot
    // take it.
    if (page) {
        page->BringToFront();
        page->SetVisible(true);
        if (form && old && form->ActiveControl() == old) {
            if (page->CanFocus()) {
                form->SetActiveControl(page);
            } else if (CanFocus()) {
                form->SetActiveControl(this);
            }
        }
    }
    if (old) old->SetVisible(false);
    // activePage_ changes only after both visibility changes have run.
    activePage_ = page;
    if (form && page && form->ActiveControl() == page) {
        // The first control of the new page in tab order takes the focus.
        TWinControl* c = page->FindNextControl(nullptr, true, true, false);
        // The second search changes the third argument, so a control can still be found when the
        // first search finds none.
        if (!c) c = page->FindNextControl(nullptr, true, false, false);
        if (c) form->SetActiveControl(c);
    }
}

void TPageControl::Change() { TCustomTabControl::Change(); }

// The path for user selection. It refuses when the control is disabled, the page is null, foreign,
// has a hidden tab, or is already active, and when OnChanging vetoes. It returns true only after
// it has switched and called Change.
bool TPageControl::SelectPage(TTabSheet* page) {
    if (!Enabled() || !page || page->pageControl_ != this || !page->tabVisible_ || page == activePage_) return false;
    if (!CanChange()) return false;
    SetActivePage(page);
    Change();
    return true;
}

// An invalid tab index maps to a null page, so the call returns false.
bool TPageControl::SelectTab(int tabIndex) { return SelectPage(TabPage(tabIndex)); }

// Unlike SelectPage, this path does not check Enabled. It still asks CanChange before switching.
void TPageControl::SelectNextPage(bool goForward, bool checkTabVisible) {
    TTabSheet* page = FindNextPage(activePage_, goForward, checkTabVisible);
    if (page && page != activePage_ && CanChange()) {
        SetActivePage(page);
        Change();
    }
}

// ---- Tool bars ---------------------------------------------------------------------------------

const rtl::EnumInfo& ToolButtonStyleEnum() {
    static const rtl::EnumInfo info{"TToolButtonStyle", {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"}};
    return info;
}

const rtl::EnumInfo& EdgeBorderEnum() {
    static const rtl::EnumInfo info{"TEdgeBorder", {"ebLeft", "ebTop", "ebRight", "ebBottom"}};
    return info;
}

const rtl::EnumInfo& EdgeStyleEnum() {
    static const rtl::EnumInfo info{"TEdgeStyle", {"esNone", "esRaised", "esLowered"}};
    return info;
}

const rtl::ClassInfo& TToolBar::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TToolBar>("TToolBar", &TWinControl::StaticClassInfo())
            .Enum("Align", AlignEnum(), &TToolBar::Align, &TToolBar::SetAlign, static_cast<int>(TAlign::alTop))
            .Bool("AutoSize", &TToolBar::AutoSize, &TToolBar::SetAutoSize, false)
            .Int("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight, 22)
            .Int("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth, 23)
            .Str("Caption", &TToolBar::Caption, &TToolBar::SetCaption)
            .Object<TCustomImageList>("DisabledImages", &TToolBar::DisabledImages, &TToolBar::SetDisabledImages)
            .Set("EdgeBorders", EdgeBorderEnum(), &TToolBar::EdgeBorders, &TToolBar::SetEdgeBorders)
            .Enum("EdgeInner", EdgeStyleEnum(), &TToolBar::EdgeInner, &TToolBar::SetEdgeInner, 1)
            .Enum("EdgeOuter", EdgeStyleEnum(), &TToolBar::EdgeOuter, &TToolBar::SetEdgeOuter, 2)
            .Bool("Flat", &TToolBar::Flat, &TToolBar::SetFlat, false)
            .Object<TCustomImageList>("HotImages", &TToolBar::HotImages, &TToolBar::SetHotImages)
            .Object<TCustomImageList>("Images", &TToolBar::Images, &TToolBar::SetImages)
            .Int("Indent", &TToolBar::Indent, &TToolBar::SetIndent, 0)
            .Bool("List", &TToolBar::List, &TToolBar::SetList, false)
            .Bool("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions, false)
            .Bool("Transparent", &TToolBar::Transparent, &TToolBar::SetTransparent)
            .Bool("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable, true)
            .Build();
    return info;
}

// New bars are 150 by 29 and aligned to the top.
TToolBar::TToolBar(rtl::TComponent* owner) : TWinControl(owner) {
    SetBoundsDirect(0, 0, 150, 29);
    TControl::SetAlign(TAlign::alTop);
}

TToolBar::~TToolBar() = default;

void TToolBar::Destroy() {
    // One image list may sit in several slots; each slot is unregistered.
    for (TCustomImageList* list : {images_, disabledImages_, hotImages_}) {
        if (list) list->RemoveFreeNotification(this);
    }
    images_ = disabledImages_ = hotImages_ = nullptr;
    // The buttons go with the bar as its children; they no longer belong to it.
    for (TToolButton* b : buttons_) b->toolBar_ = nullptr;
    buttons_.clear();
    TWinControl::Destroy();
}

// Buttons read during loading are appended in stream order, so one layout runs once loading ends.
void TToolBar::Loaded() {
    TWinControl::Loaded();
    LayoutButtons();
}

void TToolBar::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TWinControl::Notification(component, operation);
    // The same list may fill several slots, so each slot is checked on its own rather than with
    // else. Only Images affects the layout.
    if (operation != rtl::TOperation::opRemove) return;
    if (component == images_) {
        images_ = nullptr;
        LayoutButtons();
    }
    if (component == disabledImages_) disabledImages_ = nullptr;
    if (component == hotImages_) hotImages_ = nullptr;
}

// Shared by all three image slots. The slot is assigned before the check, so the old list keeps
// its free notification while any slot still holds it. Example: Images and HotImages both hold L;
// SetHotImages(nullptr) leaves L registered because images_ is still L.
void TToolBar::SetImageList(TCustomImageList*& slot, TCustomImageList* v) {
    if (v == slot) return;
    TCustomImageList* old = slot;
    slot = v;
    if (old && old != images_ && old != disabledImages_ && old != hotImages_) old->RemoveFreeNotification(this);
    if (v) v->FreeNotification(this);
}

// The image size feeds EffectiveButtonWidth and EffectiveButtonHeight, so only this slot triggers
// a layout.
void TToolBar::SetImages(TCustomImageList* v) {
    SetImageList(images_, v);
    LayoutButtons();
}

void TToolBar::SetDisabledImages(TCustomImageList* v) { SetImageList(disabledImages_, v); }
void TToolBar::SetHotImages(TCustomImageList* v) { SetImageList(hotImages_, v); }

TToolButton* TToolBar::Buttons(int i) const {
    if (i < 0 || i >= ButtonCount()) rtl::ListIndexError(i);
    return buttons_[static_cast<size_t>(i)];
}

// Negative or unchanged values are ignored silently.
void TToolBar::SetButtonWidth(int v) {
    if (v == buttonWidth_ || v < 0) return;
    buttonWidth_ = v;
    LayoutButtons();
}

void TToolBar::SetButtonHeight(int v) {
    if (v == buttonHeight_ || v < 0) return;
    buttonHeight_ = v;
    LayoutButtons();
}

// indent_ is the x where every row starts in LayoutButtons.
void TToolBar::SetIndent(int v) {
    if (v == indent_) return;
    indent_ = v;
    LayoutButtons();
}

void TToolBar::SetList(bool v) {
    if (v == list_) return;
    list_ = v;
    LayoutButtons();
}

void TToolBar::SetShowCaptions(bool v) {
    if (v == showCaptions_) return;
    showCaptions_ = v;
    LayoutButtons();
}

void TToolBar::SetWrapable(bool v) {
    if (v == wrapable_) return;
    wrapable_ = v;
    LayoutButtons();
}

// Edge changes go through Realign; AlignControls below lays out the buttons before the base
// alignment.
void TToolBar::SetEdgeBorders(TEdgeBorders v) {
    if (v == edgeBorders_) return;
    edgeBorders_ = v;
    Realign();
}

void TToolBar::SetEdgeInner(TEdgeStyle v) {
    if (v == edgeInner_) return;
    edgeInner_ = v;
    Realign();
}

void TToolBar::SetEdgeOuter(TEdgeStyle v) {
    if (v == edgeOuter_) return;
    edgeOuter_ = v;
    Realign();
}

// Gives 0 unless the side's bit is in the set. Otherwise it adds 1 pixel for each edge style that
// is not esNone, so the result is 0 to 2. Example: both styles set and the border on gives 2.
int TToolBar::EdgeSize(TEdgeBorder side) const {
    if (!(edgeBorders_ & (1u << side))) return 0;
    return (edgeInner_ != TEdgeStyle::esNone ? 1 : 0) + (edgeOuter_ != TEdgeStyle::esNone ? 1 : 0);
}

// Client size excludes the edge pixels and is floored at 0.
int TToolBar::ClientWidth() const { return std::max(0, Width() - EdgeSize(ebLeft) - EdgeSize(ebRight)); }
int TToolBar::ClientHeight() const { return std::max(0, Height() - EdgeSize(ebTop) - EdgeSize(ebBottom)); }

// Without captions, the fixed ButtonWidth applies. With captions, the width is the widest caption
// among non-separators + 8, plus the image width (16 without a list) only in list mode, and never
// below ButtonWidth. Example: list mode, no images, widest 40 gives 64.
int TToolBar::EffectiveButtonWidth() const {
    if (!showCaptions_) return buttonWidth_;
    int widest = 0;
    for (const TToolButton* b : buttons_) {
        if (!b->IsSeparator()) widest = std::max(widest, TextWidth(*Font(), StripAccelChars(b->Caption())));
    }
    const int image = list_ ? (images_ ? images_->Width() : 16) : 0;
    return std::max(buttonWidth_, image + widest + 8);
}

// In list mode image and text sit side by side, so the larger counts. Otherwise they stack.
// Example: images 16, text 13, ButtonHeight 22 gives 24 in list mode and 37 otherwise.
int TToolBar::EffectiveButtonHeight() const {
    if (!showCaptions_) return buttonHeight_;
    const int image = images_ ? images_->Height() : 16;
    const int text = TextHeight(*Font());
    return std::max(buttonHeight_, (list_ ? std::max(image, text) : image + text) + 8);
}

int TToolBar::PositionFor(const TToolButton* button, int left, int top) const {
    // Before the first button that lies in a later row, or in the same row at or right of it.
    const int height = button->Height();
    // Assumes buttons_ follows row-major order of the current positions. The button itself is
    // skipped. Example: one row at top 2, buttons at x 0, 23, 46; placing at (30, 2) passes 0 and
    // 23 and stops at 46, giving index 2.
    int index = 0;
    for (const TToolButton* b : buttons_) {
        if (b == button) continue;
        if (b->Top() + b->Height() <= top) {
            ++index;
            continue;
        }
        if (top + height <= b->Top() || b->Left() >= left) break;
        ++index;
    }
    return index;
}

void TToolBar::InsertButton(TToolButton* button) {
    button->toolBar_ = this;
    // While either side is loading, buttons keep stream order. Otherwise the button's current
    // bounds choose its place.
    if (button->IsLoading() || IsLoading()) {
        buttons_.push_back(button);
    } else {
        buttons_.insert(buttons_.begin() + PositionFor(button, button->Left(), button->Top()), button);
    }
    LayoutButtons();
}

void TToolBar::RemoveButton(TToolButton* button) {
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), button), buttons_.end());
    button->toolBar_ = nullptr;
    LayoutButtons();
}

// Removing first makes the insertion index refer to the vector without the button.
void TToolBar::MoveButton(TToolButton* button, int left, int top) {
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), button), buttons_.end());
    buttons_.insert(buttons_.begin() + PositionFor(button, left, top), button);
    LayoutButtons();
}

// laying_ blocks re-entry from calls made during layout. Hidden buttons take no space, separators
// keep their own width, and every other button gets the common size.
void TToolBar::LayoutButtons() {
    if (laying_ || IsDestroying()) return;
    laying_ = true;
    const int bw = EffectiveButtonWidth(), bh = EffectiveButtonHeight();
    const int cw = ClientWidth();
    int x = indent_, y = 2, rows = 0;
    bool rowOpen = false;
    for (TToolButton* b : buttons_) {
        if (!b->Visible()) continue;
        const int w = b->IsSeparator() ? b->Width() : bw;
        // rowOpen makes a row count only once a button lands in it, so a trailing Wrap adds no
        // empty row.
        if (!rowOpen) {
            ++rows;
            rowOpen = true;
        } else if (wrapable_ && x > indent_ && x + w > cw) {
            x = indent_;
            y += bh;
            ++rows;
        }
        b->Place(x, y, w, bh);
        x += w;
        if (b->Wrap()) {
            x = indent_;
            y += bh;
            rowOpen = false;
        }
    }
    rows_ = rows;
    if (autoSize_) {
        // Example: edges 2 + 2, 2 rows, bh 22 gives 4 + 4 + 44 = 52. The height never counts fewer
        // than one row.
        const int h = EdgeSize(ebTop) + EdgeSize(ebBottom) + 4 + std::max(rows, 1) * bh;
        if (h != Height()) SetHeight(h);
    }
    laying_ = false;
}

// Buttons are placed before the base class aligns the other children.
void TToolBar::AlignControls(TControl* moved) {
    LayoutButtons();
    TWinControl::AlignControls(moved);
}

const rtl::ClassInfo& TToolButton::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TToolButton>("TToolButton", &TGraphicControl::StaticClassInfo())
                                      .Bool("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp, false)
                                      .Str("Caption", &TToolButton::Caption, &TToolButton::SetCaption)
                                      .Bool("Down", &TToolButton::Down, &TToolButton::SetDown, false)
                                      .Object<TPopupMenu>("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu)
                                      .Bool("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped, false)
                                      .Int("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex, -1)
                                      .Bool("Indeterminate", &TToolButton::Indeterminate, &TToolButton::SetIndeterminate, false)
                                      .Bool("Marked", &TToolButton::Marked, &TToolButton::SetMarked, false)
                                      .Enum("Style", ToolButtonStyleEnum(), &TToolButton::Style, &TToolButton::SetStyle, 0)
                                      .Bool("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap, false)
                                      .Build();
    return info;
}

// The default 23 by 22 matches the bar's ButtonWidth and ButtonHeight defaults.
TToolButton::TToolButton(rtl::TComponent* owner) : TGraphicControl(owner) { SetBoundsDirect(0, 0, 23, 22); }

// Leaving the bar keeps buttons_ free of a dangling pointer and relays the rest.
void TToolButton::Destroy() {
    if (toolBar_) toolBar_->RemoveButton(this);
    if (dropdownMenu_) dropdownMenu_->RemoveFreeNotification(this);
    dropdownMenu_ = nullptr;
    TGraphicControl::Destroy();
}

void TToolButton::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && component == dropdownMenu_) dropdownMenu_ = nullptr;
}

// Position in the bar's order, or -1 when detached.
int TToolButton::Index() const {
    if (!toolBar_) return -1;
    const auto& list = toolBar_->buttons_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// An unchanged parent is ignored. The button leaves the old bar before reparenting and joins a new
// bar afterwards, where its current bounds decide its position.
void TToolButton::SetParent(TWinControl* parent) {
    if (parent == Parent()) return;
    if (toolBar_) toolBar_->RemoveButton(this);
    TGraphicControl::SetParent(parent);
    if (auto* bar = dynamic_cast<TToolBar*>(parent)) bar->InsertButton(this);
}

// Detached or loading buttons take the bounds as given. On a bar, the requested position only
// reorders the button, and the layout then assigns the real place. Only a separator keeps a
// requested width.
void TToolButton::SetBounds(int left, int top, int width, int height) {
    if (!toolBar_ || IsLoading()) {
        TGraphicControl::SetBounds(left, top, width, height);
        return;
    }
    const bool moved = left != Left() || top != Top();
    if (IsSeparator() && width != Width()) SetBoundsDirect(Left(), Top(), width, Height());
    if (moved) {
        toolBar_->MoveButton(this, left, top);
    } else {
        toolBar_->LayoutButtons();
    }
}

// Visibility changes relay the bar because hidden buttons take no space.
void TToolButton::VisibleChanged() {
    TGraphicControl::VisibleChanged();
    if (toolBar_) toolBar_->LayoutButtons();
}

// Captions affect sizes only when the bar shows them.
void TToolButton::TextChanged() {
    if (toolBar_ && toolBar_->ShowCaptions()) toolBar_->LayoutButtons();
}

void TToolButton::SetStyle(TToolButtonStyle v) {
    if (v == style_) return;
    style_ = v;
    // When the new style makes this a separator, its width resets to 8.
    if (IsSeparator()) SetBoundsDirect(Left(), Top(), 8, Height());
    if (toolBar_) toolBar_->LayoutButtons();
}

void TToolButton::SetWrap(bool v) {
    if (v == wrap_) return;
    wrap_ = v;
    if (toolBar_) toolBar_->LayoutButtons();
}

// Free notification moves to the new menu so Notification can clear the pointer if the menu is
// freed.
void TToolButton::SetDropdownMenu(TPopupMenu* v) {
    if (v == dropdownMenu_) return;
    if (dropdownMenu_) dropdownMenu_->RemoveFreeNotification(this);
    dropdownMenu_ = v;
    if (v) v->FreeNotification(this);
}

// Only pressing a grouped check button down releases the others. Other buttons are set through
// down_ directly, so no nested SetDown runs.
void TToolButton::SetDown(bool v) {
    if (v == down_) return;
    down_ = v;
    if (!v || style_ != TToolButtonStyle::tbsCheck || !grouped_ || !toolBar_) return;
    // The group: the run of grouped check buttons around this one.
    auto& list = toolBar_->buttons_;
    const int at = Index();
    auto inGroup = [](const TToolButton* b) { return b->style_ == TToolButtonStyle::tbsCheck && b->grouped_; };
    // The group is the contiguous run of grouped check buttons around this one in bar order.
    // Example: [A check, B check, C plain, D check], all grouped: pressing B releases A; D lies
    // outside the run and is unaffected.
    int first = at, last = at;
    while (first > 0 && inGroup(list[static_cast<size_t>(first - 1)])) --first;
    while (last + 1 < static_cast<int>(list.size()) && inGroup(list[static_cast<size_t>(last + 1)])) ++last;
    for (int i = first; i <= last; ++i) {
        if (list[static_cast<size_t>(i)] != this) list[static_cast<size_t>(i)]->down_ = false;
    }
}

// Disabled buttons and separators ignore the click entirely. A grouped button that is down stays
// down unless AllowAllUp. Click fires for every other click, even when the state did not change.
void TToolButton::UserClick() {
    if (!Enabled() || IsSeparator()) return;
    if (style_ == TToolButtonStyle::tbsCheck) {
        if (!grouped_) {
            SetDown(!down_);
        } else if (!down_) {
            SetDown(true);
        } else if (allowAllUp_) {
            SetDown(false);
        }
    }
    Click();
}

// ---- Status bars -------------------------------------------------------------------------------

const rtl::EnumInfo& StatusPanelBevelEnum() {
    static const rtl::EnumInfo info{"TStatusPanelBevel", {"pbNone", "pbLowered", "pbRaised"}};
    return info;
}

const rtl::EnumInfo& StatusPanelStyleEnum() {
    static const rtl::EnumInfo info{"TStatusPanelStyle", {"psText", "psOwnerDraw"}};
    return info;
}

const rtl::ClassInfo& TStatusPanel::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TStatusPanel>("TStatusPanel", &TCollectionItem::StaticClassInfo())
            .Enum("Alignment", AlignmentEnum(), &TStatusPanel::Alignment, &TStatusPanel::SetAlignment, 0)
            .Enum("Bevel", StatusPanelBevelEnum(), &TStatusPanel::Bevel, &TStatusPanel::SetBevel, 1)
            .Enum("Style", StatusPanelStyleEnum(), &TStatusPanel::Style, &TStatusPanel::SetStyle, 0)
            .Str("Text", &TStatusPanel::Text, &TStatusPanel::SetText)
            .Int("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth, 50)
            .Build();
    return info;
}

// The panel setters do not compare with the old value, so every assignment reports a change to
// this panel only.
void TStatusPanel::SetAlignment(TAlignment v) {
    alignment_ = v;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel v) {
    bevel_ = v;
    Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle v) {
    style_ = v;
    Changed(false);
}

void TStatusPanel::SetText(const std::string& v) {
    text_ = v;
    Changed(false);
}

// Width reports a change to all items because later panels shift (see PanelRect).
void TStatusPanel::SetWidth(int v) {
    width_ = v;
    Changed(true);
}

const rtl::ClassInfo& TStatusPanels::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TStatusPanels>("TStatusPanels", &TCollection::StaticClassInfo()).Build();
    return info;
}

// The collection owns the new panel and deletes it in Delete, Clear or its destructor.
TStatusPanel* TStatusPanels::Add() {
    auto* p = new TStatusPanel();
    InsertItem(p);
    return p;
}

const rtl::ClassInfo& TStatusBar::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TStatusBar>("TStatusBar", &TWinControl::StaticClassInfo())
            .Enum("Align", AlignEnum(), &TStatusBar::Align, &TStatusBar::SetAlign, static_cast<int>(TAlign::alBottom))
            .Bool("AutoHint", &TStatusBar::AutoHint, &TStatusBar::SetAutoHint, false)
            .Object<TStatusPanels>("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels)
            .Bool("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel, false)
            .Str("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText)
            .Bool("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip, true)
            .Bool("UseSystemFont", &TStatusBar::UseSystemFont, &TStatusBar::SetUseSystemFont, true)
            .Build();
    return info;
}

// The bar creates its own panel collection, passing itself, and starts 150 by 19 at the bottom.
TStatusBar::TStatusBar(rtl::TComponent* owner) : TWinControl(owner), panels_(std::make_unique<TStatusPanels>(this)) {
    SetBoundsDirect(0, 0, 150, 19);
    TControl::SetAlign(TAlign::alBottom);
}

TRect TStatusBar::PanelRect(int index) const {
    // In simple mode every index returns the whole bar, without a range check.
    if (simplePanel_) return TRect{0, 0, Width(), Height()};
    if (index < 0 || index >= panels_->Count()) rtl::ListIndexError(index);
    int left = 0;
    for (int i = 0; i < index; ++i) left += panels_->Items(i)->Width();
    // The left edge is the sum of the earlier widths, and the last panel stretches to the bar's
    // right edge. Example: widths 50, 80, 50 in a 300-wide bar give panel 1 50..130 and panel 2
    // 130..300. If left passes the bar width, the last panel has zero width.
    const int right = index == panels_->Count() - 1 ? std::max(left, Width()) : left + panels_->Items(index)->Width();
    return TRect{left, 0, right, Height()};
}

}  // namespace ui
