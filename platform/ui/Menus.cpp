/*
 * Builds menus as trees of items. Each TMenuItem keeps a list of child pointers and a pointer back
 * to its parent, and Add and Remove keep both sides in step. A TMenu creates an unowned root item
 * whose children are the menu's entries, and frees that tree itself. The menu follows its image
 * component through free notifications, so the pointer is dropped when that component is freed.
 * TPopupMenu adds the AutoPopup and PopupComponent settings and raises OnPopup when shown.
 */
#include "platform/ui/Menus.h"

#include <algorithm>

namespace ui {

const rtl::ClassInfo& TMenuItem::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TMenuItem>("TMenuItem", &rtl::TComponent::StaticClassInfo())
                                      .Str("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
                                      .Bool("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false)
                                      .Bool("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true)
                                      .Str("Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
                                      .Int("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex, -1)
                                      .Bool("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true)
                                      .Event("OnClick", &TMenuItem::OnClick)
                                      .Build();
    return info;
}

TMenuItem::TMenuItem(rtl::TComponent* owner) : rtl::TComponent(owner) {}

// Detaches from the parent first, then frees the children from last to first. Each child is
// removed before it is freed, so its own Destroy finds no parent and leaves this list alone while
// it is being emptied.
void TMenuItem::Destroy() {
    if (parent_) parent_->Remove(this);
    while (!items_.empty()) {
        TMenuItem* item = items_.back();
        Remove(item);
        item->Free();
    }
    rtl::TComponent::Destroy();
}

TMenuItem* TMenuItem::Items(int i) const {
    if (i < 0 || i >= Count()) throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {i}));
    return items_[static_cast<size_t>(i)];
}

// A null item, or one already under this parent, is ignored, so a parent never lists an item
// twice. An item of another parent is taken from it first and then appended at the end.
void TMenuItem::Add(TMenuItem* item) {
    if (!item || item->parent_ == this) return;
    if (item->parent_) item->parent_->Remove(item);
    items_.push_back(item);
    item->parent_ = this;
}

// Erases every entry of the pointer. The item's parent is cleared only if it pointed here, so
// removing a stranger leaves it untouched.
void TMenuItem::Remove(TMenuItem* item) {
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    if (item && item->parent_ == this) item->parent_ = nullptr;
}

void TMenuItem::Click() {
    if (enabled_) OnClick(this);
}

const rtl::ClassInfo& TMenu::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TMenu>("TMenu", &rtl::TComponent::StaticClassInfo())
                                          .Bool("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw, false)
                                          .Build();
    return info;
}

// The root item belongs to the menu, not to the form: it has no owner.
TMenu::TMenu(rtl::TComponent* owner) : rtl::TComponent(owner), items_(new TMenuItem(nullptr)) {}

// Frees the root only when Destroy has not already done so.
TMenu::~TMenu() {
    if (items_) items_->Free();
}

// items_ is cleared before the root is freed, so the destructor does not free it a second time.
void TMenu::Destroy() {
    if (images_) images_->RemoveFreeNotification(this);
    images_ = nullptr;
    TMenuItem* root = items_;
    items_ = nullptr;
    root->Free();
    rtl::TComponent::Destroy();
}

// Moves the free notification from the old image component to the new one.
void TMenu::SetImages(rtl::TComponent* images) {
    if (images_) images_->RemoveFreeNotification(this);
    images_ = images;
    if (images) images->FreeNotification(this);
}

void TMenu::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    rtl::TComponent::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && component == images_) images_ = nullptr;
}

const rtl::ClassInfo& TPopupMenu::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TPopupMenu>("TPopupMenu", &TMenu::StaticClassInfo())
                                      .Bool("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true)
                                      .Event("OnPopup", &TPopupMenu::OnPopup)
                                      .Build();
    return info;
}

TPopupMenu::TPopupMenu(rtl::TComponent* owner) : TMenu(owner) {}

void TPopupMenu::Popup(int, int) { OnPopup(this); }

}  // namespace ui
