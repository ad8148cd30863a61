// The small controls: the attached label, the system's spin edit, the self-drawn page tabs and
// the glyph check box, with the tabs and the check box painted into bitmaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/controls/BtChkBox.h"
#include "module/controls/DBLabel.h"
#include "module/controls/ExtPage.h"
#include "module/controls/TgSpin.h"
#include "platform/data/DB.h"
#include "platform/data/DBClient.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "tests/support/ScriptedUser.h"

using namespace rtl;
using namespace ui;
using kpatest::ScriptedUser;

namespace {

// An edit bound to a data field, as the data-aware edits publish it.
class TFieldEdit : public TEdit {
public:
    explicit TFieldEdit(TComponent* owner) : TEdit(owner) {}
    // Publishes DataField and DataSource on top of TEdit's published properties, so anything that
    // reads a control's properties by name sees them; the plain TEdit used in the not-data-aware
    // case has neither. The function-local static is built once, on the first call.
    static const ClassInfo& StaticClassInfo() {
        static const ClassInfo info = ClassBuilder<TFieldEdit>("TFieldEdit", &TEdit::StaticClassInfo())
                                          .Str("DataField", &TFieldEdit::DataField, &TFieldEdit::SetDataField)
                                          .Object<data::TDataSource>("DataSource", &TFieldEdit::DataSource, &TFieldEdit::SetDataSource)
                                          .Build();
        return info;
    }
    // Returning the derived info matters because callers hold the control as a TEdit pointer and
    // still must find the two extra properties.
    const ClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
    const std::string& DataField() const { return field_; }
    void SetDataField(const std::string& v) { field_ = v; }
    data::TDataSource* DataSource() const { return source_; }
    void SetDataSource(data::TDataSource* v) { source_ = v; }

private:
    std::string field_;
    // Starts null, the "no data source" case; the edit never frees it, and the data sources in the
    // tests belong to the Owner.
    data::TDataSource* source_ = nullptr;
};

// A form-less owner for controls, freed at the end of the test.
struct Owner {
    // Every control in a test is created with o as its owner and none is freed one by one; the
    // destructor frees o and with it what it owns.
    TComponent* o = new TComponent(nullptr);
    ~Owner() { o->Free(); }
};

// The 45 by 21 size passed by the callers is the control size that the alignment arithmetic in the
// label tests is worked out from.
TEdit* EditAt(TComponent* owner, int left, int top, int width, int height) {
    auto* e = new TEdit(owner);
    e->SetBounds(left, top, width, height);
    return e;
}

TDBLabel* FixedLabel(TComponent* owner, int width, int height) {
    auto* l = new TDBLabel(owner);
    // AutoSize is turned off before the bounds are set, so the fixed 26-pixel width stays instead
    // of being replaced by the measured caption width.
    l->SetAutoSize(false);
    l->SetBounds(0, 0, width, height);
    return l;
}

}  // namespace

// ---- TDBLabel ----------------------------------------------------------------------------------

TEST(DBLabels, DefaultsAndPublishedProperties) {
    Owner owner;
    auto* label = new TDBLabel(owner.o);
    EXPECT_EQ(label->ClassName(), "TDBLabel");
    EXPECT_TRUE(label->InheritsFrom("TLabel"));
    // The default caption is a fixed text; since AutoSize is on by default, the label's size
    // follows this text as measured.
    EXPECT_EQ(label->Caption(), "挂靠标签");
    // Auto-sized to the caption as measured.
    EXPECT_EQ(label->Width(), TextWidth(*label->Font(), "挂靠标签"));
    EXPECT_EQ(label->Height(), TextHeight(*label->Font()));
    // Published properties read back as text: the gap defaults to 4, the position to psLeft, and
    // an unset FocusControl reads as an empty string.
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"AutoAlign", "True"}, {"AutoCaption", "True"}, {"FocusControl", ""}, {"Gap", "4"}, {"Pos", "psLeft"}}) {
        EXPECT_EQ(GetPropText(label, name), value) << name;
    }
    SetPropText(label, "Pos", "psBottom");
    EXPECT_EQ(label->Pos(), TPos::psBottom);
    // The names are in ordinal order, 0 to 3; NameOf in the next test turns a position's ordinal
    // back into one of these names.
    EXPECT_EQ(PosEnum().Names, (std::vector<std::string>{"psTop", "psLeft", "psRight", "psBottom"}));
}

TEST(DBLabels, AlignsBesideItsControl) {
    struct Case {
        TPos pos;
        int gap;
        int controlLeft, controlTop, labelHeight;
        int left, top;
    } cases[] = {
        {TPos::psLeft, 4, 42, 4, 13, 12, 8},           // 42 - 26 - 4; 4 + 21 div 2 - 13 div 2
        {TPos::psRight, 4, 42, 4, 13, 42 + 45 + 4, 8},
        {TPos::psTop, 4, 42, 40, 13, 42, 40 - 13 - 4},
        {TPos::psBottom, 2, 42, 4, 13, 42, 4 + 21 + 2},
        {TPos::psLeft, 4, 42, 4, 21, 12, 4},           // as high as the control: its top
        {TPos::psTop, 4, 42, 4, 13, 42, 0},            // above the parent's top: 0
        {TPos::psLeft, 4, 10, 4, 13, 0, 8},            // left of the parent: 0
        {TPos::psTop, 0, -5, 40, 13, -5, 27},          // only beside the control is left kept at 0
        {TPos::psRight, 10, -80, 4, 13, 0, 8},
    };
    // Worked with the 45 by 21 control and the 26-wide label: psLeft gives left 42 - 26 - 4 = 12
    // and top 4 + 10 - 6 = 8; psRight gives 42 + 45 + 4 = 91; psTop gives top 40 - 13 - 4 = 23;
    // psBottom gives 4 + 21 + 2 = 27. A negative result becomes 0: 4 - 13 - 4 = -13 and 10 - 26 -
    // 4 = -20 both give 0, and so does -80 + 45 + 10 = -25. A left taken straight from the
    // control, like -5 above it, is kept.
    for (const Case& c : cases) {
        Owner owner;
        TEdit* edit = EditAt(owner.o, c.controlLeft, c.controlTop, 45, 21);
        TDBLabel* label = FixedLabel(owner.o, 26, c.labelHeight);
        label->SetPos(c.pos);
        // The gap is passed as an 8-bit unsigned value, so it can only be 0 to 255.
        label->SetGap(static_cast<uint8_t>(c.gap));
        label->SetFocusControl(edit);
        EXPECT_EQ((TPoint{label->Left(), label->Top()}), (TPoint{c.left, c.top}))
            << PosEnum().NameOf(static_cast<int>(c.pos)) << " gap " << c.gap << " at " << c.controlLeft;
        // Aligning only moves the label; with AutoSize off its width is never changed.
        EXPECT_EQ(label->Width(), 26);
    }
}

TEST(DBLabels, ChangingPosGapOrAutoAlignAlignsAgain) {
    Owner owner;
    TEdit* edit = EditAt(owner.o, 100, 50, 45, 21);
    auto* label = new TDBLabel(owner.o);
    label->SetCaption("名称");  // the label's size is the measured caption
    const int w = TextWidth(*label->Font(), "名称"), h = TextHeight(*label->Font());
    label->SetFocusControl(edit);
    // With the default gap of 4 and psLeft: left is 100 - w - 4, and the label is centred on the
    // control's height using integer halves, 50 + 10 - h / 2.
    EXPECT_EQ((TPoint{label->Left(), label->Top()}), (TPoint{100 - w - 4, 50 + 21 / 2 - h / 2}));
    label->SetGap(10);
    EXPECT_EQ(label->Left(), 100 - w - 10);
    SetPropText(label, "Pos", "psBottom");
    // psBottom keeps the control's left and puts the label below it: 50 + 21 + the gap of 10 = 81.
    EXPECT_EQ((TPoint{label->Left(), label->Top()}), (TPoint{100, 50 + 21 + 10}));
    // With AutoAlign off, neither moving the control nor changing Pos moves the label.
    label->SetAutoAlign(false);
    edit->SetLeft(200);
    label->SetPos(TPos::psTop);
    EXPECT_EQ(label->Left(), 100);  // stays where it was
    label->SetAutoAlign(true);
    // Turning AutoAlign on aligns at once, using the control's new left of 200 and psTop with the
    // gap of 10.
    EXPECT_EQ((TPoint{label->Left(), label->Top()}), (TPoint{200, 50 - h - 10}));
    // A control freed by someone else is forgotten.
    edit->Free();
    EXPECT_EQ(label->FocusControl(), nullptr);
    label->SetGap(1);  // nothing to align with
    EXPECT_EQ(label->Left(), 200);
}

TEST(DBLabels, AStoredFormAlignsOnceLoaded) {
    Owner owner;
    // While loading, setting FocusControl does not align yet; the edit's bounds come after it, and
    // EndLoading aligns with the final bounds: 42 - 26 - 4 = 12 and 4 + 21 / 2 - 13 / 2 = 8.
    owner.o->BeginLoading();
    auto* label = FixedLabel(owner.o, 26, 13);
    auto* edit = new TEdit(owner.o);
    label->SetFocusControl(edit);  // read before the control's bounds
    edit->SetBounds(42, 4, 45, 21);
    owner.o->EndLoading();
    EXPECT_EQ((TPoint{label->Left(), label->Top()}), (TPoint{12, 8}));
}

TEST(DBLabels, TwoLabelsOfOneParentMayNotShareAControl) {
    // The scripted user records each dialog raised (text, type, buttons), so the test can check
    // the conflict message without any dialog being shown.
    ScriptedUser user;
    TForm* form = CreateForm<TForm>(nullptr);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    auto* other = new TEdit(form);
    other->SetParent(form);
    auto* first = new TDBLabel(form);
    first->SetParent(form);
    auto* second = new TDBLabel(form);
    second->SetParent(form);

    first->SetFocusControl(edit);
    second->SetFocusControl(other);
    EXPECT_TRUE(user.Dialogs().empty());
    // The edit is already the first label's control and both labels share the form as parent, so
    // the change is refused with one error dialog.
    second->SetFocusControl(edit);
    ASSERT_EQ(user.Dialogs().size(), 1u);
    EXPECT_EQ(user.Dialogs()[0].text, "不能同时有两个 DBLabel 指到同一个 Control.");
    EXPECT_EQ(user.Dialogs()[0].type, "mtError");
    ASSERT_EQ(user.Dialogs()[0].buttons.size(), 1u);
    // rfind with position 0 only matches at the start, so this checks that the single button's
    // text begins with "OK=".
    EXPECT_EQ(user.Dialogs()[0].buttons[0].rfind("OK=", 0), 0u);
    EXPECT_EQ(second->FocusControl(), other);  // the old control stays

    // Through the published property too; the label's own control again is no conflict.
    SetObjectProp(second, "FocusControl", nullptr);
    EXPECT_EQ(second->FocusControl(), nullptr);
    SetObjectProp(second, "FocusControl", edit);
    EXPECT_EQ(user.Dialogs().size(), 2u);
    EXPECT_EQ(second->FocusControl(), nullptr);
    // The first label pointing again at its own control finds no other label holding it, so no
    // dialog is added.
    first->SetFocusControl(edit);
    EXPECT_EQ(user.Dialogs().size(), 2u);

    // The check looks among the components the label's parent owns: a panel owns none.
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    auto* inPanel = new TDBLabel(form);
    inPanel->SetParent(panel);
    inPanel->SetFocusControl(edit);
    EXPECT_EQ(inPanel->FocusControl(), edit);
    EXPECT_EQ(user.Dialogs().size(), 2u);
    // Freeing the form also frees the controls and labels it owns.
    form->Free();
}

TEST(DBLabels, TheCaptionComesFromTheDataFieldsDisplayLabel) {
    Owner owner;
    auto* data = new data::TClientDataSet(owner.o);
    data->FieldDefs()->Add("NAME", data::TFieldType::ftString, 20);
    data->FieldDefs()->Add("CODE", data::TFieldType::ftString, 10);
    // The field definitions only become fields once the data set is created, and FieldByName and
    // SetDisplayLabel need those fields.
    data->CreateDataSet();
    data->FieldByName("NAME")->SetDisplayLabel("员工名称");
    auto* source = new data::TDataSource(owner.o);
    source->SetDataSet(data);
    // This source has no data set, which is the "no data set" case.
    auto* emptySource = new data::TDataSource(owner.o);

    struct Case {
        const char* name;
        data::TDataSource* source;
        const char* field;
        bool autoCaption;
        bool plainEdit;
        const char* caption;
    } cases[] = {
        {"display label", source, "NAME", true, false, "员工名称"},
        {"no label: the field name", source, "CODE", true, false, "CODE"},
        {"unknown field", source, "NONE", true, false, "挂靠标签"},
        {"no data source", nullptr, "NAME", true, false, "挂靠标签"},
        {"no data set", emptySource, "NAME", true, false, "挂靠标签"},
        {"auto caption off", source, "NAME", false, false, "挂靠标签"},
        {"not data-aware", nullptr, "", true, true, "挂靠标签"},
    };
    // Each case gets a fresh control at left 100 and a fresh label on the same owner, so the
    // expected left is 100 - captionWidth - 4 for whichever caption the case ends with.
    for (const Case& c : cases) {
        TEdit* control = nullptr;
        if (c.plainEdit) {
            control = new TEdit(owner.o);
        } else {
            auto* fe = new TFieldEdit(owner.o);
            fe->SetDataSource(c.source);
            fe->SetDataField(c.field);
            control = fe;
        }
        control->SetBounds(100, 10, 45, 21);
        auto* label = new TDBLabel(owner.o);
        label->SetAutoCaption(c.autoCaption);
        label->SetFocusControl(control);
        // A missing source, data set or field, a plain edit, or AutoCaption off all leave the
        // default caption; a field with no display label gives its name.
        EXPECT_EQ(label->Caption(), c.caption) << c.name;
        // Sized to the new caption before it is aligned.
        EXPECT_EQ(label->Left(), 100 - TextWidth(*label->Font(), c.caption) - 4) << c.name;
        // Only the "auto caption off" case, which names the NAME field, gets here; switching
        // AutoCaption back on fetches the display label right then.
        if (!c.autoCaption) {
            label->SetAutoCaption(true);
            EXPECT_EQ(label->Caption(), "员工名称") << c.name;
        }
    }
}

// ---- TTgSpinEdit -------------------------------------------------------------------------------

TEST(TgSpinEdits, SignsAfterTheFirstCharacterAreTakenBack) {
    struct Case {
        const char* typed;
        const char* text;
    } cases[] = {
        {"12+", "12"}, {"12-", "12"}, {"-5", "-5"}, {"+5", "+5"}, {"1-2", "12"}, {"-5-", "-5"},
    };
    for (const Case& c : cases) {
        // There is no owner, so the spin edit is freed by hand at the end of each case.
        auto* spin = new TTgSpinEdit(nullptr);
        spin->SetText("");
        std::vector<std::string> told;
        spin->OnChange = TNotifyEvent::Lambda([&](TObject*) { told.push_back(spin->Text()); });
        // Characters are typed one at a time; a sign is kept only at the start. With "1-2" the
        // minus after the 1 is taken back and the 2 is appended, giving "12"; "-5-" keeps the
        // leading minus and drops the last one.
        spin->TypeText(c.typed);
        EXPECT_EQ(spin->Text(), c.text) << c.typed;
        ASSERT_FALSE(told.empty()) << c.typed;
        EXPECT_EQ(told.back(), c.text) << c.typed;
        // No text reported to OnChange ever holds a sign after the first character, so the sign is
        // removed before the change is reported, not after.
        for (const std::string& t : told) {
            EXPECT_EQ(t.find_first_of("+-", 1), std::string::npos) << c.typed << ": told of " << t;
        }
        spin->Free();
    }
}

TEST(TgSpinEdits, ABlankTextTellsNoChange) {
    auto* spin = new TTgSpinEdit(nullptr);
    EXPECT_EQ(spin->ClassName(), "TTgSpinEdit");
    EXPECT_TRUE(spin->InheritsFrom("TSpinEdit"));
    spin->SetText("12");
    int changes = 0;
    spin->OnChange = TNotifyEvent::Lambda([&](TObject*) { ++changes; });
    // Both an empty text and one made only of spaces report no change.
    spin->SetText("");
    spin->SetText("  ");
    EXPECT_EQ(changes, 0);
    spin->SetValue(3);
    EXPECT_EQ(changes, 1);
    // The caret goes after the "3", so the backspace empties the text, and that blank text is
    // reported to no one.
    spin->SetSelStart(1);
    spin->TypeText("\b");
    EXPECT_EQ(spin->Text(), "");
    EXPECT_EQ(changes, 1);
    spin->Free();
}

// ---- TExtPageControl ---------------------------------------------------------------------------

namespace {

// A 200 by 100 page control with three sheets in creation order; the middle sheet's tab is hidden,
// so only two tabs show, index 0 for the first sheet and index 1 for the third, which is the
// active page.
struct Pages {
    TForm* form = CreateForm<TForm>(nullptr);
    TExtPageControl* pc = new TExtPageControl(form);
    TTabSheet* one = nullptr;
    TTabSheet* hidden = nullptr;
    TTabSheet* chinese = nullptr;
    Pages() {
        pc->SetParent(form);
        pc->SetBounds(0, 0, 200, 100);
        one = Sheet("One");
        hidden = Sheet("Hidden");
        hidden->SetTabVisible(false);
        chinese = Sheet("中文");
        pc->SetActivePage(chinese);
    }
    ~Pages() { form->Free(); }
    TTabSheet* Sheet(const char* caption) {
        auto* s = new TTabSheet(form);
        // Attaching a sheet to the page control is what gives it a tab, in the order the sheets
        // are created.
        s->SetPageControl(pc);
        s->SetCaption(caption);
        return s;
    }
    // Reads a pixel of the control's own canvas, where PaintTabs draws.
    TColor At(int x, int y) { return pc->Canvas()->Pixels(x, y); }
};

// System colours are turned into their RGB values so they compare equal to the pixels read back.
TColor Rgb(TColor c) { return static_cast<TColor>(ColorToRGB(c)); }

}  // namespace

TEST(ExtPageControls, OwnerDrawnWithTheEventFirst) {
    Pages p;
    EXPECT_EQ(p.pc->ClassName(), "TExtPageControl");
    EXPECT_TRUE(p.pc->OwnerDraw());
    EXPECT_EQ(GetPropText(p.pc, "OwnerDraw"), "True");
    EXPECT_EQ(p.pc->TabCount(), 2);
    std::vector<std::string> calls;
    // The handler receives the visible tab index, its rectangle and whether it is the active tab;
    // here it only records them.
    p.pc->OnDrawTab = TDrawTabEvent::Lambda([&](TCustomTabControl*, int index, const TRect& r, bool active) {
        calls.push_back(std::to_string(index) + (active ? " active " : " ") + std::to_string(r.Left));
    });
    p.pc->PaintTabs();
    // The first tab starts at left 2, and the second one, the third sheet, is the active one.
    EXPECT_EQ(calls, (std::vector<std::string>{"0 2", "1 active " + std::to_string(p.pc->TabRect(1).Left)}));
    // The handler drew nothing: the surface is as new.
    const TRect r = p.pc->TabRect(0);
    EXPECT_EQ(p.At(r.Left + 5, r.Top + 5), clWhite);
}

TEST(ExtPageControls, TabsArePaintedInTheCaptionColours) {
    Pages p;
    p.pc->PaintTabs();
    const TColor activeFill = Rgb(clActiveCaption), inactiveFill = Rgb(clInactiveCaption);
    const TColor activeText = Rgb(clCaptionText), inactiveText = Rgb(clInactiveCaptionText);

    // The inactive tab "One": its whole rectangle filled; the caption centred below a top
    // moved down by 2, not bold.
    const TRect r0 = p.pc->TabRect(0);
    // The rectangle is the caption width 18 plus 12, by the text height 12 plus 5, from (2, 2):
    // {2, 2, 32, 19}.
    EXPECT_EQ(r0, (TRect{2, 2, 2 + 18 + 12, 2 + 12 + 5}));
    EXPECT_EQ(p.At(r0.Left, r0.Top), inactiveFill);
    EXPECT_EQ(p.At(r0.Right - 1, r0.Bottom - 1), inactiveFill);
    // The pixel at r0.Right is the active tab's left edge plus 1, inside the 2-pixel ring the
    // active tab does not fill.
    EXPECT_EQ(p.At(r0.Right, r0.Top + 3), clWhite);  // the active tab's ring is left as it was
    // x0 = 2 + (30 - 18) / 2 = 8; y0 = 2 + 2 + (17 - 2 - 12) / 2 = 5.
    const int x0 = r0.Left + (r0.Width() - 18) / 2;
    const int y0 = r0.Top + 2 + (r0.Height() - 2 - 12) / 2;
    // "O": its first row is its columns 1 to 3, two rows below the cell's top.
    EXPECT_EQ(p.At(x0, y0 + 2), inactiveFill);
    EXPECT_EQ(p.At(x0 + 1, y0 + 2), inactiveText);
    EXPECT_EQ(p.At(x0 + 3, y0 + 2), inactiveText);
    EXPECT_EQ(p.At(x0 + 4, y0 + 2), inactiveFill);

    // The active tab "中文": the rectangle less 2 on every side, bold (13-pixel cells), centred.
    const TRect r1 = p.pc->TabRect(1);
    // It starts where the first tab ends, 32, and is the bold caption width 24 plus 12 wide, so it
    // ends at 68.
    EXPECT_EQ(r1, (TRect{r0.Right, 2, r0.Right + 24 + 12, 2 + 12 + 5}));
    EXPECT_EQ(p.At(r1.Left + 1, r1.Top + 1), clWhite);
    EXPECT_EQ(p.At(r1.Right - 2, r1.Bottom - 2), clWhite);
    EXPECT_EQ(p.At(r1.Left + 2, r1.Top + 2), activeFill);
    EXPECT_EQ(p.At(r1.Right - 3, r1.Bottom - 3), activeFill);
    const TRect inner{r1.Left + 2, r1.Top + 2, r1.Right - 2, r1.Bottom - 2};
    const int textWidth = 2 * (12 + 1);
    // inner runs from 34 to 66, so x1 = 34 + (32 - 26) / 2 = 37; inner height is 17 - 4 = 13, so
    // y1 = 4 + (13 - 12) / 2 = 4.
    const int x1 = inner.Left + (inner.Width() - textWidth) / 2;
    const int y1 = inner.Top + (inner.Height() - 12) / 2;
    // Each character is the outline of its cell less the last column, clipped to the tab.
    EXPECT_EQ(p.At(x1 - 1, y1 + 5), activeFill);
    EXPECT_EQ(p.At(x1, y1 + 5), activeText);
    EXPECT_EQ(p.At(x1 + 1, y1 + 5), activeFill);
    EXPECT_EQ(p.At(x1 + 11, y1 + 5), activeText);
    EXPECT_EQ(p.At(x1 + 12, y1 + 5), activeFill);
    EXPECT_EQ(p.At(x1 + 13, y1 + 5), activeText);  // the second character's cell
    EXPECT_EQ(y1, inner.Top);  // 12 of 13 rows: no room above
    EXPECT_EQ(p.At(x1 + 5, y1), activeText);
    EXPECT_EQ(p.At(x1 + 5, y1 + 11), activeText);

    // Choosing the other page swaps the looks.
    p.pc->SetActivePage(p.one);
    p.pc->PaintTabs();
    EXPECT_EQ(p.At(r0.Left + 2, r0.Top + 2), activeFill);
    EXPECT_EQ(p.At(r1.Left + 1, r1.Top + 1), inactiveFill);
}

// ---- TBitCheckBox ------------------------------------------------------------------------------

TEST(BitCheckBoxes, DefaultsAndPublishedProperties) {
    Owner owner;
    auto* box = new TBitCheckBox(owner.o);
    // A new box is 97 by 17 pixels at the origin.
    EXPECT_EQ((TRect{0, 0, 97, 17}), box->BoundsRect());
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"Alignment", "taRightJustify"}, {"AllowGrayed", "False"}, {"Checked", "False"}, {"CheckedNumGlyphs", "1"},
             {"GrayedNumGlyphs", "1"}, {"UncheckedNumGlyphs", "1"}, {"State", "cbUnchecked"}, {"TabStop", "True"},
             {"ParentCtl3D", "True"}, {"Ctl3D", "True"}, {"DragMode", "dmManual"}, {"DragCursor", "crDrag"}}) {
        EXPECT_EQ(GetPropText(box, name), value) << name;
    }
    // Each event is published as a method-kind property that can be looked up by name.
    for (const char* event : {"OnClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown",
                              "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"}) {
        const PropInfo* p = GetPropInfo(box, event);
        ASSERT_NE(p, nullptr) << event;
        EXPECT_EQ(p->Kind, TypeKind::Method) << event;
    }
    // Each of the three built-in glyphs is 19 by 14.
    for (TBitmap* glyph : {box->CheckedGlyph(), box->GrayedGlyph(), box->UncheckedGlyph()}) {
        EXPECT_EQ(glyph->Width(), 19);
        EXPECT_EQ(glyph->Height(), 14);
    }
    // The 3D look is the parent's until set.
    auto* panel = new TPanel(owner.o);
    box->SetParent(panel);
    panel->SetCtl3D(false);
    // The panel's Ctl3D change reaches the box while ParentCtl3D is on; setting Ctl3D on the box
    // itself turns ParentCtl3D off.
    EXPECT_FALSE(box->Ctl3D());
    box->SetCtl3D(true);
    EXPECT_TRUE(box->Ctl3D());
    EXPECT_FALSE(box->ParentCtl3D());

}

TEST(BitCheckBoxes, ClicksCycleTheStates) {
    struct Case {
        bool allowGrayed;
        std::vector<TCheckBoxState> after;
    } cases[] = {
        {true, {TCheckBoxState::cbGrayed, TCheckBoxState::cbChecked, TCheckBoxState::cbUnchecked}},
        {false, {TCheckBoxState::cbChecked, TCheckBoxState::cbUnchecked, TCheckBoxState::cbChecked}},
    };
    for (const Case& c : cases) {
        Owner owner;
        auto* box = new TBitCheckBox(owner.o);
        box->SetAllowGrayed(c.allowGrayed);
        std::vector<TCheckBoxState> seen;
        box->OnClick = TNotifyEvent::Lambda([&](TObject*) { seen.push_back(box->State()); });
        // OnClick runs after the state has changed. With AllowGrayed, unchecked goes to grayed,
        // then checked, then unchecked; without it, unchecked and checked just alternate.
        for (size_t i = 0; i < c.after.size(); ++i) box->Click();
        EXPECT_EQ(seen, c.after) << c.allowGrayed;
    }
}

TEST(BitCheckBoxes, CheckedAndStateInCodeRaiseNoClick) {
    Owner owner;
    auto* box = new TBitCheckBox(owner.o);
    int clicks = 0;
    box->OnClick = TNotifyEvent::Lambda([&](TObject*) { ++clicks; });
    // A grayed box does not count as checked; SetChecked(true) from grayed gives cbChecked, and
    // none of these calls made in code runs OnClick.
    box->SetState(TCheckBoxState::cbGrayed);
    EXPECT_FALSE(box->Checked());
    box->SetChecked(true);
    EXPECT_EQ(box->State(), TCheckBoxState::cbChecked);
    EXPECT_TRUE(box->Checked());
    SetPropText(box, "Checked", "False");
    EXPECT_EQ(box->State(), TCheckBoxState::cbUnchecked);
    box->Toggle();
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(clicks, 0);
}

TEST(BitCheckBoxes, TheUsersWaysToToggle) {
    TForm* form = CreateForm<TForm>(nullptr);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    auto* box = new TBitCheckBox(form);
    box->SetParent(form);
    box->SetCaption("&Yes");
    std::vector<std::string> log;
    box->OnClick = TNotifyEvent::Lambda([&](TObject*) { log.push_back(box->Checked() ? "click on" : "click off"); });
    box->OnEnter = TNotifyEvent::Lambda([&](TObject*) { log.push_back("enter"); });
    form->Show();
    // The edit is the first focusable control, so it is active when the form shows.
    ASSERT_EQ(form->ActiveControl(), edit);

    // A click toggles and tells, then takes the focus.
    box->Perform(WM_LBUTTONDOWN, 0, (3 << 16) | 5);
    box->Perform(WM_LBUTTONUP, 0, (3 << 16) | 5);
    // OnClick runs on the button release, before the box takes the focus and runs OnEnter.
    EXPECT_EQ(log, (std::vector<std::string>{"click on", "enter"}));
    EXPECT_EQ(form->ActiveControl(), box);
    // Released outside: no click.
    box->Perform(WM_LBUTTONDOWN, 0, (3 << 16) | 5);
    // x 200 is past the 97-pixel width, so releasing there neither clicks nor changes the state.
    box->Perform(WM_LBUTTONUP, 0, (3 << 16) | 200);
    EXPECT_TRUE(box->Checked());
    // The space key clicks.
    log.clear();
    box->SendKey(VK_SPACE, 0, ' ');
    EXPECT_EQ(log, (std::vector<std::string>{"click off"}));
    // The accelerator focuses and toggles without telling.
    edit->SetFocus();
    log.clear();
    // The caption "&Yes" makes 'y' the accelerator; DialogChar returns true only when it handled
    // the key, and then it focuses and checks the box with OnEnter but no OnClick.
    EXPECT_FALSE(box->DialogChar('n'));
    EXPECT_TRUE(box->DialogChar('y'));
    EXPECT_EQ(form->ActiveControl(), box);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(log, (std::vector<std::string>{"enter"}));
    // Disabled: no click, no accelerator.
    box->SetEnabled(false);
    // While disabled, neither the mouse nor the accelerator changes the state, which stays
    // checked.
    box->Perform(WM_LBUTTONDOWN, 0, (3 << 16) | 5);
    box->Perform(WM_LBUTTONUP, 0, (3 << 16) | 5);
    EXPECT_FALSE(box->DialogChar('y'));
    EXPECT_TRUE(box->Checked());
    form->Free();
}

TEST(BitCheckBoxes, GlyphsAreCopiedAndCountTheirImages) {
    struct Case {
        int width, height;
        int count;  // -1: the count stays as it was (2)
    } cases[] = {{26, 13, 2}, {39, 13, 2}, {13, 13, 1}, {19, 14, -1}, {0, 0, -1}};
    // The image count is the width divided by the height, kept within 1 and 2: 26 by 13 gives 2,
    // 39 by 13 gives 2 rather than 3, and 13 by 13 gives 1. A width that is no whole multiple of
    // the height, or a zero-sized picture, leaves the count at 2.
    for (const Case& c : cases) {
        Owner owner;
        auto* box = new TBitCheckBox(owner.o);
        box->SetCheckedNumGlyphs(2);
        TBitmap picture(c.width, c.height);
        SetObjectProp(box, "CheckedGlyph", &picture);
        EXPECT_EQ(box->CheckedNumGlyphs(), c.count < 0 ? 2 : c.count) << c.width << "x" << c.height;
        EXPECT_EQ(box->CheckedGlyph()->Width(), c.width);
        // The box keeps its own bitmap and copies the picture into it, so the pointer passed in is
        // never the one stored.
        EXPECT_NE(box->CheckedGlyph(), &picture);
    }
    Owner owner;
    auto* box = new TBitCheckBox(owner.o);
    // The count set directly is also kept within 1 and 2: 0 and -3 become 1, and 5 becomes 2.
    for (auto [set, expected] : std::vector<std::pair<int, int>>{{0, 1}, {-3, 1}, {2, 2}, {5, 2}}) {
        box->SetGrayedNumGlyphs(set);
        EXPECT_EQ(box->GrayedNumGlyphs(), expected) << set;
    }
    // No picture: the built-in one again.
    TBitmap small(4, 4);
    box->SetUncheckedGlyph(&small);
    // Passing null after a custom picture brings back the built-in glyph, which is checked byte
    // for byte against the one LoadBitCheckBoxGlyph gives.
    box->SetUncheckedGlyph(nullptr);
    EXPECT_EQ(box->UncheckedGlyph()->Width(), 19);
    TBitmap builtIn;
    LoadBitCheckBoxGlyph(TCheckBoxState::cbUnchecked, &builtIn);
    EXPECT_EQ(box->UncheckedGlyph()->SaveToData(), builtIn.SaveToData());
}

namespace {

// A check box with a 12-pixel black font on the button face, in a form, painted.
struct PaintedBox {
    TForm* form = CreateForm<TForm>(nullptr);
    TBitCheckBox* box = new TBitCheckBox(form);
    PaintedBox() {
        box->SetParent(form);
        // ParentFont is switched off so the font set here is the box's own and is not replaced by
        // the form's.
        box->SetParentFont(false);
        box->Font()->SetHeight(-12);
        box->Font()->SetColor(clBlack);
        box->SetColor(clBtnFace);
        box->SetCaption("AB");
    }
    ~PaintedBox() { form->Free(); }
    TColor At(int x, int y) { return box->Canvas()->Pixels(x, y); }
};

// The button-face colour as RGB, which is what pixels read back from the canvas are compared with.
const TColor kFace = static_cast<TColor>(ColorToRGB(clBtnFace));

}  // namespace

TEST(BitCheckBoxes, PaintsGlyphCaptionAndFocus) {
    struct Case {
        TCheckBoxState state;
        TColor mark;  // the check mark's pixel
    } cases[] = {
        {TCheckBoxState::cbUnchecked, clWhite},
        {TCheckBoxState::cbChecked, clBlack},
        {TCheckBoxState::cbGrayed, 0x808080},
    };
    for (const Case& c : cases) {
        PaintedBox p;
        p.box->SetAllowGrayed(true);
        p.box->SetState(c.state);
        // The glyph is drawn at (0, 1), since (17 - 14) / 2 = 1. The corners (0, 0) and (96, 16)
        // keep the face colour.
        p.box->Paint();
        // The glyph at left 0, (17 - 14) div 2 down; its olive background left out.
        EXPECT_EQ(p.At(0, 1), kFace);
        EXPECT_EQ(p.At(3, 1), 0x808080);   // the box's shadow line
        EXPECT_EQ(p.At(6, 6), c.mark);
        EXPECT_EQ(p.At(0, 0), kFace);
        EXPECT_EQ(p.At(96, 16), kFace);
    }

    PaintedBox p;
    p.box->Paint();
    // The caption: from 19 + 4, as wide as "AB", rows (17 - 12) div 2 - 2 ... + 12 + 3, the
    // text centred in it: one row down.
    const int left = 19 + 4, top = 0, textTop = top + (15 - 12) / 2;
    EXPECT_EQ(p.box->CaptionRect(), (TRect{left, top, left + 12, top + 15}));
    // "A": its first row is columns 1 to 3 of the cell, two rows into the cell.
    EXPECT_EQ(p.At(left, textTop + 2), kFace);
    EXPECT_EQ(p.At(left + 1, textTop + 2), clBlack);
    EXPECT_EQ(p.At(left + 3, textTop + 2), clBlack);
    EXPECT_EQ(p.At(left + 4, textTop + 2), kFace);
    // Nothing drawn beyond the caption.
    for (int x = left + 12; x < 97; ++x) {
        for (int y = 0; y < 17; ++y) ASSERT_EQ(p.At(x, y), kFace) << x << "," << y;
    }

    // Focused: the dotted rectangle one pixel around the caption, within the control.
    p.form->Show();
    p.box->SetFocus();
    p.box->Paint();
    // The frame (22, 0) - (36, 16): the pixels whose x + y is even are inverted.
    const TColor inverted = static_cast<TColor>(~static_cast<uint32_t>(kFace) & 0xFFFFFF);
    // On the frame's left column, x 22: rows 0 and 2 have even sums and are inverted, row 3 is
    // not. On the right column, x 35: 35 + 3 is even and 35 + 2 is odd. On the bottom row, 15: 23
    // + 15 is even. Column 36 lies outside the frame.
    EXPECT_EQ(p.At(left - 1, 0), inverted);
    EXPECT_EQ(p.At(left, 0), kFace);
    EXPECT_EQ(p.At(left - 1, 2), inverted);
    EXPECT_EQ(p.At(left - 1, 3), kFace);
    EXPECT_EQ(p.At(left + 12, 3), inverted);
    EXPECT_EQ(p.At(left + 12, 2), kFace);
    EXPECT_EQ(p.At(left, 15), inverted);
    EXPECT_EQ(p.At(left + 1, 15), kFace);
    EXPECT_EQ(p.At(left + 13, 3), kFace);
    EXPECT_EQ(p.At(left + 1, textTop + 2), clBlack);  // the caption untouched
}

TEST(BitCheckBoxes, PaintsDisabledAndLeftJustified) {
    {
        // Disabled with the 3D look: the caption once more one pixel down and right in the
        // highlight colour, under the grey one.
        PaintedBox p;
        p.box->SetEnabled(false);
        p.box->Paint();
        const int left = 23, textTop = 1;
        // The grey text's first row is at textTop + 2, and the white copy is drawn one pixel down
        // and to the right of it, then covered by the grey text's next row where the two overlap.
        EXPECT_EQ(p.At(left + 1, textTop + 2), 0x808080);
        EXPECT_EQ(p.At(left + 2, textTop + 3), clWhite);   // the highlight's first row
        EXPECT_EQ(p.At(left + 4, textTop + 3), 0x808080);  // grey drawn over it
        p.box->SetCtl3D(false);
        // Without the 3D look there is no highlight copy, so that pixel stays the face colour.
        p.box->Paint();
        EXPECT_EQ(p.At(left + 2, textTop + 3), kFace);
    }
    {
        // A strip of two images: the second one when disabled.
        PaintedBox p;
        // A 28 by 14 strip is two 14-wide images; the fuchsia border is drawn as transparent, the
        // first image is red and the second is blue.
        TBitmap strip(28, 14);
        strip.Canvas()->Brush()->SetColor(clFuchsia);
        strip.Canvas()->FillRect(0, 0, 28, 14);
        strip.Canvas()->Brush()->SetColor(clRed);
        strip.Canvas()->FillRect(1, 0, 13, 13);
        strip.Canvas()->Brush()->SetColor(clBlue);
        strip.Canvas()->FillRect(15, 0, 27, 13);
        p.box->SetUncheckedGlyph(&strip);
        ASSERT_EQ(p.box->UncheckedNumGlyphs(), 2);
        p.box->Paint();
        EXPECT_EQ(p.At(5, 3), clRed);
        EXPECT_EQ(p.At(0, 3), kFace);  // transparent
        EXPECT_EQ(p.At(14, 3), kFace);  // one image wide
        // Only one image is drawn, so the caption starts at the image width 14 plus 4.
        EXPECT_EQ(p.box->CaptionRect().Left, 14 + 4);
        p.box->SetEnabled(false);
        p.box->Paint();
        // The disabled box draws the strip's second image.
        EXPECT_EQ(p.At(5, 3), clBlue);
    }
    {
        // Left-justified: the caption from 1, the glyph at the right edge.
        PaintedBox p;
        p.box->SetAlignment(TAlignment::taLeftJustify);
        p.box->SetChecked(true);
        // Left-justified, the caption starts at 1 and the glyph moves to 97 - 19 = 78, so its
        // check mark is at (84, 6) and its shadow line at (81, 1).
        p.box->Paint();
        EXPECT_EQ(p.box->CaptionRect().Left, 1);
        EXPECT_EQ(p.At(1 + 1, 1 + 2), clBlack);  // the "A"
        EXPECT_EQ(p.At(97 - 19 + 6, 6), clBlack);  // the check mark
        EXPECT_EQ(p.At(97 - 19 + 3, 1), 0x808080);
    }
}
