// TfrmBaseGene is written in two files. This one holds the doors to the outside: message texts
// and dialogs, system information, master-table look-ups and counters, all through the
// manager's late-bound services; BaseGene.cpp holds the design, start-up, server link and the
// host's updates.
#include "module/forms/base/BaseGene.h"

#include "module/language/CodeConverter.h"
#include "module/lib/LibStrs.h"
#include "platform/com/ComObj.h"
#include "platform/ui/Buttons.h"

using rtl::Variant;
using namespace ui;

// ---- Messages --------------------------------------------------------------------------------

namespace {

// Maps the type letter of a message code such as "E;100252" to the dialog kind. C, D and W all
// give a warning. Any other letter, including an empty one, gives a custom dialog.
TMsgDlgType DialogTypeOf(const std::string& letter) {
    if (letter == "C" || letter == "D" || letter == "W") return TMsgDlgType::mtWarning;
    if (letter == "E") return TMsgDlgType::mtError;
    if (letter == "I") return TMsgDlgType::mtInformation;
    if (letter == "Q") return TMsgDlgType::mtConfirmation;
    return TMsgDlgType::mtCustom;
}

// Appends text and a "; " separator only when the list does not already contain it anywhere, even
// inside a longer entry. With a list of "Bad code; ", appending "Bad code" again, or just "Bad",
// leaves the list unchanged.
void AppendOnce(std::string& list, const std::string& text) {
    if (list.find(text) == std::string::npos) list += text + "; ";
}

}  // namespace

// ---- Conversion between the data and the display --------------------------------------------

Variant TfrmBaseGene::ForDisplay(const Variant& value) const {
    // Before the form is converted, values are passed on unchanged: the whole-form conversion
    // converts what they fill in. When that conversion converts no text (a Simplified interface
    // over Traditional data), they are converted here at once, or they would never be.
    const int caption = TgConverter->CaptionConvertType();
    if (Converted() || (caption != kBig5ToGB && caption != kGBToBig5)) return TgConverter->DBToUI(value);
    return value;
}

// Applies the reverse of the data conversion whether or not the form has been converted yet.
// UIToDB gives the value back unchanged if the conversion throws.
Variant TfrmBaseGene::ToData(const Variant& value) const { return TgConverter->UIToDB(value); }

// Asks the manager's late-bound GetMessage for the text. When the manager is not a dispatch
// object, or the call throws, a fallback text naming the type and ID is used instead. Either text
// then goes through the caption conversion.
std::string TfrmBaseGene::GetMessageText(const std::string& type, const std::string& number) {
    std::string text;
    bool found = false;
    if (Manager.Type() == rtl::VarType::Dispatch) {
        try {
            text = com::OleCall(Manager, "GetMessage", {Variant(type), Variant(number)}).AsString();
            found = true;
        } catch (const std::exception&) {
            // Answered below like a missing manager.
        }
    }
    if (!found) text = rtl::Format("Can not Get Message\rType= %s, ID= %s ", {Variant(type), Variant(number)});
    return TgConverter->ConvertString(TgConverter->CaptionConvertType(), text);
}

// A code reads type;number;arg1;...;arg10. It is always recorded, but a dialog appears only when
// the number is a positive integer. "E;100252" is shown. For "E;-1" or "W;X5" the first character
// of the number is dropped before the look-up, so "-1" looks up "1". Neither of these is shown. An
// empty code clears both lists.
void TfrmBaseGene::ShowMessageCode(const std::string& code) {
    // While the Cancel button holds the focus, nothing is recorded or shown, and an empty code
    // does not clear the lists either.
    if (ActiveControl() == btnCancel && btnCancel) return;
    if (code.empty()) {
        MessageCodes.clear();
        MessageTexts.clear();
        return;
    }
    MessageCodes += code + "; ";
    const std::string type = GetField(code, ";", 1);
    std::string number = GetField(code, ";", 2);
    const bool show = rtl::StrToIntDef(number, 0) > 0;
    // Fields 3 to 12 of the code become the ten string arguments, whatever placeholders the
    // message text actually has.
    std::vector<Variant> args(10, Variant(std::string()));
    for (int i = 0; i < 10; ++i) args[static_cast<size_t>(i)] = GetField(code, ";", i + 3);
    if (!show && !number.empty()) number.erase(0, 1);
    const std::string raw = GetMessageText(type, number);
    std::string text;
    // When the placeholders do not fit the arguments, the raw text is kept, followed by a line
    // break and each argument with ";".
    try {
        text = rtl::Format(raw, args);
    } catch (const std::exception&) {
        text = raw + "\r";
        for (const Variant& a : args) text += a.AsString() + ";";
    }
    AppendOnce(MessageTexts, text);
    // The text is recorded whether or not it is shown, so MessageTexts also holds the codes that
    // were handled silently.
    if (show) ShowDialog(text, DialogTypeOf(type), {TMsgDlgBtn::mbOK});
}

// Records a free error text under the code "E;-1" without showing it. The untrimmed text is what
// gets stored. A text that is blank after trimming clears both lists instead.
void TfrmBaseGene::RecordError(const std::string& text) {
    if (ActiveControl() == btnCancel && btnCancel) return;
    const std::string t = rtl::Trim(text);
    if (t.empty()) {
        MessageCodes.clear();
        MessageTexts.clear();
        return;
    }
    MessageCodes += "E;-1; ";
    AppendOnce(MessageTexts, text);
}

// Shows a message at once without recording it, and returns the dialog's result. When no buttons
// are given, C, Q and W get OK and Cancel, D gets Yes, No and Cancel, and any other type gets OK
// alone.
int TfrmBaseGene::ShowMessageCodeEx(const std::string& type, const std::string& number, const TMsgDlgButtons& buttons,
                                    const std::vector<Variant>& arguments) {
    std::string text = GetMessageText(type, number);
    try {
        text = rtl::Format(text, arguments);
    } catch (const std::exception&) {
        // The raw text is shown.
    }
    TMsgDlgButtons shown = buttons;
    if (shown.empty()) {
        if (type == "C" || type == "Q" || type == "W") {
            shown = {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel};
        } else if (type == "D") {
            shown = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};
        } else {
            shown = {TMsgDlgBtn::mbOK};
        }
    }
    return ShowDialog(text, DialogTypeOf(type), shown);
}

// While a page is changing, only errors are shown; anything else returns 0 at once. Outside the
// English interface, the buttons take their captions from ButtonCaption, converted for the
// interface. The dialog is freed whether ShowModal returns or throws.
int TfrmBaseGene::ShowDialog(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons) {
    if (PageChanging && type != TMsgDlgType::mtError) return 0;
    TMessageForm* dlg = CreateMessageDialog(text, type, buttons);
    int result;
    try {
        dlg->SetCaption(Caption());
        if (InterfaceCodePage() != "437") {
            for (TButton* b : dlg->Buttons()) {
                b->SetCaption(TgConverter->ConvertString(TgConverter->CaptionConvertType(), ButtonCaption(b->Name())));
            }
        }
        TCodeConverter::ApplyChineseFont(TgConverter->CaptionConvertType(), dlg->Font());
        result = dlg->ShowModal();
    } catch (...) {
        dlg->Free();
        throw;
    }
    dlg->Free();
    // Once the dialog is gone, a left-button-up message is posted to the control that has the
    // focus.
    if (TWinControl* active = ActiveControl()) Application().PostMessage(active->Handle(), WM_LBUTTONUP, 0, 0);
    // After an error, the focus goes back to LastFocused, but only when that is another control
    // and it can still take the focus.
    if (type == TMsgDlgType::mtError && LastFocused && LastFocused != this && LastFocused->CanFocus()) {
        LastFocused->SetFocus();
    }
    return result;
}

// ---- System information and look-ups ---------------------------------------------------------

std::string TfrmBaseGene::SysInfoValue(const std::string& name) {
    // With a name, the value comes from the cached SysInfo list. With an empty name, the cache is
    // refilled from the counter service's GetSysInfo for the company, and the result stays empty.
    std::string result;
    try {
        if (!name.empty()) {
            result = SysInfo.Values(name);
        } else if (CounterService.Type() == rtl::VarType::Dispatch) {
            std::vector<Variant> args{Variant(CompanyID)};
            const Variant info = com::OleCall(CounterService, "GetSysInfo", args);
            const rtl::VarArray& a = info.Arr();
            // The answer holds one setting per column of the second dimension: the first row gives
            // its name and the next row its value.
            for (int i = a.LowBound(2); i <= a.HighBound(2); ++i) {
                SysInfo.SetValue(a.At(a.LowBound(1), i).AsString(), a.At(a.LowBound(1) + 1, i).AsString());
            }
        }
    } catch (const std::exception&) {
        result.clear();
    }
    // An empty or missing value falls back to a built-in category caption, matched
    // case-insensitively: Sys007 gives the first, Sys008 the second, Sys009 the third and Sys010
    // the fourth. The captions are English under the 437 interface.
    if (result.empty()) {
        static const char* const english[] = {"Inv.Cate.1", "Inv.Cate.2", "Inv.Cate.3", "Inv.Cate.4"};
        static const char* const chinese[] = {"商品分类方式一", "商品分类方式二", "商品分类方式三", "商品分类方式四"};
        const std::string upper = rtl::UpperCase(name);
        for (int i = 0; i < 4; ++i) {
            if (upper == "SYS00" + std::to_string(7 + i) || (i == 3 && upper == "SYS010")) {
                return InterfaceCodePage() == "437" ? english[i] : chinese[i];
            }
        }
    }
    // Values that were found go through ForDisplay. The built-in captions above are returned
    // without it.
    return result.empty() ? result : ForDisplay(Variant(result)).AsString();
}

// Setting Sys001 as an integer, 1 when it is missing or not a number, also cached in
// DateFormatKind.
int TfrmBaseGene::GetDateFormatKind() {
    const int kind = rtl::StrToIntDef(SysInfoValue("Sys001"), 1);
    DateFormatKind = kind;
    return kind;
}

// Setting Sys002, "/" when it is empty, also cached in DateSeparator.
std::string TfrmBaseGene::GetDateSeparator() {
    std::string sep = SysInfoValue("Sys002");
    if (sep.empty()) sep = "/";
    DateSeparator = sep;
    return sep;
}

// Calls the validator's QueryData in query mode and CheckValue otherwise, with the keys converted
// for the data. ProductID and BaseLimited are each set in their own try, so failing to set one
// does not stop the other. The row is read back from the fifth argument and converted for display.
// With no validator, or when the call throws, the answer is false and row is left as it was.
bool TfrmBaseGene::LookupRow(const std::string& table, const std::string& queryNumber, bool queryMode, Variant& row,
                             const Variant& keys) {
    const Variant dataKeys = ToData(keys);
    if (Validator.Type() != rtl::VarType::Dispatch) return false;
    try {
        com::OleSet(Validator, "ProductID", Variant(ProductID));
    } catch (const std::exception&) {
    }
    try {
        com::OleSet(Validator, "BaseLimited", Variant(BaseLimited));
    } catch (const std::exception&) {
    }
    try {
        std::vector<Variant> args{Variant(table), Variant(queryNumber), Variant(DatabaseName), dataKeys, row};
        const bool found = com::OleCall(Validator, queryMode ? "QueryData" : "CheckValue", args).AsBoolean();
        row = ForDisplay(args[4]);
        return found;
    } catch (const std::exception&) {
        return false;
    }
}

// The counter service's answer for the counter, with the name upper-cased and the company and
// database passed as one two-element array. An empty Variant comes back when there is no service
// or the call throws.
Variant TfrmBaseGene::GetCounter(const std::string& name, const Variant& keys) {
    if (CounterService.Type() != rtl::VarType::Dispatch) return Variant();
    try {
        std::vector<Variant> args{Variant(rtl::UpperCase(name)), keys,
                                  rtl::VarArrayOf({Variant(CompanyID), Variant(DatabaseName)})};
        return ForDisplay(com::OleCall(CounterService, "GetCounter", args));
    } catch (const std::exception&) {
        return Variant();
    }
}

// Puts the result in value. That is the element at column when the row is a one-dimensional array
// and column lies within its bounds, otherwise the whole row; -2 selects query mode. A failed
// look-up returns false and, for type E or W, records and shows a message, since its number is
// positive. With no keys (Empty, Null or an empty array), value is cleared and the answer is true.
// While Cancel has the focus, value is left untouched.
bool TfrmBaseGene::CheckValueExists(const std::string& table, const std::string& queryNumber,
                                    const std::string& typeLetter, int column, Variant& value, const Variant& keys) {
    if (btnCancel && ActiveControl() == btnCancel) return true;
    std::string outcome;
    const bool hasKeys = !keys.IsEmpty() && !keys.IsNull() && !(keys.IsArray() && keys.Arr().ElementCount() == 0);
    bool result = true;
    if (!hasKeys) value = Variant();
    if (hasKeys) {
        Variant row;
        if (!LookupRow(table, queryNumber, column == -2, row, keys)) {
            if (typeLetter == "E") outcome = "E;000001;" + GetMessageText("I", "000008");
            if (typeLetter == "W") outcome = "W;000004;" + GetMessageText("I", "000008");
            result = false;
        } else {
            value = Variant();
            if (!row.IsEmpty() && !row.IsNull()) {
                const bool whole = !row.IsArray() || row.Arr().DimCount() != 1 || column < row.Arr().LowBound() ||
                                   column > row.Arr().HighBound();
                value = whole ? row : row[column];
            }
        }
    }
    // An empty outcome, after a success or for a type letter other than E or W, clears
    // MessageCodes and MessageTexts, so a passing check also wipes out earlier messages.
    ShowMessageCode(outcome);
    return result;
}
