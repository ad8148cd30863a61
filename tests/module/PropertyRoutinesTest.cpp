/*
 * Exercises the by-name property routines on an edit control, which is parented to a form that
 * owns and finally frees it. String, ordinal and event-handler properties are written and read
 * back through their names. Name lookup ignores case. For the cases shown (a null object, an empty
 * or unknown name, or a property of the wrong kind), reads give an empty answer and writes leave
 * the control unchanged.
 */
#include <gtest/gtest.h>

#include "module/lib/LibStrs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {

TEST(PropertyRoutines, ReadAndWriteByName) {
    ui::TForm* form = ui::CreateForm<ui::TForm>(nullptr);
    auto* edit = new ui::TEdit(form);
    edit->SetParent(form);
    SetStrPropByName(edit, "Text", "abc");
    // Written as "Text" and read as "text", so the name lookup is expected to ignore case.
    EXPECT_EQ(GetStrPropByName(edit, "text"), "abc");
    SetOrdPropByName(edit, "Width", 99);
    EXPECT_EQ(GetOrdPropByName(edit, "Width"), 99);
    // An ordinal of 0 written to a boolean property turns it off.
    SetOrdPropByName(edit, "Enabled", 0);
    EXPECT_FALSE(edit->Enabled());
    EXPECT_TRUE(HasProperty(edit, "MaxLength"));
    EXPECT_FALSE(HasProperty(edit, "Checked"));
    // Missing, empty, absent and mismatched: answers are empty and nothing changes.
    EXPECT_EQ(GetStrPropByName(nullptr, "Text"), "");
    EXPECT_EQ(GetStrPropByName(edit, ""), "");
    EXPECT_EQ(GetStrPropByName(edit, "Nope"), "");
    EXPECT_EQ(GetStrPropByName(edit, "Width"), "");
    EXPECT_EQ(GetOrdPropByName(edit, "Text"), 0);
    EXPECT_FALSE(HasProperty(nullptr, "Text"));
    SetStrPropByName(edit, "Nope", "x");
    SetOrdPropByName(nullptr, "Width", 1);
    // A string written to the ordinal Width is refused, so Width still holds 99 from the earlier
    // write.
    SetStrPropByName(edit, "Width", "5");
    EXPECT_EQ(edit->Width(), 99);
    // Event handlers, saved and put back by name.
    int clicks = 0;
    edit->OnChange = rtl::TNotifyEvent::Lambda([&](rtl::TObject*) { ++clicks; });
    // The handler is held as a method value, so it can be cleared with an empty one and then put
    // back.
    const rtl::TMethod saved = GetMethodPropByName(edit, "OnChange");
    EXPECT_TRUE(saved.Assigned());
    SetMethodPropByName(edit, "OnChange", rtl::TMethod());
    edit->SetText("x");
    EXPECT_EQ(clicks, 0);
    SetMethodPropByName(edit, "OnChange", saved);
    edit->SetText("y");
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(GetMethodPropByName(edit, "OnNothing").Assigned());
    EXPECT_FALSE(GetMethodPropByName(edit, "Text").Assigned());
    form->Free();
}

}  // namespace
