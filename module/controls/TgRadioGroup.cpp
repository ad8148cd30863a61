/*
 * Keeps a set of hidden-until-arranged group buttons in step with the Items list and lays them out
 * in columns inside the group box. Each change of Items (outside loading), and Loaded, runs
 * UpdateButtons: it fixes the button count, copies each line into a caption, checks the ItemIndex
 * button and arranges them. A button's click comes back through ButtonClick, which records the
 * index, sends CM_CHANGED and clicks the group; updating_ silences that path while UpdateButtons
 * checks a button itself. Ctl3D and BiDiMode follow the parent while the Parent flags are set, and
 * each change is pushed down to the TTgRadioButton children; a new reading order also mirrors the
 * layout.
 */
#include "module/controls/TgRadioGroup.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

using namespace ui;

// ---- TTgGroupButton -------------------------------------------------------------------------------

const rtl::ClassInfo& TTgGroupButton::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TTgGroupButton>("TTgGroupButton", &TTgRadioButton::StaticClassInfo()).Build();
    return info;
}

// The group is both owner and parent of the button; the button stays hidden until ArrangeButtons
// gives it bounds, and its click goes to the group's ButtonClick.
TTgGroupButton::TTgGroupButton(TTgRadioGroup* group) : TTgRadioButton(group) {
    SetVisible(false);
    SetEnabled(group->Enabled());
    SetParentShowHint(false);
    OnClick = rtl::TNotifyEvent(group, &TTgRadioGroup::ButtonClick);
    SetParent(group);
}

// The key goes to the group after the button's own handling; true when either of them consumed it
// by setting it to zero.
bool TTgGroupButton::KeyDown(uint16_t& key, TShiftState shift) {
    TTgRadioButton::KeyDown(key, shift);
    if (auto* group = dynamic_cast<TTgRadioGroup*>(Parent())) group->KeyDown(key, shift);
    return key == 0;
}

bool TTgGroupButton::KeyPress(char& key) {
    TTgRadioButton::KeyPress(key);
    if (auto* group = dynamic_cast<TTgRadioGroup*>(Parent())) group->KeyPress(key);
    return key == 0;
}

// ---- TTgRadioGroup --------------------------------------------------------------------------------

const rtl::ClassInfo& TTgRadioGroup::StaticClassInfo() {
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TTgRadioGroup>("TTgRadioGroup", &TCustomGroupBox::StaticClassInfo())
            .Enum("BiDiMode", BiDiModeEnum(), &TTgRadioGroup::BiDiMode, &TTgRadioGroup::SetBiDiMode, 0)
            .Int("Columns", &TTgRadioGroup::Columns, &TTgRadioGroup::SetColumns, 1)
            .Bool("Ctl3D", &TTgRadioGroup::Ctl3D, &TTgRadioGroup::SetCtl3D, true)
            .Int("ItemIndex", &TTgRadioGroup::ItemIndex, &TTgRadioGroup::SetItemIndex, -1)
            .Object<rtl::TStrings>("Items", &TTgRadioGroup::Items, &TTgRadioGroup::SetItems)
            .Bool("ParentBiDiMode", &TTgRadioGroup::ParentBiDiMode, &TTgRadioGroup::SetParentBiDiMode, true)
            .Bool("ParentCtl3D", &TTgRadioGroup::ParentCtl3D, &TTgRadioGroup::SetParentCtl3D, true)
            .Build();
    return info;
}

TTgRadioGroup::TTgRadioGroup(rtl::TComponent* owner) : TCustomGroupBox(owner), items_(std::make_unique<rtl::TStrings>()) {
    items_->OnChange = rtl::TNotifyEvent(this, &TTgRadioGroup::ItemsChanged);
}

TTgRadioGroup::~TTgRadioGroup() = default;

TTgGroupButton* TTgRadioGroup::Buttons(int i) const {
    // Valid indexes run from 0 to ButtonCount() - 1; anything else throws EListError.
    if (i < 0 || i >= ButtonCount()) throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {i}));
    return buttons_[static_cast<size_t>(i)];
}

void TTgRadioGroup::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TCustomGroupBox::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove) {
        // A freed button leaves buttons_, so the vector holds no pointer to it and later loops
        // skip it.
        buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), component), buttons_.end());
    }
}

void TTgRadioGroup::Loaded() {
    TCustomGroupBox::Loaded();
    UpdateButtons();
}

void TTgRadioGroup::ItemsChanged(rtl::TObject*) {
    if (!IsLoading()) UpdateButtons();
}

void TTgRadioGroup::UpdateButtons() {
    const int count = items_->Count();
    // An index past the new lines moves to the last one: 5 lines with index 7 gives 4; no lines
    // gives -1.
    if (itemIndex_ >= count) itemIndex_ = count - 1;
    SetButtonCount(count);
    // A button may have been freed from outside meanwhile: only the ones there get a line.
    for (int i = 0; i < std::min(count, ButtonCount()); ++i) buttons_[static_cast<size_t>(i)]->SetCaption((*items_)[i]);
    if (itemIndex_ >= 0 && itemIndex_ < ButtonCount()) {
        // Checking the button clicks it; updating_ makes ButtonClick ignore that click, and the
        // catch clears the flag before the error goes on.
        updating_ = true;
        try {
            buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(true);
        } catch (...) {
            updating_ = false;
            throw;
        }
        updating_ = false;
    }
    ArrangeButtons();
}

void TTgRadioGroup::SetButtonCount(int n) {
    while (ButtonCount() < n) buttons_.push_back(new TTgGroupButton(this));
    while (ButtonCount() > n) {
        TTgGroupButton* b = buttons_.back();
        buttons_.pop_back();
        b->Free();
    }
}

void TTgRadioGroup::SetItemIndex(int v) {
    if (IsLoading()) {
        // While loading the raw value is kept; UpdateButtons after Loaded clamps it to the lines.
        itemIndex_ = v;
        return;
    }
    // With 3 buttons, 10 becomes 2 and -5 becomes -1; with none, any value becomes -1.
    v = std::clamp(v, -1, ButtonCount() - 1);
    if (v == itemIndex_) return;
    if (itemIndex_ >= 0 && itemIndex_ < ButtonCount()) buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(false);
    itemIndex_ = v;
    // Checking the new button clicks it, and ButtonClick then stores the same index again, sends
    // CM_CHANGED and clicks the group.
    if (v >= 0) buttons_[static_cast<size_t>(v)]->SetChecked(true);
}

void TTgRadioGroup::ButtonClick(rtl::TObject* sender) {
    if (updating_) return;
    const auto it = std::find(buttons_.begin(), buttons_.end(), sender);
    // The index is the sender's position in buttons_; a sender not found there gives -1.
    itemIndex_ = it == buttons_.end() ? -1 : static_cast<int>(it - buttons_.begin());
    Changed();
    Click();
}

// The group itself is passed with the message.
void TTgRadioGroup::Changed() { Perform(TTgRadioButton::CM_CHANGED, 0, reinterpret_cast<intptr_t>(this)); }

void TTgRadioGroup::SetColumns(int v) {
    v = std::clamp(v, 1, 16);
    if (v == columns_) return;
    columns_ = v;
    ArrangeButtons();
}

// arranging_ stops a re-entry while SetBounds or SetVisible on a button aligns the group again.
void TTgRadioGroup::ArrangeButtons() {
    if (buttons_.empty() || IsLoading() || arranging_) return;
    arranging_ = true;
    const int n = ButtonCount();
    const int textHeight = TextHeight(*Font());
    // Example: 5 buttons in 2 columns, group 210 x 105, text height 13: 3 per column, width 100,
    // space 87, height 29, margin 0 / 2 + 14 = 14; button 4 lands in column 1, row 1, at left 108,
    // top 43.
    const int perColumn = (n + columns_ - 1) / columns_;
    const int buttonWidth = (Width() - 10) / columns_;
    const int space = Height() - textHeight - 5;
    const int buttonHeight = space / perColumn;
    const int margin = (space % perColumn) / 2 + textHeight + 1;
    // A copy: showing a button runs its handlers.
    const std::vector<TTgGroupButton*> buttons = buttons_;
    for (int i = 0; i < n; ++i) {
        int left = (i / perColumn) * buttonWidth + 8;
        // Right-to-left reading mirrors each column across the client width.
        if (UseRightToLeftReading()) left = ClientWidth() - left - buttonWidth;
        const int top = (i % perColumn) * buttonHeight + margin;
        TTgGroupButton* b = buttons[static_cast<size_t>(i)];
        b->SetBounds(left, top, buttonWidth, buttonHeight);
        b->SetVisible(true);
    }
    arranging_ = false;
}

void TTgRadioGroup::AlignControls(TControl* moved) {
    TCustomGroupBox::AlignControls(moved);
    ArrangeButtons();
}

void TTgRadioGroup::SetEnabled(bool v) {
    TCustomGroupBox::SetEnabled(v);
    const std::vector<TTgGroupButton*> buttons = buttons_;
    // Each button takes the group's resulting Enabled, not the requested value.
    for (TTgGroupButton* b : buttons) b->SetEnabled(Enabled());
}

void TTgRadioGroup::SetParent(TWinControl* parent) {
    // A new parent may bring a different 3D look or reading order, taken where this group follows
    // it.
    TCustomGroupBox::SetParent(parent);
    TakeParentCtl3D();
    TakeParentBiDiMode();
}

void TTgRadioGroup::TellButtons() {
    // Every TTgRadioButton child is told, whether or not it is in buttons_.
    for (TControl* c : ControlList()) {
        if (auto* r = dynamic_cast<TTgRadioButton*>(c)) {
            r->ParentCtl3DChanged();
            r->ParentBiDiModeChanged();
        }
    }
}

void TTgRadioGroup::SetCtl3D(bool v) {
    if (v == Ctl3D()) return;
    TCustomGroupBox::SetCtl3D(v);
    // An explicit value stops the group from following its parent.
    parentCtl3D_ = false;
    TellButtons();
}

void TTgRadioGroup::SetParentCtl3D(bool v) {
    if (v == parentCtl3D_) return;
    parentCtl3D_ = v;
    TakeParentCtl3D();
}

void TTgRadioGroup::TakeParentCtl3D() {
    const std::optional<bool> v = FollowedCtl3D(this, parentCtl3D_);
    if (!v || *v == Ctl3D()) return;
    // The base setter is called directly so parentCtl3D_ stays true.
    TCustomGroupBox::SetCtl3D(*v);
    TellButtons();
}

void TTgRadioGroup::SetBiDiMode(TBiDiMode v) {
    if (v == biDiMode_) return;
    parentBiDiMode_ = false;
    ApplyBiDiMode(v);
}

void TTgRadioGroup::ApplyBiDiMode(TBiDiMode v) {
    biDiMode_ = v;
    TellButtons();
    // The layout is redone because the reading order decides which side the columns start from.
    ArrangeButtons();
}

void TTgRadioGroup::SetParentBiDiMode(bool v) {
    if (v == parentBiDiMode_) return;
    parentBiDiMode_ = v;
    TakeParentBiDiMode();
}

void TTgRadioGroup::TakeParentBiDiMode() {
    const std::optional<TBiDiMode> v = FollowedBiDiMode(this, parentBiDiMode_);
    if (v && *v != biDiMode_) ApplyBiDiMode(*v);
}
