// Menus: items in a tree, and the pop-up menu that controls show on a right click.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Classes.h"

namespace ui {

// A node of a menu tree. Its settings are plain fields; Add and Remove link it to a parent, which
// frees any children still listed when it is destroyed.
class TMenuItem : public rtl::TComponent {
public:
    explicit TMenuItem(rtl::TComponent* owner);
    static const rtl::ClassInfo& StaticClassInfo();
    const rtl::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    const std::string& Caption() const noexcept { return caption_; }
    void SetCaption(const std::string& v) { caption_ = v; }
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    bool Visible() const noexcept { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool Checked() const noexcept { return checked_; }
    void SetChecked(bool v) { checked_ = v; }
    int ImageIndex() const noexcept { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    const std::string& Hint() const noexcept { return hint_; }
    void SetHint(const std::string& v) { hint_ = v; }

    int Count() const noexcept { return static_cast<int>(items_.size()); }
    // Raises EListError for an index outside 0 to Count() - 1.
    TMenuItem* Items(int i) const;
    // Set and cleared only by the parent's Add and Remove; null for a root item or a detached one.
    TMenuItem* Parent() const noexcept { return parent_; }
    // Appends at the end. An item under another parent is moved, not shared.
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);

    // Runs the item's action (OnClick) when it is enabled.
    virtual void Click();
    // Raised by Click with the item as sender, and only while the item is enabled.
    rtl::TNotifyEvent OnClick;

protected:
    void Destroy() override;

private:
    std::string caption_;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    int imageIndex_ = -1;
    std::string hint_;
    TMenuItem* parent_ = nullptr;
    // Child pointers in the order they were added. This item's Destroy frees every one still
    // listed.
    std::vector<TMenuItem*> items_;
};

class TMenu : public rtl::TComponent {
public:
    explicit TMenu(rtl::TComponent* owner);
    ~TMenu() override;
    static const rtl::ClassInfo& StaticClassInfo();
    const rtl::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
    // The root item made by the constructor. Its children are the menu's entries; it is null once
    // Destroy has run.
    TMenuItem* Items() const noexcept { return items_; }
    rtl::TComponent* Images() const noexcept { return images_; }
    void SetImages(rtl::TComponent* images);
    // Items drawn by the program (the platform's default item drawing with the menu font).
    bool OwnerDraw() const noexcept { return ownerDraw_; }
    void SetOwnerDraw(bool v) { ownerDraw_ = v; }

protected:
    void Destroy() override;
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override;

private:
    // Owned by the menu and created with no owner, so only the menu frees it.
    TMenuItem* items_;
    // Not owned. Notification clears it when the component is freed.
    rtl::TComponent* images_ = nullptr;
    bool ownerDraw_ = false;
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(rtl::TComponent* owner);
    static const rtl::ClassInfo& StaticClassInfo();
    const rtl::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
    bool AutoPopup() const noexcept { return autoPopup_; }
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    // Shows the menu: OnPopup runs; a window system would then let the user pick an item.
    virtual void Popup(int x, int y);
    rtl::TComponent* PopupComponent() const noexcept { return popupComponent_; }
    void SetPopupComponent(rtl::TComponent* c) { popupComponent_ = c; }
    // Raised by Popup with the menu as sender.
    rtl::TNotifyEvent OnPopup;

private:
    bool autoPopup_ = true;
    rtl::TComponent* popupComponent_ = nullptr;
};

}  // namespace ui
