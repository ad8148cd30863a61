/*
 * Stands in for a user at modal forms: while an instance lives, the window system hands each modal
 * form to Run, and the destructor removes that runner. Tests queue actions with Then, Press or
 * Click before the code under test shows forms, and each form shown takes the next action in
 * order. Message dialogs are recorded as they appear, for DialogTexts and similar checks
 * afterwards.
 */
#include "tests/support/ScriptedUser.h"

#include <stdexcept>

#include "platform/ui/WindowSystem.h"

namespace kpatest {

ScriptedUser::ScriptedUser() {
    ui::WindowSystem().SetModalRunner([this](ui::TCustomForm& form) { Run(form); });
}

ScriptedUser::~ScriptedUser() { ui::WindowSystem().SetModalRunner({}); }

void ScriptedUser::Then(Action action) { actions_.push_back(std::move(action)); }

void ScriptedUser::Press(const std::string& buttonName) { Click(buttonName); }

void ScriptedUser::Click(const std::string& componentName) {
    Then([componentName](ui::TCustomForm& form) {
        rtl::TComponent* c = form.FindComponent(componentName);
        // The component is looked up when the form is shown, not when the action is queued; a
        // missing name or a non-control raises runtime_error out of Run.
        if (!c || !c->InheritsFrom("TControl")) throw std::runtime_error("the form has no control " + componentName);
        static_cast<ui::TControl*>(c)->Click();
    });
}

std::vector<std::string> ScriptedUser::DialogTexts() const {
    std::vector<std::string> texts;
    for (const DialogRecord& d : dialogs_) texts.push_back(d.text);
    return texts;
}

void ScriptedUser::Run(ui::TCustomForm& form) {
    ++runs_;
    const bool isDialog = form.ClassName() == "TMessageForm";
    if (isDialog) {
        DialogRecord r;
        r.type = rtl::GetPropText(&form, "DialogType");
        r.caption = form.Caption();
        if (rtl::TComponent* msg = form.FindComponent("Message")) r.text = rtl::GetPropText(msg, "Caption");
        for (rtl::TComponent* c : form.ComponentList()) {
            if (c->ClassName() == "TButton") r.buttons.push_back(c->Name() + "=" + rtl::GetPropText(c, "Caption"));
        }
        r.fontName = form.Font()->Name();
        r.fontCharset = form.Font()->Charset();
        dialogs_.push_back(std::move(r));
    }
    // A queued action takes the form's whole turn, and the fallback below is skipped even if the
    // action leaves the form open.
    if (!actions_.empty()) {
        Action a = std::move(actions_.front());
        actions_.pop_front();
        a(form);
        return;
    }
    // With no action left, a dialog gets its first button in component order clicked; any other
    // form, or a dialog without buttons, is cancelled.
    if (isDialog) {
        for (rtl::TComponent* c : form.ComponentList()) {
            if (c->ClassName() == "TButton") {
                static_cast<ui::TControl*>(c)->Click();
                return;
            }
        }
    }
    form.SetModalResult(ui::mrCancel);
}

}  // namespace kpatest
