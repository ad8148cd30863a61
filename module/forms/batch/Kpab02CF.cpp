/*
 * Builds a form whose single option page holds a report-style list of documents, one row per
 * document with its name, its file address and an empty remark. After the base start-up,
 * LoadDocumentList reads the rows and a base path from master tables through CheckValueExists, and
 * DocumentAddress joins each address. Selecting a row hands its address to the shell to open. The
 * connection is directed to the report server's ProgID, and the OK button is hidden and disabled,
 * leaving Cancel as the exit.
 */
#include "module/forms/batch/Kpab02CF.h"

#include "platform/data/SConnect.h"
#include "platform/os/Shell.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

using rtl::Variant;
using namespace ui;

const rtl::ClassInfo& TfrmKpab02::StaticClassInfo() {
    static const rtl::ClassInfo info = rtl::ClassBuilder<TfrmKpab02>("TfrmKpab02", &TfrmBaseGene::StaticClassInfo())
                                      .Method("lview02SelectItem", &TfrmKpab02::lview02SelectItem)
                                      .Build();
    return info;
}

TfrmKpab02::TfrmKpab02(rtl::TComponent* owner) : TfrmBaseGene(owner) {
    SetName("frmKpab02");
    SetBounds(Left(), Top(), 568, 393);

    Panel2 = new TPanel(this);
    Panel2->SetName("Panel2");
    Panel2->SetParent(tsOption1);
    Panel2->SetHeight(33);
    Panel2->SetAlign(TAlign::alTop);
    Panel2->SetCaption("");
    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(Panel2);
    Label1->SetCaption("选择薪工决策分析信息文档");
    Label1->SetBounds(10, 11, Label1->Width(), Label1->Height());
    Panel3 = new TPanel(this);
    Panel3->SetName("Panel3");
    Panel3->SetParent(tsOption1);
    Panel3->SetAlign(TAlign::alClient);
    Panel3->SetCaption("");
    lview02 = new TListView(this);
    lview02->SetName("lview02");
    lview02->SetParent(Panel3);
    lview02->SetAlign(TAlign::alClient);
    lview02->SetViewStyle(TViewStyle::vsReport);
    lview02->SetRowSelect(true);
    lview02->SetHotTrack(true);
    lview02->SetCursor(crHandPoint);
    lview02->SetParentFont(false);
    lview02->Font()->SetName("宋体");
    lview02->Font()->SetHeight(-13);
    lview02->Font()->SetColor(clBlack);
    TListColumn* name = lview02->Columns()->Add();
    name->SetCaption("作业名称");
    name->SetWidth(122);
    TListColumn* address = lview02->Columns()->Add();
    address->SetCaption("作业 http 地址");
    address->SetAutoSize(true);
    TListColumn* remark = lview02->Columns()->Add();
    remark->SetCaption("说明");
    remark->SetWidth(81);
    lview02->OnSelectItem = TLVSelectItemEvent(this, &TfrmKpab02::lview02SelectItem);

    // The form offers the list, the system page and an exit button.
    btnOk->SetVisible(false);
    btnOk->SetEnabled(false);
    btnCancel->SetCaption("退出");
}

void TfrmKpab02::SetProgramDefaults() {
    TfrmBaseGene::SetProgramDefaults();
    SetOptionCount(1);
}

// Runs after the base's own set-up, so this server name replaces any that the base sets.
void TfrmKpab02::BeforeServerConnect(data::TSocketConnection* connection) {
    TfrmBaseGene::BeforeServerConnect(connection);
    connection->SetServerName(kReportServerProgID);
}

// The list is loaded even when the base start-up answers false, and the base's answer is returned
// unchanged.
bool TfrmKpab02::InitForm(const Variant& context) {
    const bool started = TfrmBaseGene::InitForm(context);
    LoadDocumentList();
    return started;
}

// A backslash is added only when the base does not already end in a slash or backslash, so an
// empty base gives an address that starts with "\". For example, base "D:\Docs", company "C01" and
// code "KPAH05" give "D:\Docs\C01\KPA\KPAH05.htm". A company ID matching "ZUZove" in any case uses
// the folder "ZUZove_ZUZove".
std::string TfrmKpab02::DocumentAddress(const std::string& base, const std::string& code) const {
    std::string path = base;
    if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '\\';
    const std::string company = rtl::SameText(CompanyID, "ZUZove") ? std::string("ZUZove_ZUZove") : CompanyID;
    return path + company + "\\KPA\\" + code + ".htm";
}

// Each returned row holds the code at element 0 and the name at element 1. The base path is the
// first element of the ADMMS answer. Both answers are checked before returning, so a missing path
// and a missing list each get their own message. Items are appended to whatever the list already
// holds.
void TfrmKpab02::LoadDocumentList() {
    Variant rows, base;
    // Type "N" records no message of its own on failure. Its empty outcome clears the message
    // lists, and rows is left non-array, which the check below catches.
    CheckValueExists("ADMMB", "07", "N", -2, rows, rtl::VarArrayOf({Variant("KPAH01"), Variant("KPAH17")}));
    CheckValueExists("ADMMS", "01", "N", -1, base, rtl::VarArrayOf({Variant("")}));
    bool ok = true;
    if (!base.IsArray()) {
        ShowMessageCode("E;100252");
        ok = false;
    }
    if (!rows.IsArray()) {
        ShowMessageCode("E;100255");
        ok = false;
    }
    if (!ok) return;
    const std::string basePath = base[base.Arr().LowBound()].AsString();
    const rtl::VarArray& list = rows.Arr();
    for (int i = list.LowBound(); i <= list.HighBound(); ++i) {
        const Variant& row = list.At(i);
        TListItem* item = lview02->Items()->Add();
        item->SetCaption(row[1].AsString());
        item->SubItems()->Add(DocumentAddress(basePath, row[0].AsString()));
        item->SubItems()->Add("");
    }
}

// Deselection events are ignored. The address in the first sub-item goes to the shell's open verb.
void TfrmKpab02::lview02SelectItem(rtl::TObject*, TListItem* item, bool selected) {
    if (!selected || !item || item->SubItems()->Count() < 1) return;
    // Whether a handler exists is the desktop's business: nothing is reported here.
    os::ShellExecute(Handle(), "open", (*item->SubItems())[0], "", "", os::SW_SHOW);
}
