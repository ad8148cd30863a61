// TfrmBaseGene is written in two files. This one holds the design (components and their
// handlers), start-up, the server link, rights, the host's updates, showing, and the operations
// the derived forms complete; BaseGeneU.cpp holds the doors to the outside: messages, system
// information and look-ups through the manager's services.
#include "module/forms/base/BaseGene.h"

#include <algorithm>

#include "module/language/CodeConverter.h"
#include "module/lib/LibStrs.h"
#include "module/lib/StewardINI.h"
#include "platform/com/ComObj.h"
#include "platform/data/DBClient.h"
#include "platform/data/ObjBrkr.h"
#include "platform/data/SConnect.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"
#include "platform/rtl/CodePages.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"

using rtl::Variant;
using namespace ui;

namespace {

// Creates a component owned by the form, names it, and gives controls a parent. Non-controls such
// as menus, datasets and image lists get no parent.
template <typename T>
T* Make(TfrmBaseGene* form, const char* name, TWinControl* parent = nullptr) {
    T* c = new T(form);
    c->SetName(name);
    if constexpr (std::is_base_of_v<TControl, T>) {
        if (parent) c->SetParent(parent);
    }
    return c;
}

// Appends a named, captioned item to a popup menu's items.
TMenuItem* MenuItem(TfrmBaseGene* form, TMenu* menu, const char* name, const char* caption) {
    auto* item = Make<TMenuItem>(form, name);
    item->SetCaption(caption);
    menu->Items()->Add(item);
    return item;
}

}  // namespace

const rtl::ClassInfo& TfrmBaseGene::StaticClassInfo() {
    // Built once, on the first call. It registers WantLog (default false), the three events and
    // the handler methods under these names, with TTGForm's class information as the parent.
    static const rtl::ClassInfo info =
        rtl::ClassBuilder<TfrmBaseGene>("TfrmBaseGene", &TTGForm::StaticClassInfo())
            .Bool("WantLog", &TfrmBaseGene::WantLog, &TfrmBaseGene::SetWantLog, false)
            .Event("OnDateFieldEnter", &TfrmBaseGene::OnDateFieldEnter)
            .Event("OnDateFieldExit", &TfrmBaseGene::OnDateFieldExit)
            .Event("OnRequiredExit", &TfrmBaseGene::OnRequiredExit)
            .Method("FormCreate", &TfrmBaseGene::FormCreate)
            .Method("FormShow", &TfrmBaseGene::FormShow)
            .Method("FormResize", &TfrmBaseGene::FormResize)
            .Method("FormClose", &TfrmBaseGene::FormClose)
            .Method("btnOkClick", &TfrmBaseGene::btnOkClick)
            .Method("btnCancelClick", &TfrmBaseGene::btnCancelClick)
            .Method("pgOptionChange", &TfrmBaseGene::pgOptionChange)
            .Method("pgOptionChanging", &TfrmBaseGene::pgOptionChanging)
            .Method("tsOption2Show", &TfrmBaseGene::tsOption2Show)
            .Method("DateFieldEnter", &TfrmBaseGene::DateFieldEnter)
            .Method("DateFieldExit", &TfrmBaseGene::DateFieldExit)
            .Method("RequiredExit", &TfrmBaseGene::RequiredExit)
            .Build();
    return info;
}

TfrmBaseGene::TfrmBaseGene(rtl::TComponent* owner) : TTGForm(owner) {
    SetName("frmBaseGene");
    SetBounds(0, 0, 509, 355);
    SetPosition(TPosition::poScreenCenter);
    SetKeyPreview(true);
    // Only the maximize icon is in the border-icon bit set.
    SetBorderIcons(1 << biMaximize);
    Font()->SetName("宋体");
    Font()->SetHeight(-13);

    // The bottom-aligned panel holds the OK and Cancel buttons.
    Panel1 = Make<TPanel>(this, "Panel1", this);
    Panel1->SetHeight(43);
    Panel1->SetAlign(TAlign::alBottom);
    Panel1->SetCaption("");
    btnOk = Make<TBitBtn>(this, "btnOk", Panel1);
    btnOk->SetCaption("确定");
    btnOk->SetBounds(321, 9, 75, 25);
    btnCancel = Make<TBitBtn>(this, "btnCancel", Panel1);
    btnCancel->SetCaption("取消");
    btnCancel->SetBounds(411, 9, 75, 25);
    btnCancel->SetCancel(true);
    // Cancel is the form's cancel button and carries the cancel modal result.
    btnCancel->SetModalResult(mrCancel);

    pnlCondition = Make<TPanel>(this, "pnlCondition", this);
    pnlCondition->SetWidth(151);
    pnlCondition->SetAlign(TAlign::alLeft);
    pnlCondition->SetCaption("");
    lblCondition = Make<TLabel>(this, "lblCondition", pnlCondition);
    lblCondition->SetCaption(" 条件方案");
    lblCondition->SetAlign(TAlign::alTop);
    ToolBar1 = Make<TToolBar>(this, "ToolBar1", pnlCondition);
    ToolBar1->SetTop(20);
    ToolBar1->SetAlign(TAlign::alTop);
    btnOpen = Make<TToolButton>(this, "btnOpen", ToolBar1);
    btnOpen->SetHint("打开方案");
    btnDelete = Make<TToolButton>(this, "btnDelete", ToolBar1);
    btnDelete->SetHint("删除方案");
    ToolButton1 = Make<TToolButton>(this, "ToolButton1", ToolBar1);
    ToolButton1->SetHint("查看方式");
    lstCondition = Make<TListView>(this, "lstCondition", pnlCondition);
    lstCondition->SetAlign(TAlign::alClient);
    lstCondition->SetViewStyle(TViewStyle::vsList);

    Splitter1 = Make<TSplitter>(this, "Splitter1", this);
    // The splitter sits just right of the 151-pixel condition panel.
    Splitter1->SetLeft(151);
    Splitter1->SetAlign(TAlign::alLeft);

    pgOption = Make<TExtPageControl>(this, "pgOption", this);
    pgOption->SetHint("请输入选项条件");
    pgOption->SetAlign(TAlign::alClient);
    // Tab sheets are made without a parent and joined to the page control through SetPageControl.
    tsOption1 = Make<TTabSheet>(this, "tsOption1");
    tsOption1->SetPageControl(pgOption);
    tsOption1->SetCaption("基本选项");
    tsOption2 = Make<TTabSheet>(this, "tsOption2");
    tsOption2->SetPageControl(pgOption);
    tsOption2->SetCaption("系统选项");
    edPrintDate = Make<TMaskEdit>(this, "edPrintDate", tsOption2);
    edPrintDate->SetHint("[F2]日期快手");
    lblToday = Make<TDBLabel>(this, "lblToday", tsOption2);
    lblToday->SetCaption("制表日期");
    lblToday->SetFocusControl(edPrintDate);
    // The lookup button is tied to the print-date edit through SetF2Control.
    btnPrintDate = Make<TF2Button>(this, "btnPrintDate", tsOption2);
    btnPrintDate->SetHint("日期快手");
    btnPrintDate->SetGlyphIndex(9);
    btnPrintDate->SetF2Control(edPrintDate);

    // The server link has callbacks off. ClientDataSet1 reads provider pvdConSave through it,
    // sorted by Index1 on three fields.
    MainMidas = Make<data::TSocketConnection>(this, "MainMidas");
    MainMidas->SetSupportCallbacks(false);
    ObjBroker = Make<data::TSimpleObjectBroker>(this, "ObjBroker");
    ClientDataSet1 = Make<data::TClientDataSet>(this, "ClientDataSet1");
    ClientDataSet1->SetProviderName("pvdConSave");
    ClientDataSet1->SetRemoteServer(MainMidas);
    ClientDataSet1->AddIndex("Index1", "NCONDITION;CREATOR;PROGRAMME");
    ClientDataSet1->SetIndexName("Index1");

    muOperation = Make<TPopupMenu>(this, "muOperation");
    N2 = MenuItem(this, muOperation, "N2", "打开(&O)");
    N3 = MenuItem(this, muOperation, "N3", "删除(&D)");
    mnList = Make<TPopupMenu>(this, "mnList");
    N7 = MenuItem(this, mnList, "N7", "大型图标(&G)");
    N8 = MenuItem(this, mnList, "N8", "小型图标(&M)");
    N9 = MenuItem(this, mnList, "N9", "清单(&L)");
    N10 = MenuItem(this, mnList, "N10", "详细信息(&D)");
    lstCondition->SetPopupMenu(muOperation);
    ImageList1 = Make<TImageList>(this, "ImageList1");
    ImageList1->SetWidth(18);
    ImageList1->SetHeight(18);
    ImageList2 = Make<TImageList>(this, "ImageList2");
    ImageList2->SetWidth(24);
    ImageList2->SetHeight(24);

    // The design's handlers.
    OnCreate = rtl::TNotifyEvent(this, &TfrmBaseGene::FormCreate);
    OnShow = rtl::TNotifyEvent(this, &TfrmBaseGene::FormShow);
    OnResize = rtl::TNotifyEvent(this, &TfrmBaseGene::FormResize);
    // OnClose uses its own event type because the handler can change the close action.
    OnClose = TCloseEvent(this, &TfrmBaseGene::FormClose);
    btnOk->OnClick = rtl::TNotifyEvent(this, &TfrmBaseGene::btnOkClick);
    btnCancel->OnClick = rtl::TNotifyEvent(this, &TfrmBaseGene::btnCancelClick);
    pgOption->OnChange = rtl::TNotifyEvent(this, &TfrmBaseGene::pgOptionChange);
    // OnChanging can veto the page switch through its bool argument.
    pgOption->OnChanging = TTabChangingEvent(this, &TfrmBaseGene::pgOptionChanging);
    tsOption2->OnShow = rtl::TNotifyEvent(this, &TfrmBaseGene::tsOption2Show);
}

TfrmBaseGene::~TfrmBaseGene() = default;

void TfrmBaseGene::Loaded() {
    TTGForm::Loaded();
    // Lookup buttons are flat once the form exists.
    btnPrintDate->SetFlat(true);
}

void TfrmBaseGene::FormCreate(rtl::TObject* sender) {
    // Runs the base form's creation first, then resets the module's fields to their start values.
    TTGForm::FormCreate(sender);
    // Under system code page 950, dates use '/' as the separator.
    if (SystemCodePage() == "950") rtl::FormatSettings().DateSeparator = '/';
    Application().SetHintHidePause(500000);
    ModuleVersion = "870401-0.00.00";
    SetParentWindow(0);
    CompanyID.clear();
    ProgramID.clear();
    ProgramName.clear();
    RequiredFields.clear();
    DateFields.clear();
    // The three published events default to handlers that only clear ValidationFailed.
    OnDateFieldEnter = rtl::TNotifyEvent(this, &TfrmBaseGene::DateFieldEnter);
    OnDateFieldExit = rtl::TNotifyEvent(this, &TfrmBaseGene::DateFieldExit);
    OnRequiredExit = rtl::TNotifyEvent(this, &TfrmBaseGene::RequiredExit);
    ValidationFailed = false;
    SystemPageArranged = false;
    // LastFocused starts as the form itself until WndProc sees a focus change.
    LastFocused = this;
    PageChanging = false;
    ShowResultDialog = true;
    // Runs once the components exist, since it walks the client datasets among them.
    HookDataSetFields();
    DateRuleList.Clear();
}

// Closing frees the form rather than hiding it.
void TfrmBaseGene::FormClose(rtl::TObject*, TCloseAction& action) { action = TCloseAction::caFree; }

void TfrmBaseGene::FormResize(rtl::TObject*) {
    // The host window is repainted by the window system of its own process.
}

void TfrmBaseGene::btnOkClick(rtl::TObject*) {}

// Closing here frees the form through FormClose.
void TfrmBaseGene::btnCancelClick(rtl::TObject*) { Close(); }

// Drops the three late-bound manager services by replacing them with empty variants.
void TfrmBaseGene::ReleaseServices() {
    LookupWindow = Variant();
    Validator = Variant();
    CounterService = Variant();
}

// Clears lists and services before the base destroy. A remote connection is closed; a server
// created in this process (LocalServer) is not.
void TfrmBaseGene::Destroy() {
    SysInfo.Clear();
    ColorMemory.Clear();
    DateEventSaves.Clear();
    RequiredEventSaves.Clear();
    ReleaseServices();
    try {
        if (!LocalServer && MainMidas) MainMidas->Close();
    } catch (const std::exception&) {
        // Closing a connection that failed is no reason to keep the form.
    }
    // The server and manager references are released before the base class tears the components
    // down.
    AppServer = Variant();
    Manager = Variant();
    DateRuleList.Clear();
    TTGForm::Destroy();
}

// ---- Start-up --------------------------------------------------------------------------------

bool TfrmBaseGene::InitForm(const Variant& context) {
    // A form that already has a company ID has been started, so a second start-up is refused with
    // false.
    if (!CompanyID.empty()) return false;
    try {
        // Start-up state is reset before the context is read.
        SysInfo.Clear();
        ColorMemory.Clear();
        DateEventSaves.Clear();
        RequiredEventSaves.Clear();
        ReleaseServices();
        // Option slots start at index 1, matching the arrays BuildJobPayload makes with slot 0
        // left out.
        OptionBase = 1;
        RecordError("");
        edPrintDate->SetText("");
        HostConditions = Variant::Null();
        ConditionsByName = true;
        ConditionsApplied = false;

        // The context array holds 0 user, 1 company, 2 database, 3 host window handle, 4 host
        // data. For example, high bound 2 gives no host window and no host data.
        const int high = rtl::VarArrayHighBound(context, 1);
        HostWindow = high > 2 ? static_cast<uintptr_t>(context[3].AsInt64()) : 0;
        if (high >= 4) {
            HostData = context[4];
        } else {
            // Start-up still continues after this; the posted WM_CLOSE closes the form once the
            // message loop runs.
            ShowMessageCode("E;000038");
            Application().PostMessage(Handle(), WM_CLOSE, 0, 0);
        }
        Hide();
        UserID = context[0].AsString();
        CompanyID = context[1].AsString();
        DatabaseName = context[2].AsString();
        // Runs after the three context fields are set.
        AfterContext();

        // The form's name from its fourth character must match the first three characters of the
        // program ID, ignoring case. For example, a form named frmABCx fits program ID ABC123. A
        // mismatch closes the form but still returns true.
        if (!rtl::SameText(Name().substr(std::min<size_t>(3, Name().size()), 3), ProgramID.substr(0, 3))) {
            ShowMessageCode("E;000036");
            Application().PostMessage(Handle(), WM_CLOSE, 0, 0);
            return true;
        }

        MainMidas->Close();
        bool connected = false;
        // A connection is tried only when the configuration succeeds and BeforeServerConnect
        // leaves a server name. Otherwise the form closes and start-up returns false.
        if (ConfigureConnection(MainMidas, ObjBroker)) {
            BeforeServerConnect(MainMidas);
            if (!MainMidas->ServerName().empty()) connected = ConnectServer();
        }
        if (!connected) {
            ShowMessageCode("E;000006");
            Application().PostMessage(Handle(), WM_CLOSE, 0, 0);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // Any exception is recorded, and start-up reports failure.
        RecordError(e.what());
        return false;
    }
}

void TfrmBaseGene::AfterContext() {
    // Colors are recorded first, while the controls still hold their design colors.
    RecordColors();
    CreateManagerServices();
    try {
        ProductID = com::OleGet(Manager, "ProductID").AsInteger();
    } catch (const std::exception&) {
        // A manager without a usable ProductID falls back to 3.
        ProductID = 3;
    }
    SetProgramDefaults();
    // Must follow SetProgramDefaults, which sets the ProgramFlags that CreateLookupWindow tests.
    CreateLookupWindow();
}

void TfrmBaseGene::CreateManagerServices() {
    try {
        // If the counter or the company title fails, only the counter is dropped. The validator is
        // tried on its own.
        CounterService = com::OleCall(Manager, "Com_Counter", {});
        SysInfoValue("");
        CompanyTitle = SysInfoValue("TGK002");
    } catch (const std::exception&) {
        CounterService = Variant();
    }
    try {
        Validator = com::OleCall(Manager, "Com_Validator", {});
    } catch (const std::exception&) {
        Validator = Variant();
    }
}

void TfrmBaseGene::CreateLookupWindow() {
    // Only made when ProgramFlags has the 4 bit. With the flags as this class's SetProgramDefaults
    // leaves them (0), no lookup window is made.
    if (!(ProgramFlags & 4)) return;
    try {
        LookupWindow = com::OleCall(Manager, "Com_F2Window", {});
    } catch (const std::exception&) {
        LookupWindow = Variant();
    }
}

void TfrmBaseGene::RecordColors() {
    // Walks down the containers. A window control with children is descended into and not recorded
    // itself. Named window controls without children get their color stored under their name as
    // decimal text; non-window controls are not recorded.
    std::function<void(TWinControl*)> walk = [&](TWinControl* container) {
        for (TControl* c : container->ControlList()) {
            auto* w = dynamic_cast<TWinControl*>(c);
            if (w && w->ControlCount() > 0) {
                walk(w);
            } else if (w && !c->Name().empty()) {
                ColorMemory.SetValue(c->Name(), std::to_string(c->Color()));
            }
        }
    };
    walk(this);
}

void TfrmBaseGene::SetProgramDefaults() {
    DateFields = "edPrintDate";
    ProgramKind = "R";
    EnvCount = 9;
    ProgramFlags = 0;
    // The program ID comes from the module file name. SetOptionCount(0) then sets OptionCount from
    // OptionBase.
    SetProgramID(DeriveProgramID());
    SetOptionCount(0);
}

bool TfrmBaseGene::IsLibraryModule() const {
    // Compares the extension ignoring case: ModuleA.so is a library and ModuleA.exe is not. A name
    // without a dot has an empty extension.
    const std::string name = os::ExtractFileName(ModuleFileName);
    const size_t dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    // A shared object is this platform's library module.
    return rtl::SameText(ext, ".Dll") || rtl::SameText(ext, ".so");
}

std::string TfrmBaseGene::DeriveProgramID() const {
    const std::string name = os::ExtractFileName(ModuleFileName);
    const size_t dot = name.rfind('.');
    const int extLength = dot == std::string::npos ? 0 : static_cast<int>(name.size() - dot);
    // Drops the extension plus one more character for a library (two otherwise), keeping at least
    // six. For example, ABC1234.so gives 10 − 3 − 1 = 6, so ABC123. A short name such as AB.so is
    // kept whole, extension included.
    const int n = static_cast<int>(name.size()) - extLength - (IsLibraryModule() ? 1 : 2);
    return name.substr(0, static_cast<size_t>(std::max(n, 6)));
}

void TfrmBaseGene::SetProgramID(const std::string& code) {
    // Upper-cased, and the server class name follows it: ABC123 gives ABC123S.Class1.
    ProgramID = rtl::UpperCase(code);
    ServerClassName = ProgramID + "S.Class1";
    try {
        Variant row;
        // A missing or non-array row falls to the catch, where the ID stands in for the name and
        // logging is off.
        if (!LookupRow("ADMMB", "01", false, row, rtl::VarArrayOf({Variant(ProgramID)})) || !row.IsArray()) {
            throw rtl::Exception("program not found");
        }
        ProgramName = row[0].AsString();
        const rtl::VarArray& cells = row.Arr();
        // Logging is wanted only when element 4 exists and is Y.
        wantLog_ = cells.HighBound() >= 4 && row[4].AsString() == "Y";
        // With more than seven elements and interface code page 437, element 7 replaces the name.
        if (cells.HighBound() - cells.LowBound() + 1 > 7 && InterfaceCodePage() == "437") ProgramName = row[7].AsString();
    } catch (const std::exception&) {
        ProgramName = ProgramID;
        wantLog_ = false;
    }
    // SetCaptionText builds the window caption from CaptionBase.
    CaptionBase = ProgramName;
}

// While OptionCount is not above OptionBase, the base is added: with OptionBase 1 and OptionCount
// 0, SetOptionCount(0) gives 1. Once OptionCount exceeds the base, n is taken as it is.
void TfrmBaseGene::SetOptionCount(int n) { OptionCount = OptionBase < OptionCount ? n : n + OptionBase; }

bool TfrmBaseGene::FillEnvironment(Variant& env, int) {
    // Slots 1 to 9 are filled, so env needs a high bound of at least 9; slot 0 is left alone. The
    // count argument is ignored.
    env[1] = rtl::UpperCase(ProgramID);
    env[2] = EnvCount;
    env[3] = OptionCount;
    env[4] = CompanyID;
    env[5] = UserID;
    env[6] = DatabaseName;
    env[7] = Variant::FromDate(os::Now());
    env[8] = ServerClassName;
    env[9] = rtl::UpperCase(ProgramKind);
    return true;
}

bool TfrmBaseGene::ConfigureConnection(data::TSocketConnection* connection, data::TSimpleObjectBroker*) {
    try {
        connection->Close();
        // Pending message codes win over the configuration and are shown as the error. Otherwise
        // the first configured server's host and port are used, with no object broker. With
        // neither, nothing is set and the result is still true.
        const TStewardIniC ini;
        std::string error;
        if (!MessageCodes.empty()) {
            error = MessageCodes;
        } else if (!ini.Servers.empty()) {
            connection->SetAddress(ini.Servers[0].Host);
            connection->SetObjectBroker(nullptr);
            connection->SetPort(ini.Servers[0].Port);
        }
        if (!error.empty()) ShowMessageCode(error);
        return error.empty();
    } catch (const std::exception& e) {
        RecordError(e.what());
        return false;
    }
}

bool TfrmBaseGene::ConnectServer() {
    try {
        AppServer = Variant();
        if (MainMidas->Connected()) MainMidas->Close();
        LocalServer = MainMidas->Address() == "127.0.0.1";
        if (LocalServer) {
            const Variant server = com::CreateOleObject(MainMidas->ServerName());
            MainMidas->SetAppServer(server);
            AppServer = server;
        } else {
            MainMidas->Open();
            // Returns true even when the remote open left the link unconnected; AppServer then
            // stays empty.
            if (MainMidas->Connected()) AppServer = MainMidas->AppServer();
        }
        return true;
    } catch (const std::exception& e) {
        RecordError(e.what());
        return false;
    }
}

void TfrmBaseGene::ApplyUserRights(const Variant& rights) {
    // rights[1] is a comma list of six tokens taken by position (GetField counts from 1). Tokens 2
    // and 3 become flags only when exactly Y.
    const std::string tokens = rights[1].AsString();
    std::string t[6];
    for (int i = 0; i < 6; ++i) t[i] = GetField(tokens, ",", i + 1);
    RightToken1 = t[0];
    RightFlag2 = t[1] == "Y";
    RightFlag3 = t[2] == "Y";
    RightToken4 = t[3];
    RightToken5 = t[4];
    RightToken6 = t[5];
    RightText2 = rights[2].AsString();
    RightText3 = rights[3].AsString();
    // Characters 7 and 8 of the fourth token count as set unless they are N, and a shorter token
    // leaves them unset. For example, YYYYYYNY leaves 7 unset and 8 set.
    RightChar7Set = t[3].size() >= 7 && t[3][6] != 'N';
    RightChar8Set = t[3].size() >= 8 && t[3][7] != 'N';
    BaseLimited = PackVarList(rights[4].AsString(), rights[5]);
    // Derived forms react only after every rights field above is filled.
    AfterRightsLoaded();
}

// ---- Host updates ----------------------------------------------------------------------------

namespace {
bool NonEmptyArray(const Variant& v) { return v.IsArray() && v.Arr().ElementCount() > 0; }
// True only for a one-dimensional array whose bounds include i, so indexing with i stays in range.
bool HasIndex(const Variant& a, int i) {
    return a.IsArray() && a.Arr().DimCount() == 1 && a.Arr().LowBound() <= i && a.Arr().HighBound() >= i;
}
}  // namespace

void TfrmBaseGene::SetParams(const Variant& update) {
    // Stored even when it is not an array; a non-array update changes nothing else.
    HostConditions = update;
    if (!update.IsArray()) return;
    // Element 0 is the mode. Modes 0 and 1 let result dialogs show. An accepted update with mode
    // over 2 goes to HostModeAction. Modes 1 and 2 press OK once conditions are applied. Mode 0
    // never applies them.
    const int mode = update[0].AsInteger();
    ShowResultDialog = mode == 0 || mode == 1;
    ConditionsApplied = false;
    bool accepted = false;
    if (HasIndex(update, 1) && NonEmptyArray(update[1])) {
        const Variant& conditions = update[1];
        // Element 1 holds the by-name flag and the values. By name, the values are only checked
        // against the form's components; otherwise ApplyHostValues takes them, which answers false
        // in this class.
        ConditionsByName = conditions[0].AsBoolean();
        if (HasIndex(conditions, 1) && NonEmptyArray(conditions[1])) {
            accepted = ConditionsByName ? CheckNamedConditions(conditions[1]) : ApplyHostValues(conditions[1]);
        }
        ConditionsApplied = accepted && mode != 0;
    }
    // Display conversion runs once. Under code page 950 the caption base is also converted with
    // ToBig5 and the caption redrawn without the version mark.
    if (!Converted()) {
        ConvertForDisplay();
        if (SystemCodePage() == "950") {
            CaptionBase = TgConverter->ToBig5(CaptionBase);
            SetCaptionText(false);
        }
    }
    if (mode > 2 && accepted) {
        HostModeAction(mode);
    } else if (ConditionsApplied) {
        btnOk->Click();
    }
}

bool TfrmBaseGene::CheckNamedConditions(const Variant& values) {
    bool ok = true;
    try {
        const Variant& items = values[0];
        // Each item names a component at index 1. The first missing or unsuitable one stops the
        // check, and any exception also counts as failure.
        for (const Variant& item : items.Arr().Items()) {
            rtl::TComponent* c = FindComponent(item[1].AsString());
            // A component fits when it is a select panel or combo box, or publishes one of these
            // value properties.
            const bool fits = c && (c->InheritsFrom("TSelectPanel") || c->InheritsFrom("TCustomComboBox") ||
                                    rtl::IsPublishedProp(c, "ItemIndex") || rtl::IsPublishedProp(c, "Checked") ||
                                    rtl::IsPublishedProp(c, "Text") || rtl::IsPublishedProp(c, "Lines"));
            if (!fits) {
                ok = false;
                break;
            }
        }
    } catch (const std::exception&) {
        ok = false;
    }
    ShowMessageCode(ok ? std::string() : std::string("W;000014"));
    return ok;
}

bool TfrmBaseGene::ApplyHostValues(const Variant&) { return false; }

// ---- Showing ---------------------------------------------------------------------------------

void TfrmBaseGene::SetCaptionText(bool withVersionMark) {
    std::string caption = CaptionBase;
    // The public-version text is added only when asked and ProductID is 5. The company title
    // always follows in brackets.
    if (withVersionMark && ProductID == 5) caption += LangText(kLangPublicVer, true);
    SetCaption(caption + "[" + CompanyTitle + "]");
}

void TfrmBaseGene::FormShow(rtl::TObject* sender) {
    TTGForm::FormShow(sender);
    SetCaptionText(true);
    // pgOptionChange is called directly so the first page's first enabled control gets the focus.
    if (pgOption->PageCount() > 0) {
        pgOption->SetActivePageIndex(0);
        pgOptionChange(pgOption);
    }
    ConvertForDisplay();
    // Columns are rebuilt on every show, so repeated shows do not add more.
    lstCondition->Columns()->Clear();
    TListColumn* name = lstCondition->Columns()->Add();
    name->SetCaption(LangText(kLangProjectName, true));
    name->SetAlignment(TAlignment::taRightJustify);
    TListColumn* created = lstCondition->Columns()->Add();
    created->SetCaption(LangText(kLangCreateTime, true));
    LoadConditionSets();
}

void TfrmBaseGene::pgOptionChange(rtl::TObject*) {
    TTabSheet* page = pgOption->ActivePage();
    if (!page) return;
    // The enabled window with the lowest tab order takes the focus.
    const std::vector<TWinControl*> order = page->TabOrderList();
    // Stops at the first enabled control and focuses it only when it can take the focus and the
    // form is visible.
    for (TWinControl* c : order) {
        if (!c->Enabled()) continue;
        if (c->CanFocus() && Visible()) c->SetFocus();
        return;
    }
}

void TfrmBaseGene::pgOptionChanging(rtl::TObject*, bool& allowChange) {
    // The active control's exit handler runs while PageChanging is set, so it can tell a page
    // switch. A failed validation vetoes the switch.
    PageChanging = true;
    if (TWinControl* active = ActiveControl()) active->OnExit(active);
    PageChanging = false;
    allowChange = !ValidationFailed;
}

void TfrmBaseGene::tsOption2Show(rtl::TObject*) {
    // Arranged on the first show of the page only.
    if (SystemPageArranged) return;
    ArrangeSystemPage();
    SystemPageArranged = true;
}

void TfrmBaseGene::ArrangeSystemPage() {
    tsOption2->Font()->Assign(*Font());
    tsOption2->Font()->SetSize(9);
    // The form is kept at least 315 by 110 pixels.
    if (Height() < 110) SetHeight(110);
    if (Width() < 315) SetWidth(315);
    lblToday->SetBounds(8, 12, lblToday->Width(), lblToday->Height());
    lblToday->SetAutoSize(true);
    edPrintDate->SetBounds(60, 8, 85, edPrintDate->Height());
    btnPrintDate->AlignToControl();
}

void TfrmBaseGene::DateFieldEnter(rtl::TObject*) { ValidationFailed = false; }

void TfrmBaseGene::DateFieldExit(rtl::TObject*) { ValidationFailed = false; }

void TfrmBaseGene::RequiredExit(rtl::TObject*) { ValidationFailed = false; }

void TfrmBaseGene::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_OPENLOOKUP:
            // WM_OPENLOOKUP carries the requesting control in LParam and is handled as an F2
            // press; it does not reach the base.
            LookupKey(VK_F2, reinterpret_cast<TWinControl*>(m.LParam));
            return;
        case CM_FOCUSCHANGED:
            // Records the control named in LParam; the message still goes on to the base.
            LastFocused = reinterpret_cast<TWinControl*>(m.LParam);
            break;
        default: break;
    }
    TTGForm::WndProc(m);
}

void TfrmBaseGene::LookupKey(uint16_t, TWinControl* control) {
    // Here the lookup only focuses the control, and only when it can take the focus.
    if (control && control->CanFocus()) control->SetFocus();
}

// ---- Operations completed by the derived forms -----------------------------------------------

bool TfrmBaseGene::BuildJobPayload() {
    // Needs environment slots and either options or applied host conditions; otherwise an
    // information message is shown and false returned.
    if (!(EnvCount > 0 && (OptionCount > 0 || ConditionsApplied))) {
        ShowMessageCodeEx("I", "000003", {}, {});
        return false;
    }
    // Arrays run 0..high with slots 1..high null, so EnvCount 9 gives ten slots.
    auto fresh = [](int high) {
        Variant a = rtl::VarArrayCreate(0, high);
        for (int i = 1; i <= high; ++i) a[i] = Variant::Null();
        return a;
    };
    Variant env = fresh(EnvCount), labels = fresh(OptionCount), values = fresh(OptionCount);
    // Labels and values go to index OptionCount − OptionBase, and the Put methods add OptionBase
    // back: with OptionBase 1 and OptionCount 1, both write slot 1. The chain stops at the first
    // failure.
    if (!PutOptionLabels(labels, OptionCount - OptionBase) || !PutOptionValues(values, OptionCount - OptionBase) ||
        !FillEnvironment(env, EnvCount)) {
        return false;
    }
    // The payload is the environment, the labels and the values, in that order.
    JobPayload = rtl::VarArrayOf({env, labels, values});
    return true;
}

bool TfrmBaseGene::PutOptionLabels(Variant& labels, int index) {
    OptionLabelsPut = true;
    std::string outcome;
    try {
        // The label entry pairs the date label's caption with the edit's name.
        labels[index + OptionBase] = rtl::VarArrayOf({Variant(lblToday->Caption()), Variant("edPrintDate")});
    } catch (const std::exception&) {
        // A failure combines code E;000030 with the text of message I;000011.
        outcome = "E;000030;" + GetMessageText("I", "000011");
    }
    ShowMessageCode(outcome);
    return outcome.empty();
}

bool TfrmBaseGene::PutOptionValues(Variant& values, int index) {
    std::string outcome;
    try {
        const std::string t = rtl::Trim(edPrintDate->Text());
        const std::string sep = GetDateSeparator();
        std::string value;
        // Blank text, or text starting or ending with the separator, stays empty. Otherwise a
        // parsed date is stored as yyyymmdd, and text that parses to 0 is kept as typed.
        if (!t.empty() && !t.starts_with(sep) && !t.ends_with(sep)) {
            const rtl::TDateTime d = TextToDate(t, GetDateFormatKind(), sep);
            value = d == 0 ? t : rtl::FormatDateTime("yyyymmdd", d);
        }
        values[index + OptionBase] = value;
    } catch (const std::exception&) {
        outcome = "E;000030";
    }
    ShowMessageCode(outcome);
    return outcome.empty();
}

// Surrounding blanks are removed.
void TfrmBaseGene::SetRequiredFields(const std::string& list) { RequiredFields = rtl::Trim(list); }

// The texts of the form's client datasets: labels shown converted, and string and memo fields
// shown converted for display and stored converted back, unless they handle their text already.
void TfrmBaseGene::HookDataSetFields() {
    // Visits each component the form owns and skips those that are not client datasets.
    for (rtl::TComponent* c : ComponentList()) {
        auto* ds = dynamic_cast<data::TClientDataSet*>(c);
        if (!ds) continue;
        // Controls stay disabled while labels and events change, and are re-enabled for each
        // dataset.
        ds->DisableControls();
        for (int i = 0; i < ds->FieldCount(); ++i) {
            data::TField* f = ds->Fields(i);
            f->SetDisplayLabel(TgConverter->ToUI(Variant(f->DisplayLabel())).AsString());
            const data::TFieldType t = f->DataType();
            if (t != data::TFieldType::ftString && t != data::TFieldType::ftMemo) continue;
            // Handlers a field already has are kept; only missing ones get the converting lambdas.
            if (!f->OnGetText) {
                f->OnGetText = data::TFieldGetTextEvent::Lambda(
                    [this](data::TField* field, std::string& text, bool) {
                        text = ForDisplay(Variant(field->AsString())).AsString();
                    },
                    this);
            }
            if (!f->OnSetText) {
                f->OnSetText = data::TFieldSetTextEvent::Lambda(
                    [this](data::TField* field, const std::string& text) {
                        field->SetAsString(ToData(Variant(text)).AsString());
                    },
                    this);
            }
        }
        ds->EnableControls();
    }
}

bool TfrmBaseGene::RunServerLocally(const std::string&, const std::string&, const std::string&, const std::string&,
                                    const std::string&, const std::string&, const std::string&, const std::string&,
                                    const Variant&, int, const std::string&) {
    // Always fails in this class and records why.
    RecordError("The program's server library cannot be run in this process.");
    return false;
}

bool TfrmBaseGene::SaveConditionSet(const std::string&, const std::string&, bool) { return false; }

bool TfrmBaseGene::ApplyConditionSet(const std::string&, const std::string&) { return false; }

// True only while AppServer holds an object reference; nothing is loaded here.
bool TfrmBaseGene::LoadConditionSets() { return AppServer.Type() == rtl::VarType::Dispatch; }

void TfrmBaseGene::LoadPhrase(TWinControl* control) {
    // Without a lookup window object or a control nothing happens. An empty phrase leaves the
    // control's text as it was.
    if (LookupWindow.Type() != rtl::VarType::Dispatch || !control) return;
    try {
        std::vector<Variant> args{Variant(UserID), Variant(DatabaseName), Variant(static_cast<int64_t>(Handle()))};
        const std::string text = ForDisplay(com::OleCall(LookupWindow, "GetPhrase", args)).AsString();
        if (!text.empty()) control->SetText(text);
    } catch (const std::exception&) {
        // No phrase.
    }
}

Variant TfrmBaseGene::LookupData(const std::string& table, const std::string& queryNumber, const Variant& keys,
                                 const std::string& condition, bool optionFlag) {
    // An empty variant answers both a missing lookup window and any failure of the call.
    if (LookupWindow.Type() != rtl::VarType::Dispatch) return Variant();
    try {
        // Keys and condition are converted to data form and the reply is converted for display.
        // The request's elements are read by position, so their order matters.
        const Variant request = rtl::VarArrayOf({Variant(table), Variant(queryNumber), ToData(keys), Variant(optionFlag),
                                                 ToData(Variant(condition)), Variant(CompanyID), Variant(DatabaseName),
                                                 Variant(static_cast<int64_t>(Handle())), Variant(1), Variant(false),
                                                 Variant(ProductID), Variant(""), Variant(""), Variant(""),
                                                 Variant(rtl::WideToUtf8Lenient(BaseLimited)), Variant(RightChar8Set),
                                                 Variant(RightChar7Set), Manager, Variant(UserID)});
        return ForDisplay(com::OleCall(LookupWindow, "F2GetData", {request}));
    } catch (const std::exception&) {
        return Variant();
    }
}
