/*
 * Runs a parsed script against one module controller, writing each result, event and error as one
 * JSON line. Run drives CommandLoop, which reads commands, passes them through Execute and
 * Dispatch, then delivers posted messages. When the module shows a form modally, the runner
 * installed by the constructor enters RunModalForm, which nests another CommandLoop on the modal_
 * stack so that later commands act on that form. Every level shares the queued answers, the last_
 * results and aborted_. Without keepGoing, Fail mutes output and throws Abort; RunModalForm stops
 * it at the module boundary, and the CheckAbort calls that follow module calls raise it again.
 */
#include "host/launcher/Session.h"

#include <cstdio>

#include "host/launcher/FormAccess.h"
#include "host/json/VariantJson.h"
#include "platform/os/Environment.h"
#include "platform/os/Files.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/WindowSystem.h"

namespace launcher {

namespace {

// Failures found by the launcher itself; Execute reports their message unchanged, without an
// exception class name.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Names for the known event codes; for any other code the event line gets no "name" field.
const char* EventName(int32_t code) {
    switch (code) {
        case kEventFormCreate: return "FormCreate";
        case kEventFormShow: return "FormShow";
        case kEventFormHide: return "FormHide";
        case kEventFormDestroy: return "FormDestroy";
        case kEventFormNotify: return "FormNotify";
        default: return nullptr;
    }
}

// Wraps a value as an object whose single member is key, as used for every result, dump, dialog
// and modal-form line.
hostjson::Json One(const std::string& key, hostjson::Json value) {
    hostjson::Json j = hostjson::Json::Object();
    j.Set(key, std::move(value));
    return j;
}

// The results that expect can check, besides properties.
constexpr const char* kExpectable[] = {"create", "update", "exec", "modal", "visible", "info", "version",
                                       "freed", "event", "dialog", "ResultCode", "ResultValue"};

}  // namespace

// Muting drops lines silently. Each written line is flushed so that a process reading a pipe sees
// it while the session still runs.
void Output::Write(const hostjson::Json& line) {
    if (muted_) return;
    out_ << line.Dump() << '\n';
    out_.flush();
}

Session::Session(TDLLBaseController* controller, SessionSettings settings, FormLocator locator, std::ostream& out,
                 std::ostream& err)
    : ctl_(controller), settings_(std::move(settings)), locator_(std::move(locator)), out_(out), err_(err) {
    // Both hooks capture this, so they must not outlive the session; the destructor removes the
    // modal runner.
    ctl_->OnEvent = TDLLEvent::Lambda([this](int32_t code, TDLLBaseController* sender) { OnEvent(code, sender); }, this);
    ui::WindowSystem().SetModalRunner([this](ui::TCustomForm& form) { RunModalForm(form); });
}

Session::~Session() {
    if (ctl_) {
        // A controller still held here means Run did not finish; it is freed with output muted so
        // that no more lines appear.
        out_.Mute();
        FreeController();
    }
    ui::WindowSystem().SetModalRunner({});
}

int Session::Run(ScriptReader& script) {
    script_ = &script;
    try {
        // nullptr makes this the top-level loop, not tied to any modal form.
        CommandLoop(nullptr);
        DeliverMessages();
        // Only the oldest unused answer is reported; with keepGoing Fail returns and the remaining
        // answers are not reported.
        if (!answers_.empty()) {
            const PendingAnswer a = answers_.front();
            Fail(a.line, a.text, "no dialog came for this answer");
        }
    } catch (const Abort&) {
    }
    if (aborted_) out_.Mute();
    // The launcher's part at the end: free the controller (and with it an open form).
    FreeController();
    // Written after the controller is freed, so it carries the snapshot taken during deletion;
    // after an abort the output is muted and this line does not appear.
    hostjson::Json result = hostjson::Json::Object();
    result.Set("ResultCode", resultCode_);
    result.Set("ResultValue", hostjson::VariantToJson(resultValue_));
    out_.Write(result);
    // 2 for any reported error, whether or not it stopped the script.
    return aborted_ || hadError_ ? 2 : 0;
}

// ---- The command loop --------------------------------------------------------------------------

void Session::CommandLoop(ui::TCustomForm* modalForm) {
    // A modal form that disappears under the loop (freed by the module) ends it too.
    const uintptr_t handle = modalForm ? modalForm->Handle() : 0;
    for (;;) {
        CheckAbort();
        // The handle is tested first, so a freed form is never asked for its ModalResult; a modal
        // result that has been set, for instance by a pressed button or Close, hands control back
        // to the module.
        if (modalForm && (!ui::WindowSystem().IsWindow(handle) || modalForm->ModalResult() != ui::mrNone)) return;
        std::optional<Command> cmd;
        try {
            cmd = script_->Next();
        } catch (const ScriptError& e) {
            Fail(e.Line(), e.Text(), e.what());
            // Only the keep-going case reaches this: the bad line was already consumed, so reading
            // resumes at the next one.
            continue;
        }
        // The end of the script ends this level; in a nested loop RunModalForm then deals with the
        // form that is still open.
        if (!cmd) return;
        Execute(*cmd);
        // Messages posted by the command are handled right after it, when SafeToDeliver allows.
        DeliverMessages();
    }
}

void Session::Execute(const Command& cmd) {
    // With tracing on, each command is echoed as a JSON line before it runs, so its results follow
    // it.
    if (settings_.trace) {
        hostjson::Json t = hostjson::Json::Object();
        t.Set("line", cmd.line);
        t.Set("command", cmd.text);
        out_.Write(t);
    }
    try {
        Dispatch(cmd);
    } catch (const Abort&) {
        // Abort must reach Run or RunModalForm untouched; the handlers below would otherwise
        // report it a second time.
        throw;
    } catch (const ActionError& e) {
        Fail(cmd.line, cmd.text, e.what());
    } catch (const CommandError& e) {
        Fail(cmd.line, cmd.text, e.what());
    } catch (const hostjson::JsonError& e) {
        Fail(cmd.line, cmd.text, e.what());
    } catch (const std::exception& e) {
        // Raised by the module or the platform: its class tells what kind of failure it was.
        Fail(cmd.line, cmd.text, rtl::ExceptionClassName(e) + ": " + e.what());
    } catch (...) {
        Fail(cmd.line, cmd.text, "an exception of unknown type");
    }
}

// Reports on both streams: a JSON object with error, line and command on the output, and on err a
// message followed by the echoed line, such as "    7 | click btnOk". With keepGoing it only sets
// hadError_ and returns, so callers carry on. Otherwise it sets aborted_, silences the output and
// throws Abort.
void Session::Fail(int line, const std::string& text, const std::string& message) {
    hostjson::Json e = hostjson::Json::Object();
    e.Set("error", message);
    e.Set("line", line);
    e.Set("command", text);
    out_.Write(e);
    err_ << "kpa-launcher: line " << line << ": " << message << "\n    " << line << " | " << text << "\n";
    err_.flush();
    if (settings_.keepGoing) {
        hadError_ = true;
        return;
    }
    aborted_ = true;
    out_.Mute();
    throw Abort{};
}

void Session::CheckAbort() const {
    if (aborted_) throw Abort{};
}

// Posted messages (close requests, releases) may free a form. They are delivered only when no
// operation of the module is in progress below the command loop: at the top, or in the modal
// run of the controller's own form. Inside a dialog the module is in the middle of something,
// and freeing its form there would pull it from under the module.
bool Session::SafeToDeliver() const {
    // An empty stack counts as the top level; any modal run other than the controller's own form
    // blocks delivery.
    for (const ModalRun& m : modal_) {
        if (!m.own) return false;
    }
    return true;
}

void Session::DeliverMessages() {
    if (SafeToDeliver()) ui::WindowSystem().ProcessMessages();
}

// ---- What the module reports -------------------------------------------------------------------

void Session::OnEvent(int32_t code, TDLLBaseController* sender) {
    try {
        hostjson::Json e = hostjson::Json::Object();
        e.Set("event", code);
        if (const char* name = EventName(code)) e.Set("name", name);
        // On destroy the result is snapshotted before the form goes, so the event line and later
        // ResultCode or ResultValue checks see the final values.
        if (code == kEventFormDestroy && sender) {
            Snapshot(*sender);
            e.Set("ResultCode", resultCode_);
            e.Set("ResultValue", hostjson::VariantToJson(resultValue_));
        }
        out_.Write(e);
        // Kept for "expect event", which compares the most recent code.
        last_["event"] = hostjson::Json(code);
    } catch (...) {
        // Nothing may escape into the module.
    }
}

void Session::RunModalForm(ui::TCustomForm& form) {
    // After an error nothing more is read: every modal form is cancelled.
    if (aborted_) {
        form.SetModalResult(ui::mrCancel);
        return;
    }
    const bool dialog = IsMessageDialog(form);
    try {
        if (dialog) {
            hostjson::Json d = DialogToJson(form);
            // Only the dialog's text is kept for "expect dialog"; the full dialog object goes to
            // the output.
            last_["dialog"] = d.At("text");
            out_.Write(One("dialog", std::move(d)));
        } else {
            hostjson::Json f = hostjson::Json::Object();
            f.Set("name", form.Name());
            f.Set("class", form.ClassName());
            f.Set("caption", form.Caption());
            out_.Write(One("modal-form", std::move(f)));
        }
        // A queued answer is tried first, and if its button closes the dialog no commands are read
        // inside it. If the button leaves the dialog open, the loop below takes over. If the
        // button is missing, the loop takes over only with keepGoing; otherwise Fail's Abort is
        // caught below and the dialog is cancelled.
        if (dialog && !answers_.empty()) {
            const PendingAnswer a = answers_.front();
            answers_.pop_front();
            if (PressAnswer(form, a) && form.ModalResult() != ui::mrNone) return;
        }
        // own marks the controller's own form run modally; SafeToDeliver lets messages through
        // only for such runs.
        modal_.push_back(ModalRun{&form, !dialog && &form == ControllerForm()});
        try {
            CommandLoop(&form);
        } catch (...) {
            // The entry is popped on every exit, so the stack always matches the module's nesting.
            modal_.pop_back();
            throw;
        }
        modal_.pop_back();
        // No modal result and an exhausted script: this is noted once per session on err, however
        // many forms are left open.
        if (form.ModalResult() == ui::mrNone && script_ && script_->AtEnd() && !endNoted_) {
            endNoted_ = true;
            err_ << "kpa-launcher: the script ended while " << (dialog ? "a dialog" : "the modal form " + Describe(&form))
                 << " waited; it is closed with Cancel\n";
        }
    } catch (const Abort&) {
        // The module's frames are not unwound: the form is cancelled and the error stops the
        // session once the module hands control back.
    } catch (const std::exception& e) {
        try {
            // Reported against the last line read, with empty command text, because no single
            // command is at fault.
            Fail(script_ ? script_->LineNumber() : 0, "", std::string("while a modal form ran: ") + e.what());
        } catch (const Abort&) {
        }
    }
    // After any abort, including one inside the nested loop, the form is cancelled; the module
    // then returns, and the caller's CheckAbort raises Abort again.
    if (aborted_) form.SetModalResult(ui::mrCancel);
}

bool Session::PressAnswer(ui::TCustomForm& dialog, const PendingAnswer& answer) {
    ui::TControl* button = FindDialogButton(dialog, answer.button);
    if (!button) {
        const hostjson::Json shown = DialogToJson(dialog);
        std::string names;
        // Each button entry is a string; only the part before '=' is listed.
        for (const hostjson::Json& b : shown.At("buttons").Items()) {
            const std::string& text = b.AsString();
            names += (names.empty() ? "" : ", ") + text.substr(0, text.find('='));
        }
        Fail(answer.line, answer.text, "the dialog has no button '" + answer.button + "' (it has " + names + ")");
        // Reached only with keepGoing, since Fail throws otherwise.
        return false;
    }
    button->Click();
    return true;
}

// ---- Commands ----------------------------------------------------------------------------------

TDLLBaseController& Session::Controller() {
    // After free-controller ctl_ is null, and every command that needs the controller fails here.
    if (!ctl_) throw CommandError("the controller has been freed (free-controller): nothing drives the form any more");
    return *ctl_;
}

ui::TCustomForm* Session::ControllerForm() {
    const uintptr_t handle = ctl_ ? ctl_->GetHandle() : 0;
    // Null when there is no controller, no window yet or no locator.
    return handle && locator_ ? locator_(handle) : nullptr;
}

ui::TCustomForm& Session::CurrentForm() {
    // The innermost modal form, dialogs included, comes first, so commands act on whatever the
    // module is waiting on.
    if (!modal_.empty()) return *modal_.back().form;
    const uintptr_t handle = Controller().GetHandle();
    // GetHandle calls into the module; if something run there aborted the session, stop before
    // acting.
    CheckAbort();
    if (!handle) throw CommandError("there is no form (create it first)");
    ui::TCustomForm* form = locator_ ? locator_(handle) : nullptr;
    if (!form) throw CommandError("the launcher does not know the form's window " + std::to_string(handle));
    return *form;
}

void Session::RefuseWhileModal(const char* what) const {
    // Refused while any modal run is open, since that run still holds the form the module is
    // working on.
    if (!modal_.empty()) {
        throw CommandError(std::string("cannot ") + what + " while " + Describe(modal_.back().form) +
                           " runs modally (answer or close it first)");
    }
}

void Session::Snapshot(TDLLBaseController& c) {
    // Copies the controller's result fields so that they stay available after it is deleted.
    resultCode_ = c.ResultCode;
    resultValue_ = c.ResultValue;
}

void Session::FreeController() {
    if (!ctl_) return;
    // ctl_ is cleared before delete, so events raised during deletion see no controller and
    // Controller() refuses any later use.
    TDLLBaseController* c = ctl_;
    Snapshot(*c);
    ctl_ = nullptr;
    delete c;  // an open form is freed on the way and reports 304, which snapshots again
}

void Session::Result(const std::string& key, hostjson::Json value) {
    // Stored for expect, then written as a one-member object.
    last_[key] = value;
    out_.Write(One(key, std::move(value)));
}

void Session::Dispatch(const Command& cmd) {
    // Calls into the module are followed by CheckAbort, because an abort inside a modal run is
    // swallowed at the module boundary and must be raised again once control is back.
    switch (cmd.verb) {
        case Verb::Create: {
            const int32_t r = Controller().CreateForm(settings_.context);
            CheckAbort();
            Result("create", r);
            break;
        }
        case Verb::Show:
        case Verb::Hide:
            // Show passes -1 and Hide 0 to the same setter.
            Controller().SetVisible(cmd.verb == Verb::Show ? -1 : 0);
            CheckAbort();
            break;
        case Verb::Visible: Result("visible", Controller().GetVisible() != 0); break;
        case Verb::Modal: {
            const rtl::Variant r = Controller().ShowModal();
            CheckAbort();
            Result("modal", hostjson::VariantToJson(r));
            break;
        }
        case Verb::Update: {
            // The script's JSON is wrapped as the second element of a two-element array whose
            // first element is false.
            const rtl::Variant package = rtl::VarArrayOf({rtl::Variant(false), hostjson::JsonToVariant(cmd.json)});
            const int32_t r = Controller().UpdateParams(package);
            CheckAbort();
            Result("update", r);
            break;
        }
        case Verb::Exec: {
            const int32_t r = Controller().ExecCommand(5, 0, hostjson::JsonToVariant(cmd.json));
            CheckAbort();
            Result("exec", r);
            break;
        }
        case Verb::Info: {
            rtl::Variant info;
            const int32_t r = Controller().GetFormInfo(info);
            // A nonzero return yields JSON null instead of the info.
            Result("info", r == 0 ? hostjson::VariantToJson(info) : hostjson::Json());
            break;
        }
        case Verb::Version: Result("version", rtl::WideToUtf8Lenient(Controller().GetVersion())); break;
        case Verb::Freed: Result("freed", Controller().FormFreed() != 0); break;
        case Verb::Notify:
            Controller().DoFormNotify();
            CheckAbort();
            break;
        case Verb::Click:
            ClickAsUser(RequireComponent(CurrentForm(), cmd.name));
            CheckAbort();
            break;
        case Verb::Set:
            SetPropertyText(CurrentForm(), cmd.name, cmd.value);
            CheckAbort();
            break;
        case Verb::Type:
            TypeAsUser(RequireComponent(CurrentForm(), cmd.name), cmd.value);
            CheckAbort();
            break;
        case Verb::Key:
            Key(cmd);
            CheckAbort();
            break;
        case Verb::Select:
            SelectRow(RequireComponent(CurrentForm(), cmd.name), cmd.index);
            CheckAbort();
            break;
        case Verb::Answer:
            // An answer applies at once when the innermost modal form is a message dialog.
            // Otherwise it waits for the next dialog RunModalForm sees, oldest first, and Run
            // reports one left over at the end.
            if (!modal_.empty() && IsMessageDialog(*modal_.back().form)) {
                PressAnswer(*modal_.back().form, PendingAnswer{cmd.name, cmd.line, cmd.text});
            } else {
                answers_.push_back(PendingAnswer{cmd.name, cmd.line, cmd.text});
            }
            CheckAbort();
            break;
        case Verb::Lookup: {
            // The manager's lookup window takes its answers from this file, in order.
            const std::string file = os::GetEnv("KPA_LOOKUP_ANSWERS");
            if (file.empty()) throw CommandError("lookup needs KPA_LOOKUP_ANSWERS (the launcher sets it unless given)");
            // Each lookup appends one JSON line, so several lookups queue their answers in script
            // order.
            if (!os::AppendFileBytes(file, cmd.json.Dump() + "\n")) throw CommandError("cannot write the lookup answers to " + file);
            break;
        }
        case Verb::Close:
            CurrentForm().Close();
            CheckAbort();
            break;
        case Verb::Dump: {
            ui::TCustomForm& form = CurrentForm();
            // With no name the whole form is dumped.
            out_.Write(One("dump", DumpComponent(cmd.name.empty() ? &form : RequireComponent(form, cmd.name))));
            break;
        }
        case Verb::Expect: Expect(cmd); break;
        case Verb::Process:
            // Walks from the innermost run outward and refuses at the first run that is not the
            // controller's own form.
            for (auto m = modal_.rbegin(); m != modal_.rend(); ++m) {
                if (m->own) continue;
                throw CommandError("cannot deliver posted messages while " + Describe(m->form) +
                                   " waits: the module is in the middle of an operation (answer or close it first)");
            }
            DeliverMessages();
            CheckAbort();
            break;
        case Verb::FreeForm:
            RefuseWhileModal("free the form");
            Controller().FreeForm();
            CheckAbort();
            break;
        case Verb::FreeController:
            RefuseWhileModal("free the controller");
            // Called only for its check: a second free-controller fails here instead of silently
            // doing nothing.
            Controller();
            FreeController();
            CheckAbort();
            break;
    }
}

void Session::Key(const Command& cmd) {
    // The key text was already checked at parse time; parsing it again yields the stroke to send.
    const std::optional<KeyStroke> k = ParseKey(cmd.value);
    if (!k) throw CommandError("unknown key '" + cmd.value + "'");
    ui::TCustomForm& form = CurrentForm();
    ui::TWinControl* target = nullptr;
    // A named target must be a windowed control that is reachable, and it is given focus as a user
    // would before the key is sent. Without a name the key goes to the form's active control, or
    // to the form itself.
    if (!cmd.name.empty()) {
        rtl::TComponent* c = RequireComponent(form, cmd.name);
        if (!c->InheritsFrom("TWinControl")) throw ActionError(Describe(c) + " takes no keys (it has no window)");
        target = static_cast<ui::TWinControl*>(c);
        RequireReachable(target);
        FocusAsUser(target);
    } else {
        RequireReachable(&form);
        target = form.ActiveControl() ? form.ActiveControl() : &form;
    }
    target->SendKey(k->key, k->shift, k->ch);
}

void Session::Expect(const Command& cmd) {
    // A dotted name compares the property's text exactly, as strings.
    if (cmd.name.find('.') != std::string::npos) {
        const std::string actual = GetPropertyText(CurrentForm(), cmd.name);
        if (actual != cmd.value) {
            throw CommandError("expected " + cmd.name + " to be " + hostjson::JsonQuote(cmd.value) + ", it is " + hostjson::JsonQuote(actual));
        }
        return;
    }
    std::string key;
    // Matches case-insensitively but keeps the listed spelling, which is the key used in last_.
    for (const char* k : kExpectable) {
        if (rtl::SameText(k, cmd.name)) key = k;
    }
    if (key.empty()) {
        std::string known;
        for (const char* k : kExpectable) known += (known.empty() ? "" : ", ") + std::string(k);
        throw CommandError("expect knows NAME.PROPERTY and " + known + "; not '" + cmd.name + "'");
    }
    hostjson::Json expected;
    try {
        // The value is read as JSON when it parses, else as a bare string: "expect create 0"
        // compares the number 0, and "expect dialog Saved" the string "Saved".
        expected = hostjson::Json::Parse(cmd.value);
    } catch (const hostjson::JsonError&) {
        expected = hostjson::Json(cmd.value);  // a bare text stands for itself
    }
    hostjson::Json actual;
    if (key == "ResultCode" || key == "ResultValue") {
        // Result values come live from the controller while it exists, otherwise from the last
        // snapshot.
        if (ctl_) Snapshot(*ctl_);
        actual = key == "ResultCode" ? hostjson::Json(resultCode_) : hostjson::VariantToJson(resultValue_);
    } else {
        // Other keys compare with the latest value recorded by Result, OnEvent or RunModalForm; a
        // key with nothing recorded yet is an error.
        auto it = last_.find(key);
        if (it == last_.end()) throw CommandError("nothing to compare: no " + key + " has been written yet");
        actual = it->second;
    }
    if (!(actual == expected)) {
        throw CommandError("expected " + key + " " + expected.Dump() + ", got " + actual.Dump());
    }
}

}  // namespace launcher
