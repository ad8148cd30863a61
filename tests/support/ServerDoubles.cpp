/*
 * Recording doubles of the suite's dispatch objects. Each RecordingObject appends a CallEntry to a
 * shared CallLog before dispatching, then stores the arguments as they came back and any error
 * text; failures set with FailOn are raised before the member runs but still logged. Member names
 * are keyed upper-case, so FailOn, SetAnswer and SetScript ignore case, as CallLog's SameText
 * searches do. FakeManager builds the counter service, validator and lookup window on its own log
 * and hands them out through its Com_ members, so one log holds their calls in order.
 */
#include "tests/support/ServerDoubles.h"

#include <stdexcept>

#include "platform/rtl/SysUtils.h"

namespace kpatest {

// ---- CallLog ------------------------------------------------------------------------------

std::vector<CallEntry> CallLog::Calls(std::string_view object, std::string_view member) const {
    // Object and member match without regard to case, and matches keep log order; an empty result
    // means no such call.
    std::vector<CallEntry> found;
    for (const CallEntry& e : entries_) {
        if (rtl::SameText(e.object, object) && rtl::SameText(e.member, member)) found.push_back(e);
    }
    return found;
}

// The most recent matching call; asking for a call never made raises out_of_range naming it.
CallEntry CallLog::Last(std::string_view object, std::string_view member) const {
    const std::vector<CallEntry> calls = Calls(object, member);
    if (calls.empty()) throw std::out_of_range("no call of " + std::string(object) + "." + std::string(member));
    return calls.back();
}

std::vector<std::string> CallLog::Names() const {
    std::vector<std::string> names;
    // One "Object.member" per entry in log order, repeats kept.
    for (const CallEntry& e : entries_) names.push_back(e.object + "." + e.member);
    return names;
}

// ---- RecordingObject ----------------------------------------------------------------------

RecordingObject::RecordingObject(std::string name, std::shared_ptr<CallLog> log)
    : name_(std::move(name)), log_(std::move(log)) {}

rtl::Variant RecordingObject::Invoke(std::string_view name, com::InvokeKind kind, std::vector<rtl::Variant>& args) {
    // The entry is added before dispatch, so nested calls made by a handler are logged after it;
    // index keeps pointing at this entry for finish.
    const size_t index = log_->Add(CallEntry{name_, std::string(name), kind, args, {}, {}});
    auto finish = [&](std::string error) {
        CallEntry& e = log_->At(index);
        // args is captured by reference, so argsOut shows what handlers wrote back, such as the
        // row FakeValidator::Look puts in the fifth argument.
        e.argsOut = args;
        e.error = std::move(error);
    };
    try {
        // A failure set with FailOn is thrown as EOleException before the member runs, so the
        // member has no effect; the catch logs its message like any other error and rethrows it.
        if (auto f = failures_.find(rtl::UpperCase(name)); f != failures_.end()) throw com::EOleException(f->second);
        rtl::Variant result = com::DispatchObject::Invoke(name, kind, args);
        finish({});
        return result;
    } catch (const std::exception& e) {
        finish(e.what());
        throw;
    }
}

void RecordingObject::FailOn(std::string_view member, std::string message) {
    // Without a message the text comes from object and member: FailOn("GetPower") on the app
    // server gives "AppServer.GetPower failed".
    if (message.empty()) message = name_ + "." + std::string(member) + " failed";
    failures_[rtl::UpperCase(member)] = std::move(message);
}

void RecordingObject::Succeed(std::string_view member) { failures_.erase(rtl::UpperCase(member)); }

void RecordingObject::SetAnswer(std::string_view member, rtl::Variant value) {
    answers_[rtl::UpperCase(member)] = std::move(value);
}

void RecordingObject::SetScript(std::string_view member, Script script) {
    scripts_[rtl::UpperCase(member)] = std::move(script);
}

void RecordingObject::AnsweringMethod(std::string_view member) {
    const std::string key = rtl::UpperCase(member);
    // A non-empty script wins over the answer; with neither, the call returns an empty Variant.
    // Both are looked up at call time, so they may be set before or after this.
    Method(member, [this, key](std::vector<rtl::Variant>& args) -> rtl::Variant {
        if (auto s = scripts_.find(key); s != scripts_.end() && s->second) return s->second(args);
        auto a = answers_.find(key);
        return a == answers_.end() ? rtl::Variant() : a->second;
    });
}

// ---- FakeCounterService -------------------------------------------------------------------

FakeCounterService::FakeCounterService(std::shared_ptr<CallLog> log) : RecordingObject("CounterService", std::move(log)) {
    Method("GetSysInfo", [this](std::vector<rtl::Variant>& args) {
        com::RequireArgs(args, 1);
        const int n = static_cast<int>(sysInfo_.size());
        // Names go in row 0 and values in row 1, one column per entry: three entries give bounds
        // 0..1 by 0..2.
        rtl::Variant info = rtl::VarArrayCreate(0, 1, 0, n - 1);
        for (int i = 0; i < n; ++i) {
            info(0, i) = sysInfo_[i].first;
            info(1, i) = sysInfo_[i].second;
        }
        return info;
    });
    Method("GetCounter", [this](std::vector<rtl::Variant>& args) {
        com::RequireArgs(args, 3);
        // Only the first of the three required arguments picks the counter, ignoring case; an
        // unknown name yields an empty Variant.
        auto c = counters_.find(rtl::UpperCase(rtl::VarToStr(args[0])));
        return c == counters_.end() ? rtl::Variant() : c->second;
    });
}

void FakeCounterService::SetCounter(std::string_view name, rtl::Variant value) {
    counters_[rtl::UpperCase(name)] = std::move(value);
}

// ---- FakeValidator ------------------------------------------------------------------------

namespace {
// Only the table is upper-cased, so query and key text must match exactly: ("admmb", "07",
// "KPAH01;KPAH17") and ("ADMMB", "07", "KPAH01;KPAH17") give the same key.
std::string RowKey(std::string_view table, std::string_view query, std::string_view keyText) {
    // The unit separator cannot occur in a table name or query number.
    return rtl::UpperCase(table) + '\x1f' + std::string(query) + '\x1f' + std::string(keyText);
}
}  // namespace

FakeValidator::FakeValidator(std::shared_ptr<CallLog> log) : RecordingObject("Validator", std::move(log)) {
    Property("ProductID", [this] { return productId_; }, [this](const rtl::Variant& v) { productId_ = v; });
    Property("BaseLimited", [this] { return baseLimited_; }, [this](const rtl::Variant& v) { baseLimited_ = v; });
    Method("QueryData", [this](std::vector<rtl::Variant>& args) { return Look(args); });
    Method("CheckValue", [this](std::vector<rtl::Variant>& args) { return Look(args); });
}

std::string FakeValidator::KeyText(const rtl::Variant& keys) {
    // An array's items are joined by ';', so keys {"KPAH01", "KPAH17"} give "KPAH01;KPAH17", the
    // key text SetRow was given.
    if (!keys.IsArray()) return rtl::VarToStr(keys);
    std::string text;
    const auto& items = keys.Arr().Items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) text += ';';
        text += rtl::VarToStr(items[i]);
    }
    return text;
}

void FakeValidator::SetRow(std::string_view table, std::string_view query, std::string_view keyText,
                           std::vector<rtl::Variant> row) {
    rows_[RowKey(table, query, keyText)] = rtl::VarArrayOf(std::move(row));
}

rtl::Variant FakeValidator::Look(std::vector<rtl::Variant>& args) {
    com::RequireArgs(args, 5);
    // Table comes from the first argument, query from the second and keys from the fourth; the
    // third is not read.
    auto r = rows_.find(RowKey(rtl::VarToStr(args[0]), rtl::VarToStr(args[1]), KeyText(args[3])));
    if (r == rows_.end()) return false;  // the result argument is left as it came
    args[4] = r->second;
    return true;
}

// ---- FakeLookupWindow ---------------------------------------------------------------------

FakeLookupWindow::FakeLookupWindow(std::shared_ptr<CallLog> log) : RecordingObject("LookupWindow", std::move(log)) {
    // These members answer only from SetAnswer or SetScript.
    for (const char* member : {"F2GetData", "ShowInputDay", "GetPhrase"}) AnsweringMethod(member);
}

// ---- FakeManager --------------------------------------------------------------------------

FakeManager::FakeManager(std::shared_ptr<CallLog> log)
    : RecordingObject("Manager", log),
      counter_(std::make_shared<FakeCounterService>(log)),
      validator_(std::make_shared<FakeValidator>(log)),
      lookup_(std::make_shared<FakeLookupWindow>(log)) {
    // Each call hands out the same double, so its setup and the calls made on it last across
    // calls.
    Method("Com_Counter", [this](std::vector<rtl::Variant>&) { return com::DispatchVariant(counter_); });
    Method("Com_Validator", [this](std::vector<rtl::Variant>&) { return com::DispatchVariant(validator_); });
    Method("Com_F2Window", [this](std::vector<rtl::Variant>&) { return com::DispatchVariant(lookup_); });
    Property("ProductID", [this] { return productId_; });
    Method("GetMessage", [this](std::vector<rtl::Variant>& args) {
        com::RequireArgs(args, 2);
        const std::string type = rtl::VarToStr(args[0]);
        const std::string number = rtl::VarToStr(args[1]);
        auto m = messages_.find({type, number});
        // Type and number match with case; an unset pair answers "type;number", so GetMessage("E",
        // "12") gives "E;12".
        return rtl::Variant(m == messages_.end() ? type + ";" + number : m->second);
    });
    AnsweringMethod("CallHelp");
    AnsweringMethod("GetFileList");
}

void FakeManager::SetMessage(std::string_view type, std::string_view number, std::string text) {
    messages_[{std::string(type), std::string(number)}] = std::move(text);
}

// ---- FakeAppServer ------------------------------------------------------------------------

FakeAppServer::FakeAppServer(std::shared_ptr<CallLog> log) : RecordingObject("AppServer", std::move(log)) {
    // Every member here answers from SetAnswer or SetScript, or with an empty Variant when neither
    // is set.
    for (const char* member : {"LoadTable", "InsertConTable", "DeleteConTable", "ChangeConName", "SQLType", "GetPower",
                               "Request", "Request1", "ErrorDescript", "ExecSvrDLL", "UpdateStatus1"}) {
        AnsweringMethod(member);
    }
}

}  // namespace kpatest
