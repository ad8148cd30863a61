// Spin edits: the value and its bounds, the text behind it, the keys and buttons, typing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/Spin.h"

using namespace rtl;
using namespace ui;

namespace {
// Owns one parentless TSpinEdit for the length of a test and frees it in the destructor;
// operator-> forwards to the edit so tests call its members directly, while s.e gives the raw
// pointer that the property helpers take.
struct Spin {
    TSpinEdit* e = new TSpinEdit(nullptr);
    ~Spin() { e->Free(); }
    TSpinEdit* operator->() const { return e; }
};
}  // namespace

// Right after construction the text and the value both read zero. Setting Value through its
// property text rewrites Text as well. The inner button is parented to the edit and names it as
// its FocusControl, which is what lets a button press move focus to the edit (see
// AButtonPressFocusesTheEditFirst).
TEST(SpinEdits, DefaultsAndPublishedProperties) {
    Spin s;
    EXPECT_EQ(s->Text(), "0");
    EXPECT_EQ(s->Value(), 0);
    EXPECT_EQ(s->ClassName(), "TSpinEdit");
    // Each pair is a published property name and its text on a new edit; the name is streamed with
    // any failure, so one loop shows which property differed.
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"EditorEnabled", "True"}, {"Increment", "1"}, {"MinValue", "0"}, {"MaxValue", "0"}, {"Value", "0"},
             {"Width", "121"}, {"Height", "21"}, {"TabStop", "True"}}) {
        EXPECT_EQ(GetPropText(s.e, name), value) << name;
    }
    SetPropText(s.e, "Value", "17");
    EXPECT_EQ(s->Text(), "17");
    ASSERT_NE(s->Button(), nullptr);
    EXPECT_EQ(s->Button()->Parent(), s.e);
    EXPECT_EQ(s->Button()->FocusControl(), s.e);
}

TEST(SpinEdits, TheValueIsKeptInRangeUnlessTheBoundsAreEqual) {
    struct Case {
        int min, max, set, expected;
    } cases[] = {
        {0, 0, -5, -5},   {0, 0, 1000, 1000}, {1, 10, 0, 1},   {1, 10, 11, 10},
        {1, 10, 5, 5},    {5, 5, 100, 100},   {10, 1, 5, 10},  {-3, -1, 0, -1},
    };
    for (const Case& c : cases) {
        Spin s;
        // The bounds are set before the value because new bounds do not correct a value that is
        // already set (see the end of TheTextIsTheValue).
        s->SetMinValue(c.min);
        s->SetMaxValue(c.max);
        s->SetValue(c.set);
        EXPECT_EQ(s->Value(), c.expected) << c.min << ".." << c.max << " <- " << c.set;
        EXPECT_EQ(s->Text(), std::to_string(c.expected));
    }
}

// With both bounds at 3, only a whole decimal number with an optional sign parses ("+8" gives 8).
// Letters, an empty text, a fraction, or a number too large for an int all read as MinValue 3.
TEST(SpinEdits, TheTextIsTheValue) {
    struct Case {
        const char* text;
        int value;  // with MinValue 3
    } cases[] = {{"42", 42}, {"-7", -7}, {"+8", 8}, {"abc", 3}, {"", 3}, {"1.5", 3}, {"99999999999", 3}};
    for (const Case& c : cases) {
        Spin s;
        s->SetMinValue(3);
        s->SetMaxValue(3);  // equal bounds: the value is not corrected
        s->SetText(c.text);
        EXPECT_EQ(s->Value(), c.value) << c.text;
        EXPECT_EQ(s->Text(), c.text);  // reading never rewrites the text
    }
    // New bounds change nothing at once.
    Spin s;
    s->SetValue(50);
    s->SetMinValue(1);
    s->SetMaxValue(10);
    // The value stays 50 although it is outside 1..10; only setting the value again or leaving the
    // edit corrects it.
    EXPECT_EQ(s->Value(), 50);
}

// The increment is 4 and the start is 5. Up gives 9; a second Up gives 13, which is clamped to 10;
// ClickDown gives 6 and ClickUp gives 10. OnChange runs once per step and sees the new text. With
// ReadOnly set, neither the key nor the button changes the value.
TEST(SpinEdits, UpAndDownAddTheIncrement) {
    Spin s;
    s->SetMinValue(0);
    s->SetMaxValue(10);
    s->SetIncrement(4);
    s->SetValue(5);
    std::vector<std::string> changes;
    s->OnChange = TNotifyEvent::Lambda([&](TObject*) { changes.push_back(s->Text()); });
    // KeyDown takes the key as a modifiable variable, so it is reloaded before each call rather
    // than reused.
    uint16_t key = VK_UP;
    s->KeyDown(key, 0);
    EXPECT_EQ(s->Value(), 9);
    key = VK_UP;
    s->KeyDown(key, 0);
    EXPECT_EQ(s->Value(), 10);  // kept in range
    s->Button()->ClickDown();
    EXPECT_EQ(s->Value(), 6);
    s->Button()->ClickUp();
    EXPECT_EQ(s->Value(), 10);
    EXPECT_EQ(changes, (std::vector<std::string>{"9", "10", "6", "10"}));
    s->SetReadOnly(true);
    key = VK_DOWN;
    s->KeyDown(key, 0);
    s->Button()->ClickDown();
    EXPECT_EQ(s->Value(), 10);
}

// A button press while another control is active first moves focus to the spin edit, so OnEnter
// still sees "0", and only then steps the value, so OnChange sees "1".
TEST(SpinEdits, AButtonPressFocusesTheEditFirst) {
    TForm* form = CreateForm<TForm>(nullptr);
    auto* other = new TEdit(form);
    other->SetParent(form);
    auto* spin = new TSpinEdit(form);
    spin->SetParent(form);
    std::vector<std::string> log;
    spin->OnEnter = TNotifyEvent::Lambda([&](TObject*) { log.push_back("enter " + spin->Text()); });
    spin->OnChange = TNotifyEvent::Lambda([&](TObject*) { log.push_back("change " + spin->Text()); });
    form->Show();
    // other is created first, so it becomes the active control when the form is shown; the test
    // depends on that.
    ASSERT_EQ(form->ActiveControl(), other);
    spin->Button()->ClickUp();
    EXPECT_EQ(form->ActiveControl(), spin);
    EXPECT_EQ(log, (std::vector<std::string>{"enter 0", "change 1"}));
    form->Free();
}

// With EditorEnabled, letters and Enter are dropped while digits, '+', '-', '.' and backspace take
// effect, so the typed text need not be a valid number. With EditorEnabled off, no typed key
// changes the text.
TEST(SpinEdits, TypingLetsNumbersThrough) {
    struct Case {
        bool editorEnabled;
        const char* typed;
        const char* text;
    } cases[] = {
        {true, "12a+-.3", "12+-.3"},
        {true, "12\b5", "15"},
        {true, "1\r2", "12"},     // Enter is no character of a number
        {false, "12", "0"},       // not editable by typing ...
        {false, "\b", "0"},       // ... not even erasable
    };
    for (const Case& c : cases) {
        Spin s;
        s->SetEditorEnabled(c.editorEnabled);
        s->SetText("");
        if (!c.editorEnabled) s->SetText("0");
        // Puts the caret after the existing text, so typed characters are appended and backspace
        // erases the last one.
        s->SetSelStart(static_cast<int>(s->Text().size()));
        s->TypeText(c.typed);
        EXPECT_EQ(s->Text(), c.text) << c.typed;
    }
}

// On losing focus, OnExit sees the raw text "50" and the edit clamps it to 10 only afterwards. The
// text "x" reads as MinValue 1, which is already in range, so no correction takes place and the
// text stays as typed.
TEST(SpinEdits, LeavingCorrectsAValueOutOfRangeAfterTheExitEvent) {
    TForm* form = CreateForm<TForm>(nullptr);
    auto* spin = new TSpinEdit(form);
    spin->SetParent(form);
    auto* other = new TEdit(form);
    other->SetParent(form);
    spin->SetMinValue(1);
    spin->SetMaxValue(10);
    std::string seenOnExit;
    spin->OnExit = TNotifyEvent::Lambda([&](TObject*) { seenOnExit = spin->Text(); });
    form->Show();
    ASSERT_EQ(form->ActiveControl(), spin);
    spin->SetText("50");
    other->SetFocus();
    EXPECT_EQ(seenOnExit, "50");
    EXPECT_EQ(spin->Text(), "10");
    spin->SetFocus();
    spin->SetText("x");  // no number: read as MinValue, which is in range; the text stays
    other->SetFocus();
    EXPECT_EQ(spin->Text(), "x");
    form->Free();
}

// At the default font, MinHeight is text height 12 + 3 + 2 = 17. On a 121x21 edit the button runs
// from 101 to 116 horizontally and ends at 16 vertically. At width 80 it moves to 60..75, and a
// height of 5 is raised to 17. With a 24-pixel font, MinHeight becomes 24 + 4 + 2 = 30, so
// SetHeight(10) gives 30.
TEST(SpinEdits, HeightAndButtonPlace) {
    Spin s;
    EXPECT_EQ(s->MinHeight(), 12 + 3 + 2);
    EXPECT_EQ(s->Button()->BoundsRect(), (TRect{121 - 15 - 5, 0, 121 - 5, 21 - 5}));
    s->SetBounds(0, 0, 80, 5);
    EXPECT_EQ(s->Height(), 17);
    EXPECT_EQ(s->Button()->BoundsRect(), (TRect{80 - 20, 0, 80 - 5, 17 - 5}));
    s->Font()->SetHeight(-24);
    EXPECT_EQ(s->MinHeight(), 24 + 4 + 2);
    s->SetHeight(10);
    EXPECT_EQ(s->Height(), 30);
}
