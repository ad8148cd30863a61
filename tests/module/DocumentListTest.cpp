// The module form's list of decision-analysis documents and their opening.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "module/forms/batch/Kpab02CF.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedUser.h"
#include "tests/support/ServerDoubles.h"

using rtl::Variant;
using namespace kpatest;

namespace {

// Each test gets a temporary directory, a scoped registry holding a key that points at it, a fake
// manager, a ScriptedUser that answers dialogs, and a fresh form.
class DocumentList : public ::testing::Test {
protected:
    TempDir root;
    ScopedRegistry reg;
    std::shared_ptr<FakeManager> manager = std::make_shared<FakeManager>();
    ScriptedUser user;
    TfrmKpab02* form = nullptr;

    void SetUp() override {
        // The key is written before the form is created, so the form finds it while starting up.
        WriteStewardKey(reg, root.Path(), root.Path());
        form = ui::CreateForm<TfrmKpab02>(nullptr);
        // Manager is set before AfterContext, and that order runs the form's setup against the
        // fake.
        form->Manager = Variant(std::static_pointer_cast<com::IDispatch>(manager));
        form->AfterContext();
        form->CompanyID = "C01";
    }
    void TearDown() override {
        form->Free();
        // Messages still queued after Free are processed here, before the next test starts.
        ui::Application().ProcessMessages();
    }
    // Registers count rows of [code, name] for the "ADMMB"/"07" lookup with the filter
    // "KPAH01;KPAH17". %.2d pads the code, so i = 3 gives "KPAH03".
    void Documents(int count) {
        std::vector<Variant> rows;
        for (int i = 1; i <= count; ++i) {
            const std::string code = rtl::Format("KPAH%.2d", {i});
            rows.push_back(rtl::VarArrayOf({Variant(code), Variant("文件" + std::to_string(i))}));
        }
        manager->Validator()->SetRow("ADMMB", "07", "KPAH01;KPAH17", rows);
    }
    // Returns the caption, first sub-item and second sub-item of the list row at 0-based index i.
    std::vector<std::string> Row(int i) {
        ui::TListItem* item = form->lview02->Items()->Item(i);
        return {item->Caption(), (*item->SubItems())[0], (*item->SubItems())[1]};
    }
};

// A backslash is inserted after the base unless the base already ends in '/' or '\\', an empty
// base included. The address then continues with "\\KPA\\" and the code plus ".htm".
TEST_F(DocumentList, AddressesFromBaseCompanyAndCode) {
    struct Case {
        const char* base;
        const char* company;
        const char* address;
    } cases[] = {
        {"http://intra/docs", "C01", "http://intra/docs\\C01\\KPA\\KPAH03.htm"},
        {"http://intra/docs/", "C01", "http://intra/docs/C01\\KPA\\KPAH03.htm"},
        {"D:\\docs\\", "C01", "D:\\docs\\C01\\KPA\\KPAH03.htm"},
        {"", "C01", "\\C01\\KPA\\KPAH03.htm"},
        {"/srv", "zuZOVE", "/srv\\ZUZove_ZUZove\\KPA\\KPAH03.htm"},
    };
    for (const Case& c : cases) {
        form->CompanyID = c.company;
        EXPECT_EQ(form->DocumentAddress(c.base, "KPAH03"), c.address) << c.base;
    }
}

// The rows must keep the lookup's order, show each name with its address, and leave the third
// column empty.
TEST_F(DocumentList, RowsInTheOrderOfTheLookup) {
    Documents(10);
    manager->Validator()->SetRow("ADMMS", "01", "", {Variant("/srv/docs/")});
    form->LoadDocumentList();
    ASSERT_EQ(form->lview02->Items()->Count(), 10);
    EXPECT_EQ(Row(0), (std::vector<std::string>{"文件1", "/srv/docs/C01\\KPA\\KPAH01.htm", ""}));
    EXPECT_EQ(Row(9), (std::vector<std::string>{"文件10", "/srv/docs/C01\\KPA\\KPAH10.htm", ""}));
    EXPECT_TRUE(user.Dialogs().empty());
    const CallEntry query = manager->Log()->Last("Validator", "QueryData");
    // The query's fourth argument carries the two codes split from the filter "KPAH01;KPAH17".
    EXPECT_EQ(query.args[3][0].AsString(), "KPAH01");
    EXPECT_EQ(query.args[3][1].AsString(), "KPAH17");
    EXPECT_EQ(manager->Log()->Last("Validator", "CheckValue").args[0].AsString(), "ADMMS");
}

// Each case gets a fresh manager and ScriptedUser. A missing base reports E;100252 and missing
// rows report E;100255; both together report both, in that order. In every case the list stays
// empty.
TEST_F(DocumentList, MissingBaseOrRowsAreReported) {
    struct Case {
        bool base, rows;
        std::vector<std::string> dialogs;
    } cases[] = {
        {false, true, {"E;100252"}},
        {true, false, {"E;100255"}},
        {false, false, {"E;100252", "E;100255"}},
    };
    for (const Case& c : cases) {
        auto fresh = std::make_shared<FakeManager>();
        if (c.rows) fresh->Validator()->SetRow("ADMMB", "07", "KPAH01;KPAH17", {rtl::VarArrayOf({Variant("KPAH01"), Variant("x")})});
        if (c.base) fresh->Validator()->SetRow("ADMMS", "01", "", {Variant("/srv")});
        form->Manager = Variant(std::static_pointer_cast<com::IDispatch>(fresh));
        form->AfterContext();
        ScriptedUser u;
        form->LoadDocumentList();
        EXPECT_EQ(u.DialogTexts(), c.dialogs);
        EXPECT_EQ(form->lview02->Items()->Count(), 0);
    }
}

TEST_F(DocumentList, SelectingARowOpensItsAddressOnce) {
    Documents(3);
    manager->Validator()->SetRow("ADMMS", "01", "", {Variant("/srv/docs")});
    form->LoadDocumentList();
    const std::string log = root.File("opened.txt");
    // The handler appends its arguments to opened.txt, and KPA_SHELL_OPEN makes the form open
    // addresses through it.
    const std::string handler = root.Write("open.sh", "#!/bin/sh\necho \"$@\" >> '" + log + "'\n");
    chmod(handler.c_str(), 0755);
    ScopedEnv shell("KPA_SHELL_OPEN", handler);
    form->Show();
    form->lview02->SelectItem(1);
    form->lview02->SelectItem(2);  // moving on deselects row 1 (no opening) and selects row 2
    std::string opened;
    // Polls for up to 100 × 20 ms until two lines have arrived, since the handlers run separately
    // from the test.
    for (int i = 0; i < 100 && std::count(opened.begin(), opened.end(), '\n') < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        opened = ReadFile(log);
    }
    // The handlers run on their own: their lines may come in either order.
    rtl::TStringList lines;
    lines.SetText(opened);
    lines.Sort();
    // Each row is expected to open exactly once, with '/' in place of the '\\' shown in the list.
    EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"/srv/docs/C01/KPA/KPAH02.htm", "/srv/docs/C01/KPA/KPAH03.htm"}));
}

}  // namespace
