/*
 * Provides a masked edit tied to a dataset field, edits that carry a label beside them, and a
 * labelled data edit with a flat button next to it. TDBEdit shows the field's text while nothing
 * is pending, sets dataModified_ once the typed text differs from the field, puts the dataset into
 * editing as typing starts, and writes the text back to the field when the focus leaves.
 * TTgLabeledEdit owns a TLabel, puts it in the edit's parent, and moves, enables and shows it
 * together with the edit. TTgBtnDBEdit does the same with a speed button, whose click opens
 * OnDialog or sends a lookup request.
 */
#include "module/controls/TgkEdit.h"

#include "module/controls/F2Button.h"

using namespace ui;

const rtl::EnumInfo& LabelPositionEnum() {
    // Names in the order of TLabelPosition, so a stored index maps to the same position.
    static const rtl::EnumInfo info{"TLabelPosition", {"lpAbove", "lpBelow", "lpLeft", "lpRight"}};
    return info;
}

// ---- TDBEdit ------------------------------------------------------------------------------------

const rtl::ClassInfo& TDBEdit::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TDBEdit>("TDBEdit", &TCustomMaskEdit::StaticClassInfo())
                                      .Str("DataField", &TDBEdit::DataField, &TDBEdit::SetDataField)
                                      .Object<data::TDataSource>("DataSource", &TDBEdit::DataSource, &TDBEdit::SetDataSource)
                                      .Build();
    return info;
}

TDBEdit::TDBEdit(rtl::TComponent* owner) : TCustomMaskEdit(owner) {}

void TDBEdit::Destroy() {
    // Unregisters so the source does not notify this edit after it is gone.
    if (dataSource_) dataSource_->RemoveFreeNotification(this);
    dataSource_ = nullptr;
    TCustomMaskEdit::Destroy();
}

void TDBEdit::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TCustomMaskEdit::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && component == dataSource_) {
        // Without its source the edit has no record to show.
        dataSource_ = nullptr;
        dataModified_ = false;
        SetModified(false);
        // While destroying, the text is left as it is.
        if (!IsDestroying()) ShowStored("");
    }
}

void TDBEdit::SetDataSource(data::TDataSource* v) {
    if (v == dataSource_) return;
    // The free notification moves from the old source to the new one, then the shown text is
    // reloaded.
    if (dataSource_) dataSource_->RemoveFreeNotification(this);
    dataSource_ = v;
    if (v) v->FreeNotification(this);
    DataChange();
}

void TDBEdit::SetDataField(const std::string& v) {
    if (v == dataField_) return;
    dataField_ = v;
    DataChange();
}

data::TField* TDBEdit::Field() const {
    // No field when unbound or the dataset is inactive; otherwise whatever FindField returns for
    // DataField.
    if (!Bound() || dataSource_->State() == data::TDataSetState::dsInactive) return nullptr;
    return dataSource_->DataSet()->FindField(dataField_);
}

bool TDBEdit::CanModify() const {
    data::TField* f = Field();
    // All four must hold: a field, an edit and a field that are not read-only, and a dataset that
    // allows changes.
    return f && !ReadOnly() && !f->ReadOnly() && f->DataSet()->CanModify();
}

bool TDBEdit::StartEditing() {
    if (!CanModify()) return false;
    data::TDataSet* ds = Field()->DataSet();
    const auto editing = [ds] {
        return ds->State() == data::TDataSetState::dsEdit || ds->State() == data::TDataSetState::dsInsert;
    };
    // A dataset already in edit or insert needs nothing more; otherwise only AutoEdit puts it into
    // editing, and the result is whether it really got there.
    if (editing()) return true;
    if (!dataSource_->AutoEdit()) return false;
    ds->Edit();
    return editing();
}

// An unbound edit is always editable.
bool TDBEdit::EditCanModify() { return !Bound() || StartEditing(); }

std::string TDBEdit::LiveText() const {
    const data::TField* f = Field();
    if (!f) return std::string();
    // A focused, modifiable edit shows the field's edit text, run through the mask if there is
    // one; otherwise its display text.
    if (Focused() && CanModify()) return IsMasked() ? FormatMaskText(EditMask(), f->Text()) : f->Text();
    return f->DisplayText();
}

std::string TDBEdit::GetEditText() const {
    // With nothing pending, the text always comes from the field, so record moves show up; once
    // modified, the base's own text is returned.
    if (Bound() && !DataModified()) return LiveText();
    return TCustomMaskEdit::GetEditText();
}

void TDBEdit::ShowStored(const std::string& v) {
    // Writes only when the stored text differs, so an equal text causes no change.
    if (TCustomMaskEdit::GetEditText() != v) TControl::SetText(v);
}

void TDBEdit::SetEditText(const std::string& v) {
    // Compared with the field before the base class stores it: a text equal to the field's is
    // no change.
    const bool differs = Bound() && v != LiveText();
    TCustomMaskEdit::SetEditText(v);
    if (Bound()) {
        // Only a bound edit records whether the text departs from the field.
        dataModified_ = differs;
        ShowStored(v);
    }
}

void TDBEdit::DataChange() {
    dataModified_ = false;
    SetModified(false);
    // With dataModified_ cleared, GetEditText returns the field's current text for a bound edit.
    ShowStored(GetEditText());
}

void TDBEdit::TypeText(const std::string& text) {
    if (Bound()) {
        // When editing cannot start, the keystrokes are dropped.
        if (!StartEditing()) return;
        // Typing starts from what the field holds now.
        if (!DataModified()) ShowStored(LiveText());
    }
    TCustomMaskEdit::TypeText(text);
}

void TDBEdit::UpdateRecord() {
    // Nothing is written without a pending change or a field.
    if (!DataModified()) return;
    data::TField* f = Field();
    if (!f) return;
    ValidateEdit();
    const std::string text = TCustomMaskEdit::GetText();
    // When editing cannot start, the field refuses the text with the dataset's own error.
    StartEditing();
    f->SetText(text);
    // Reloads from the field, so the edit then shows the field's own form of the stored text.
    DataChange();
}

void TDBEdit::WndProc(TMessage& m) {
    if (m.Msg == CM_ENTER && Bound()) {
        // Editing starts from the field as it is now (or from what is pending), all selected.
        if (!DataModified()) ShowStored(LiveText());
        if (AutoSelect()) SelectAll();
    }
    if (m.Msg == CM_EXIT && Bound()) {
        // Leaving writes the pending text; on an error the base class never sees the exit.
        try {
            UpdateRecord();
        } catch (...) {
            // The text stays for correction, and so does the focus.
            SelectAll();
            if (CanFocus()) SetFocus();
            throw;
        }
    }
    TCustomMaskEdit::WndProc(m);
}

// ---- The labelled edits ---------------------------------------------------------------------------

template <typename Edit>
TTgLabeledEdit<Edit>::TTgLabeledEdit(rtl::TComponent* owner) : Edit(owner) {
    // The edit owns the label; as its focus control, the label's accelerator focuses the edit.
    label_ = new TLabel(this);
    label_->SetName("EditLabel");
    label_->SetFocusControl(this);
    PlaceLabel();
}

template <typename Edit>
void TTgLabeledEdit<Edit>::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    Edit::Notification(component, operation);
    // Every use of label_ checks it, so a freed label is simply skipped.
    if (operation == rtl::TOperation::opRemove && component == label_) label_ = nullptr;
}

template <typename Edit>
void TTgLabeledEdit<Edit>::SetCaption(const std::string& v) {
    if (!label_) return;
    label_->SetCaption(v);
    PlaceLabel();
}

template <typename Edit>
void TTgLabeledEdit<Edit>::SetLabelPosition(TLabelPosition v) {
    labelPosition_ = v;
    PlaceLabel();
}

template <typename Edit>
void TTgLabeledEdit<Edit>::SetLabelSpacing(int v) {
    // Negative spacing is ignored.
    if (v < 0) return;
    labelSpacing_ = v;
    PlaceLabel();
}

template <typename Edit>
void TTgLabeledEdit<Edit>::PlaceLabel() {
    if (!label_) return;
    // Coordinates are the edit's own in the shared parent; example: edit at 100, 50, size 120 x
    // 21, label 40 x 13, spacing 4: lpLeft gives 56, 54, lpAbove gives 100, 33.
    const int l = this->Left(), t = this->Top(), w = this->Width(), h = this->Height();
    const int lw = label_->Width(), lh = label_->Height(), s = labelSpacing_;
    int x = 0, y = 0;
    switch (labelPosition_) {
        case TLabelPosition::lpAbove: x = l, y = t - lh - s; break;
        case TLabelPosition::lpBelow: x = l, y = t + h + s; break;
        case TLabelPosition::lpLeft: x = l - lw - s, y = t + (h - lh) / 2; break;
        case TLabelPosition::lpRight: x = l + w + s, y = t + (h - lh) / 2; break;
    }
    label_->SetBounds(x, y, lw, lh);
}

template <typename Edit>
void TTgLabeledEdit<Edit>::SetBounds(int left, int top, int width, int height) {
    // Each move or resize of the edit moves the label with it.
    Edit::SetBounds(left, top, width, height);
    PlaceLabel();
}

template <typename Edit>
void TTgLabeledEdit<Edit>::SetParent(TWinControl* parent) {
    Edit::SetParent(parent);
    // The label is a sibling in the same parent, not a child of the edit.
    if (label_) label_->SetParent(parent);
}

template <typename Edit>
void TTgLabeledEdit<Edit>::SetEnabled(bool v) {
    Edit::SetEnabled(v);
    if (label_) label_->SetEnabled(v);
}

template <typename Edit>
void TTgLabeledEdit<Edit>::VisibleChanged() {
    Edit::VisibleChanged();
    if (label_) label_->SetVisible(this->Visible());
}

template <typename Edit>
void TTgLabeledEdit<Edit>::Loaded() {
    Edit::Loaded();
    if (label_ && label_->AutoSize()) {
        // A label loaded with its caption has not measured it yet.
        label_->SetAutoSize(false);
        label_->SetAutoSize(true);
    }
    PlaceLabel();
}

// The template members are defined here, so both kinds of edit are instantiated here.
template class TTgLabeledEdit<TEdit>;
template class TTgLabeledEdit<TDBEdit>;

const rtl::ClassInfo& TTgEdit::StaticClassInfo() {
    // Default position is lpLeft, default spacing 4.
    static const rtl::ClassInfo info = rtl::ClassBuilder<TTgEdit>("TTgEdit", &TEdit::StaticClassInfo())
                                      .Str("Caption", &TTgEdit::Caption, &TTgEdit::SetCaption)
                                      .Enum("LabelPosition", LabelPositionEnum(), &TTgEdit::LabelPosition,
                                            &TTgEdit::SetLabelPosition, static_cast<int>(TLabelPosition::lpLeft))
                                      .Int("LabelSpacing", &TTgEdit::LabelSpacing, &TTgEdit::SetLabelSpacing, 4)
                                      .Build();
    return info;
}

const rtl::ClassInfo& TTgDBEdit::StaticClassInfo() {
    // Also publishes DataField for the labelled data edit.
    static const rtl::ClassInfo info = rtl::ClassBuilder<TTgDBEdit>("TTgDBEdit", &TDBEdit::StaticClassInfo())
                                      .Str("Caption", &TTgDBEdit::Caption, &TTgDBEdit::SetCaption)
                                      .Str("DataField", &TTgDBEdit::DataField, &TTgDBEdit::SetDataField)
                                      .Enum("LabelPosition", LabelPositionEnum(), &TTgDBEdit::LabelPosition,
                                            &TTgDBEdit::SetLabelPosition, static_cast<int>(TLabelPosition::lpLeft))
                                      .Int("LabelSpacing", &TTgDBEdit::LabelSpacing, &TTgDBEdit::SetLabelSpacing, 4)
                                      .Build();
    return info;
}

// ---- TTgBtnDBEdit -------------------------------------------------------------------------------

const rtl::ClassInfo& TTgBtnDBEdit::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TTgBtnDBEdit>("TTgBtnDBEdit", &TTgDBEdit::StaticClassInfo())
                                      .Int("ButtonSpacing", &TTgBtnDBEdit::ButtonSpacing, &TTgBtnDBEdit::SetButtonSpacing, 2)
                                      .Int("GlyphIndex", &TTgBtnDBEdit::GlyphIndex, &TTgBtnDBEdit::SetGlyphIndex, 8)
                                      .Str("ButtonHint", &TTgBtnDBEdit::ButtonHint, &TTgBtnDBEdit::SetButtonHint)
                                      .Event("OnDialog", &TTgBtnDBEdit::OnDialog)
                                      .Build();
    return info;
}

TTgBtnDBEdit::TTgBtnDBEdit(rtl::TComponent* owner) : TTgDBEdit(owner) {
    // The edit owns the flat button; its click runs ButtonClick.
    button_ = new TGSpeedButton(this);
    button_->SetName("F2Button");
    button_->SetFlat(true);
    button_->SetGlyphIndex(glyphIndex_);
    button_->OnClick = rtl::TNotifyEvent(this, &TTgBtnDBEdit::ButtonClick);
    PlaceButton();
}

void TTgBtnDBEdit::Notification(rtl::TComponent* component, rtl::TOperation operation) {
    TTgDBEdit::Notification(component, operation);
    if (operation == rtl::TOperation::opRemove && component == button_) button_ = nullptr;
}

void TTgBtnDBEdit::SetButtonSpacing(int v) {
    // No range check, unlike the label spacing.
    buttonSpacing_ = v;
    PlaceButton();
}

void TTgBtnDBEdit::SetGlyphIndex(int v) {
    // The index is kept even without a button.
    if (button_) button_->SetGlyphIndex(v);
    glyphIndex_ = v;
}

void TTgBtnDBEdit::SetButtonHint(const std::string& v) {
    // The hint goes to the button only.
    if (button_) button_->SetHint(v);
}

void TTgBtnDBEdit::PlaceButton() {
    if (!button_) return;
    // A square as high as the edit, to its right: left 100, width 120, height 21, spacing 2 gives
    // 222, 21 x 21.
    button_->SetBounds(Left() + Width() + buttonSpacing_, Top(), Height(), Height());
}

void TTgBtnDBEdit::ButtonClick(rtl::TObject*) {
    // A dialog handler takes precedence over the lookup.
    if (OnDialog) {
        OnDialog(this);
        return;
    }
    if (CanFocus()) SetFocus();
    // The lookup is sent only if the focus really arrived.
    if (Focused()) SendLookupRequest(this);
}

void TTgBtnDBEdit::SetBounds(int left, int top, int width, int height) {
    TTgDBEdit::SetBounds(left, top, width, height);
    // The button follows every move or resize of the edit.
    PlaceButton();
}

void TTgBtnDBEdit::SetParent(TWinControl* parent) {
    TTgDBEdit::SetParent(parent);
    // The button is a sibling in the edit's parent.
    if (button_) button_->SetParent(parent);
}

void TTgBtnDBEdit::SetEnabled(bool v) {
    TTgDBEdit::SetEnabled(v);
    // The button is enabled and disabled together with the edit.
    if (button_) button_->SetEnabled(v);
}

void TTgBtnDBEdit::VisibleChanged() {
    TTgDBEdit::VisibleChanged();
    // The button is shown and hidden together with the edit.
    if (button_) button_->SetVisible(Visible());
}
