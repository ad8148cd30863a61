/*
 * Builds the form the session tests drive: a 400×300 frmTest with edits, buttons, a list box, a
 * combo box, a check box, a hidden group box with a nested edit, a list view, a two-page control
 * and a menu item. Each control is created through Make, which names, parents and places it. Most
 * controls append to log when used. btnAsk shows a Yes/No confirmation and writes its result into
 * lblAnswer; btnQuit posts a close request before showing a dialog. OnClose frees the form, so
 * closing it destroys it. StaticClassInfo registers the class under TForm, so the session can
 * report "TTestForm".
 */
#include "tests/host/TestForm.h"

namespace hosttest {

namespace {
// Owner and parent are passed separately: edInner is owned by the form but sits inside gbHidden,
// and the tab sheets sit inside pgPages.
template <typename T>
T* Make(rtl::TComponent* owner, const char* name, ui::TWinControl* parent, int left, int top, int width, int height) {
    T* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}
}  // namespace

// The class info is built once, on the first call, with TForm's info as its base.
const rtl::ClassInfo& TTestForm::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TTestForm>("TTestForm", &ui::TForm::StaticClassInfo()).Build();
    return info;
}

TTestForm::TTestForm(rtl::TComponent* owner) : ui::TForm(owner) {
    SetName("frmTest");
    SetCaption("测试窗体");
    SetBounds(0, 0, 400, 300);
    // edName is the first tab stop, so focus starts here, and Tab moves it on to btnAsk.
    edName = Make<ui::TEdit>(this, "edName", this, 8, 8, 120, 21);
    edName->SetTabStop(true);
    btnAsk = Make<ui::TButton>(this, "btnAsk", this, 8, 40, 75, 25);
    btnAsk->SetCaption("&Ask");
    btnAsk->SetTabStop(true);
    btnOk = Make<ui::TButton>(this, "btnOk", this, 90, 40, 75, 25);
    btnOk->SetCaption("确定");
    // The modal result ends a modal run; the session tests expect "modal 1" after btnOk is
    // clicked.
    btnOk->SetModalResult(ui::mrOk);
    btnOk->SetTabStop(true);
    btnQuit = Make<ui::TButton>(this, "btnQuit", this, 330, 40, 60, 25);
    btnQuit->SetTabStop(true);
    // btnOff is kept disabled, and btnHidden below invisible, so clicking them can be refused.
    btnOff = Make<ui::TButton>(this, "btnOff", this, 170, 40, 75, 25);
    btnOff->SetEnabled(false);
    btnHidden = Make<ui::TButton>(this, "btnHidden", this, 250, 40, 75, 25);
    btnHidden->SetVisible(false);
    lblAnswer = Make<ui::TLabel>(this, "lblAnswer", this, 8, 70, 100, 13);
    lstItems = Make<ui::TListBox>(this, "lstItems", this, 8, 90, 120, 80);
    // Three rows, so selecting row 9 is reported as out of the three rows.
    lstItems->Items()->SetText("alpha\nbeta\ngamma");
    lstItems->SetTabStop(true);
    cboKind = Make<ui::TComboBox>(this, "cboKind", this, 140, 90, 100, 21);
    cboKind->Items()->SetText("day\nweek");
    cboKind->SetStyle(ui::TComboBoxStyle::csDropDownList);
    cboKind->SetTabStop(true);
    chkFlag = Make<ui::TCheckBox>(this, "chkFlag", this, 140, 120, 100, 17);
    chkFlag->SetCaption("Flag");
    chkFlag->SetTabStop(true);
    // Hidden along with everything inside it, including edInner.
    gbHidden = Make<ui::TGroupBox>(this, "gbHidden", this, 250, 90, 120, 80);
    gbHidden->SetVisible(false);
    edInner = Make<ui::TEdit>(this, "edInner", gbHidden, 8, 20, 100, 21);
    lvDocs = Make<ui::TListView>(this, "lvDocs", this, 8, 180, 200, 100);
    lvDocs->SetViewStyle(ui::TViewStyle::vsReport);
    lvDocs->SetTabStop(true);
    lvDocs->Columns()->Add()->SetCaption("Name");
    lvDocs->Columns()->Add()->SetCaption("Address");
    // Each document row has its name as caption and its address as the first sub-item, which
    // OnSelectItem logs.
    for (const auto& [name, address] : {std::pair{"Doc A", "a.htm"}, std::pair{"Doc B", "b.htm"}}) {
        ui::TListItem* item = lvDocs->Items()->Add();
        item->SetCaption(name);
        item->SubItems()->Add(address);
    }
    pgPages = Make<ui::TPageControl>(this, "pgPages", this, 220, 180, 170, 100);
    tsOne = Make<ui::TTabSheet>(this, "tsOne", pgPages, 0, 0, 160, 80);
    tsOne->SetCaption("One");
    tsTwo = Make<ui::TTabSheet>(this, "tsTwo", pgPages, 0, 0, 160, 80);
    tsTwo->SetCaption("Two");
    pgPages->SetActivePage(tsOne);
    // A menu item is not a control, so it gets an owner and a name but no parent or bounds.
    miRefresh = new ui::TMenuItem(this);
    miRefresh->SetName("miRefresh");
    miRefresh->SetCaption("刷新");

    btnAsk->OnClick = rtl::TNotifyEvent::Lambda([this](rtl::TObject*) {
        const int r = ui::MessageDlg("Sure?", ui::TMsgDlgType::mtConfirmation, {ui::TMsgDlgBtn::mbYes, ui::TMsgDlgBtn::mbNo});
        lblAnswer->SetCaption(std::to_string(r));
        log.push_back("asked " + std::to_string(r));
    });
    // The close request is posted before the dialog opens, so it waits in the queue until the
    // dialog is done.
    btnQuit->OnClick = rtl::TNotifyEvent::Lambda([this](rtl::TObject*) {
        ui::WindowSystem().PostMessage(Handle(), ui::WM_CLOSE, 0, 0);
        ui::MessageDlg("Bye", ui::TMsgDlgType::mtInformation, {ui::TMsgDlgBtn::mbOK});
    });
    // caFree makes closing destroy the form, which fires the controller's destroy hook and ends a
    // modal run.
    OnClose = ui::TCloseEvent::Lambda([](rtl::TObject*, ui::TCloseAction& action) { action = ui::TCloseAction::caFree; });
    edName->OnExit = rtl::TNotifyEvent::Lambda([this](rtl::TObject*) { log.push_back("exit edName"); });
    edName->OnChange = rtl::TNotifyEvent::Lambda([this](rtl::TObject*) { log.push_back("change " + edName->Text()); });
    btnOk->OnClick = rtl::TNotifyEvent::Lambda([this](rtl::TObject*) { log.push_back("click btnOk"); });
    lstItems->OnClick = rtl::TNotifyEvent::Lambda([this](rtl::TObject*) { log.push_back("select " + std::to_string(lstItems->ItemIndex())); });
    cboKind->OnSelect = rtl::TNotifyEvent::Lambda([this](rtl::TObject*) { log.push_back("kind " + cboKind->Text()); });
    chkFlag->OnClick = rtl::TNotifyEvent::Lambda([this](rtl::TObject*) { log.push_back(chkFlag->Checked() ? "checked" : "unchecked"); });
    // Only selection is logged; deselecting an item writes nothing.
    lvDocs->OnSelectItem = ui::TLVSelectItemEvent::Lambda([this](rtl::TObject*, ui::TListItem* item, bool selected) {
        if (selected) log.push_back("open " + (*item->SubItems())[0]);
    });
    pgPages->OnChange = rtl::TNotifyEvent::Lambda([this](rtl::TObject*) { log.push_back("page " + pgPages->ActivePage()->Name()); });
    miRefresh->OnClick = rtl::TNotifyEvent::Lambda([this](rtl::TObject*) { log.push_back("refresh"); });
}

TTestForm* NewTestForm(rtl::TComponent* owner) { return ui::CreateForm<TTestForm>(owner); }

}  // namespace hosttest
