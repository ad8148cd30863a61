// The generic base form of every job form: the host's context, the start-up that connects it
// to the application server, the host's later parameter updates, and the virtual operations
// through which the derived forms specialise it.
#pragma once

#include <string>

#include "module/forms/base/TGForm.h"
#include "module/controls/DBLabel.h"
#include "module/controls/ExtPage.h"
#include "module/controls/F2Button.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variants.h"

namespace ui {
class TPageControl;
class TTabSheet;
class TLabel;
class TMaskEdit;
class TSpeedButton;
class TPanel;
class TBitBtn;
class TListView;
class TSplitter;
class TToolBar;
class TToolButton;
class TPopupMenu;
class TMenuItem;
class TImageList;
}  // namespace ui
namespace data {
class TSocketConnection;
class TSimpleObjectBroker;
class TClientDataSet;
}  // namespace data

class TfrmBaseGene : public TTGForm {
public:
    explicit TfrmBaseGene(rtl::TComponent* owner);
    ~TfrmBaseGene() override;
    static const rtl::ClassInfo& StaticClassInfo();
    const rtl::ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }

    // ---- Components of the design -----------------------------------------------------------
    TExtPageControl* pgOption;
    ui::TTabSheet* tsOption1;
    ui::TTabSheet* tsOption2;
    TDBLabel* lblToday;
    ui::TMaskEdit* edPrintDate;
    TF2Button* btnPrintDate;
    ui::TPanel* Panel1;
    ui::TBitBtn* btnOk;
    ui::TBitBtn* btnCancel;
    ui::TPanel* pnlCondition;
    ui::TLabel* lblCondition;
    ui::TToolBar* ToolBar1;
    ui::TToolButton* btnOpen;
    ui::TToolButton* btnDelete;
    ui::TToolButton* ToolButton1;
    ui::TListView* lstCondition;
    ui::TSplitter* Splitter1;
    data::TSocketConnection* MainMidas;
    data::TSimpleObjectBroker* ObjBroker;
    data::TClientDataSet* ClientDataSet1;
    ui::TPopupMenu* muOperation;
    ui::TMenuItem* N2;
    ui::TMenuItem* N3;
    ui::TPopupMenu* mnList;
    ui::TMenuItem* N7;
    ui::TMenuItem* N8;
    ui::TMenuItem* N9;
    ui::TMenuItem* N10;
    ui::TImageList* ImageList1;
    ui::TImageList* ImageList2;

    // ---- Fields ------------------------------------------------------------------------------
    // Texts are byte strings unless said otherwise.

    // The host's context (InitForm) and the manager's late-bound services.
    rtl::Variant Manager;         // the host's manager object, copied in by the controller
    rtl::Variant LookupWindow;    // Manager's Com_F2Window; created only when ProgramFlags has 4
    rtl::Variant Validator;       // Manager's Com_Validator (master-table checks)
    rtl::Variant CounterService;  // Manager's Com_Counter (system information, counters)
    std::string UserID;           // context element 0: the login user, stored as CREATOR
    std::string CompanyID;        // context element 1: the company, stored as COMPANY
    std::string DatabaseName;     // context element 2: the company database ("name.." prefixes tables)
    uintptr_t HostWindow = 0;     // context element 3: the host's window, or 0
    rtl::Variant HostData;        // context element 4, stored only
    int ProductID = 3;            // Manager's ProductID; 3 when it cannot be read
    std::string CompanyTitle;     // system information TGK002, shown in the caption

    // The application server and the cached system information.
    rtl::Variant AppServer;       // the application server object
    bool LocalServer = false;     // AppServer was created in-process (address 127.0.0.1)
    rtl::TStringList SysInfo;     // system information read so far, Name=Value
    int DateFormatKind = 1;       // cached date format kind, 1..5
    std::string DateSeparator = "/";

    // The program this form runs.
    std::string ProgramID;        // upper-case program code, e.g. KPAB02
    std::string ProgramName;      // from table ADMMB, reported to the host
    std::string ProgramKind;      // one letter, "R" in the base form
    uint8_t ProgramFlags = 0;     // bit value 4: the program wants the lookup window
    std::string ServerClassName;  // ProgramID + "S.Class1": the program's server object
    std::string ModuleVersion;    // reported to the host through the controller
    std::string ModuleFileName;   // full path of the module file
    std::string CaptionBase;      // the caption before the company title; starts as ProgramName

    // The job payload [environment, option labels, option values] sent to the server.
    rtl::Variant JobPayload;
    int EnvCount = 9;             // highest index of the environment array (12 in the option form)
    int OptionCount = 0;          // highest index of the two option arrays
    int OptionBase = 1;           // first option index, always 1
    bool OptionLabelsPut = false;  // PutOptionLabels has run
    std::string OptionPropertyList;  // "component.property;" entries that make up a condition set
    rtl::TStringList DateRuleList;   // dynamic-date rules of date fields, saved with a condition set

    // The host's conditions and the outcome of the run.
    rtl::Variant HostConditions;     // the last update record from the host
    bool ConditionsByName = true;    // the host addresses conditions by component name
    bool ConditionsApplied = false;  // the host's conditions were accepted and a run was asked for
    bool ShowResultDialog = true;    // show the submission result in a dialog
    rtl::Variant ResultValue;        // result text of the last submission, read by the controller
    int ResultCode = 0;              // 0 nothing, 1 submitted, 2 cancelled; read by the controller
    std::string MessageCodes, MessageTexts;  // message accumulators of ShowMessageCode/RecordError

    // The user's rights (ApplyUserRights): element 1 of the rights record is six comma tokens.
    std::string RightToken1;             // token 1, stored only
    bool RightFlag2 = false;             // token 2 is "Y"
    bool RightFlag3 = false;             // token 3 is "Y"
    std::string RightToken4;             // token 4, stored only; its characters 7 and 8 are flags:
    bool RightChar7Set = false;          //   character 7 of token 4 is there and not "N"
    bool RightChar8Set = false;          //   character 8 of token 4 is there and not "N"
    std::string RightToken5, RightToken6;  // tokens 5 and 6, stored only
    std::string RightText2, RightText3;    // elements 2 and 3 of the rights record, stored only
    std::u16string BaseLimited;          // data restriction: element 4, #3, count and items of element 5

    // Field checks while the focus moves: date fields, required fields and their saved handlers.
    std::string DateFields;              // comma list of the date edits
    rtl::TStringList DateEventSaves;     // the date edits' own OnEnter/OnExit, saved when hooked
    rtl::TNotifyEvent OnDateFieldEnter;  // hooked onto date edits; the base form's own by default
    rtl::TNotifyEvent OnDateFieldExit;
    std::string RequiredFields;          // required-field entries
    rtl::TStringList RequiredEventSaves;  // the run buttons' own OnClick, saved when hooked
    rtl::TNotifyEvent OnRequiredExit;    // hooked for required-field checks; the base form's own by default
    bool ValidationFailed = false;       // a field check failed during the current focus change
    ui::TWinControl* LastFocused = nullptr;  // the control that last had the focus; focus returns there after a message
    rtl::TStringList ColorMemory;        // the colours the controls had at start-up, Name=colour
    bool PageChanging = false;           // the option page is being changed (warnings stay silent)
    bool SystemPageArranged = false;     // ArrangeSystemPage has run

    bool WantLog() const noexcept { return wantLog_; }  // the program's ADMMB row asks for a log
    void SetWantLog(bool v) noexcept { wantLog_ = v; }

    // ---- Interfaces --------------------------------------------------------------------------
    void SetModuleFile(const std::string& path) { ModuleFileName = path; }
    void SetParams(const rtl::Variant& update);
    void ApplyUserRights(const rtl::Variant& rights);
    bool ConfigureConnection(data::TSocketConnection* connection, data::TSimpleObjectBroker* broker);
    bool ConnectServer();
    void SetProgramID(const std::string& code);
    void SetOptionCount(int n);
    std::string DeriveProgramID() const;
    bool IsLibraryModule() const;
    bool CheckNamedConditions(const rtl::Variant& values);

    // ---- Virtual operations, in slot order ---------------------------------------------------
    virtual void ArrangeSystemPage();
    virtual bool BuildJobPayload();
    virtual void SetProgramDefaults();
    virtual void LoadPhrase(ui::TWinControl* control);
    virtual void SetRequiredFields(const std::string& list);
    virtual bool RunServerLocally(const std::string& jobNumber, const std::string& programCode, const std::string& text,
                                  const std::string& companyCode, const std::string& userCode,
                                  const std::string& serverClassName, const std::string& programKind,
                                  const std::string& databaseName, const rtl::Variant& optionValues, int number,
                                  const std::string& subJobNumber);
    virtual void HookDataSetFields();
    virtual void AfterContext();
    virtual bool InitForm(const rtl::Variant& context);
    virtual bool PutOptionValues(rtl::Variant& values, int index);
    virtual bool ApplyHostValues(const rtl::Variant& values);
    virtual bool FillEnvironment(rtl::Variant& env, int count);
    virtual bool PutOptionLabels(rtl::Variant& labels, int index);
    virtual void AfterRightsLoaded() {}
    virtual rtl::Variant LookupData(const std::string& table, const std::string& queryNumber, const rtl::Variant& keys,
                                    const std::string& condition, bool optionFlag);
    virtual void BeforeServerConnect(data::TSocketConnection* connection) {}
    virtual bool SaveConditionSet(const std::string& properties, const std::string& name, bool flag);
    virtual bool ApplyConditionSet(const std::string& properties, const std::string& values);
    virtual bool LoadConditionSets();
    virtual bool AfterConditionSetOpened() { return true; }
    virtual bool HostModeAction(int mode) { return true; }
    virtual void BeforeValueApplied(rtl::TComponent* component, const std::string& value) {}
    virtual void AfterValueApplied(rtl::TComponent* component, const std::string& value) {}

    // Outside the slot table.
    virtual void LookupKey(uint16_t key, ui::TWinControl* control);
    virtual void CreateManagerServices();
    virtual void CreateLookupWindow();

    // ---- Messages (the message catalogue) ----------------------------------------------------
    void ShowMessageCode(const std::string& code);
    void RecordError(const std::string& text);
    std::string GetMessageText(const std::string& type, const std::string& number);
    int ShowMessageCodeEx(const std::string& type, const std::string& number, const ui::TMsgDlgButtons& buttons,
                          const std::vector<rtl::Variant>& arguments);
    int ShowDialog(const std::string& text, ui::TMsgDlgType type, const ui::TMsgDlgButtons& buttons);

    // ---- Data helpers ------------------------------------------------------------------------
    // A value received from the server for display, and one sent to it in the data encoding.
    rtl::Variant ForDisplay(const rtl::Variant& value) const;
    rtl::Variant ToData(const rtl::Variant& value) const;
    std::string SysInfoValue(const std::string& name);
    int GetDateFormatKind();
    std::string GetDateSeparator();
    bool LookupRow(const std::string& table, const std::string& queryNumber, bool queryMode, rtl::Variant& row,
                   const rtl::Variant& keys);
    rtl::Variant GetCounter(const std::string& name, const rtl::Variant& keys);
    // A master-table check with the message of the type letter ("E", "W"; others show none).
    // column -2 queries and answers the whole result, -1 checks and answers the whole row,
    // 0 or more checks and answers that column.
    bool CheckValueExists(const std::string& table, const std::string& queryNumber, const std::string& typeLetter,
                          int column, rtl::Variant& value, const rtl::Variant& keys);

    // The caption as shown: CaptionBase, the public-version mark, the company title.
    void SetCaptionText(bool withVersionMark);

    // ---- Handlers ----------------------------------------------------------------------------
    void FormCreate(rtl::TObject* sender) override;
    void FormShow(rtl::TObject* sender) override;
    void FormResize(rtl::TObject* sender);
    void FormClose(rtl::TObject* sender, ui::TCloseAction& action);
    void btnOkClick(rtl::TObject* sender);
    void btnCancelClick(rtl::TObject* sender);
    void pgOptionChange(rtl::TObject* sender);
    void pgOptionChanging(rtl::TObject* sender, bool& allowChange);
    void tsOption2Show(rtl::TObject* sender);
    void DateFieldEnter(rtl::TObject* sender);
    void DateFieldExit(rtl::TObject* sender);
    void RequiredExit(rtl::TObject* sender);

    void WndProc(ui::TMessage& m) override;

protected:
    void Destroy() override;
    void Loaded() override;
    void RecordColors();

private:
    void ReleaseServices();
    bool wantLog_ = false;
};
