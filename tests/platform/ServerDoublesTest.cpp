/*
 * Tests the test doubles for the manager, its counter, validator and lookup services, and the
 * application server. Every test reaches them only through late-bound OleCall, OleGet and OleSet
 * on dispatch Variants. The doubles all write into one shared CallLog, which records the object
 * and member names, the arguments as passed and as written back, and any error text. Answers,
 * script callbacks and injected failures are set directly on the shared objects and then show up
 * through the automation calls. The tests check case-insensitive lookup, canned answers, failure
 * injection, by-reference write-back and deep copies in the log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ServerDoubles.h"

using com::OleCall;
using com::OleGet;
using com::OleSet;
using kpatest::CallLog;
using kpatest::FakeAppServer;
using kpatest::FakeManager;
using rtl::Variant;

namespace {

// Both doubles write to the same log, so one sequence of names covers calls across objects. The
// Variants wrap the same shared objects that the tests configure directly.
class ServerDoubles : public ::testing::Test {
protected:
    std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
    std::shared_ptr<FakeManager> manager_ = std::make_shared<FakeManager>(log_);
    std::shared_ptr<FakeAppServer> server_ = std::make_shared<FakeAppServer>(log_);
    Variant manager = com::DispatchVariant(manager_);
    Variant appServer = com::DispatchVariant(server_);
};

// Members resolve without regard to case, and a method can also be read as a property through
// OleGet.
TEST_F(ServerDoubles, ManagerHandsOutItsServicesAndEveryCallIsLogged) {
    const Variant counter = OleCall(manager, "Com_Counter");
    const Variant validator = OleGet(manager, "com_validator");
    const Variant lookup = OleCall(manager, "Com_F2Window");
    EXPECT_EQ(counter.AsDispatch(), std::static_pointer_cast<com::IDispatch>(manager_->Counter()));
    EXPECT_EQ(validator.AsDispatch(), std::static_pointer_cast<com::IDispatch>(manager_->Validator()));
    EXPECT_EQ(lookup.AsDispatch(), std::static_pointer_cast<com::IDispatch>(manager_->LookupWindow()));
    OleCall(lookup, "GetPhrase", {"U01", "DB1", 77});
    OleCall(appServer, "SQLType");
    // The log keeps names as the caller spelled them, for example "Manager.com_validator", while
    // Last and Count match without regard to case.
    EXPECT_EQ(log_->Names(), (std::vector<std::string>{"Manager.Com_Counter", "Manager.com_validator",
                                                       "Manager.Com_F2Window", "LookupWindow.GetPhrase",
                                                       "AppServer.SQLType"}));
    const kpatest::CallEntry phrase = log_->Last("lookupwindow", "GETPHRASE");
    ASSERT_EQ(phrase.args.size(), 3u);
    EXPECT_EQ(phrase.args[0].AsString(), "U01");
    EXPECT_EQ(phrase.args[1].AsString(), "DB1");
    EXPECT_EQ(phrase.args[2].AsInteger(), 77);
    EXPECT_TRUE(phrase.error.empty());
    EXPECT_EQ(log_->Count("Manager", "Com_Counter"), 1u);
    // Last throws out_of_range when no call to that member was logged.
    EXPECT_THROW(log_->Last("Manager", "GetMessage"), std::out_of_range);
}

TEST_F(ServerDoubles, ManagerAnswersMessagesAndProductID) {
    // A message that has not been set answers "type;code". Messages are keyed by both type and
    // code, so setting the "E" message leaves "W" unchanged.
    EXPECT_EQ(OleCall(manager, "GetMessage", {"E", "000013"}).AsString(), "E;000013");
    manager_->SetMessage("E", "000013", "Request failed: %s");
    EXPECT_EQ(OleCall(manager, "GetMessage", {"E", "000013"}).AsString(), "Request failed: %s");
    EXPECT_EQ(OleCall(manager, "GetMessage", {"W", "000013"}).AsString(), "W;000013");
    manager_->SetProductID(31);
    EXPECT_EQ(OleGet(manager, "ProductID").AsInteger(), 31);
    manager_->SetAnswer("GetFileList", "a.dll\x03" "b.dll");
    // The canned answer comes back exactly as set, and an array argument is logged element by
    // element.
    EXPECT_EQ(OleCall(manager, "GetFileList", {rtl::VarArrayOf({"kpab02c.dll"})}).AsString(), "a.dll\x03" "b.dll");
    EXPECT_EQ(log_->Last("Manager", "GetFileList").args[0][0].AsString(), "kpab02c.dll");
}

TEST_F(ServerDoubles, CounterServiceAnswersSystemInformationAndCounters) {
    const Variant counter = OleCall(manager, "Com_Counter");
    std::vector<Variant> company{"C01"};
    // With no system information set, the answer is still a two-dimensional array whose second
    // dimension is empty (high bound -1).
    Variant empty = OleCall(counter, "GetSysInfo", company);
    EXPECT_EQ(rtl::VarArrayDimCount(empty), 2);
    EXPECT_EQ(rtl::VarArrayHighBound(empty, 2), -1);

    manager_->Counter()->SetSysInfo({{"DateFormat", 3}, {"CompanyName", "总公司"}});
    const Variant info = OleCall(counter, "GetSysInfo", company);
    // With two pairs set, the first index picks the name (0) or the value (1) and the second picks
    // the row, so info(0, 1) is "CompanyName".
    ASSERT_EQ(rtl::VarArrayHighBound(info, 1), 1);
    ASSERT_EQ(rtl::VarArrayHighBound(info, 2), 1);
    EXPECT_EQ(info(0, 0).AsString(), "DateFormat");
    EXPECT_EQ(info(1, 0).AsInteger(), 3);
    EXPECT_EQ(info(0, 1).AsString(), "CompanyName");
    EXPECT_EQ(info(1, 1).AsString(), "总公司");

    manager_->Counter()->SetCounter("ResultConnectString", "Driver=SQLite3;Database=/tmp/x.db");
    std::vector<Variant> args{"RESULTCONNECTSTRING", Variant(), rtl::VarArrayOf({"C01", "DB1"})};
    // Counter names match without regard to case; an unknown name gives Empty instead of an error.
    EXPECT_EQ(OleCall(counter, "GetCounter", args).AsString(), "Driver=SQLite3;Database=/tmp/x.db");
    args[0] = "NOSUCHITEM";
    EXPECT_TRUE(OleCall(counter, "GetCounter", args).IsEmpty());
    EXPECT_EQ(log_->Last("CounterService", "GetCounter").args[2][1].AsString(), "DB1");
}

TEST_F(ServerDoubles, ValidatorAnswersLookUpsThroughTheResultArgument) {
    const Variant validator = OleCall(manager, "Com_Validator");
    // Properties set through OleSet can be read back both directly and through OleGet.
    OleSet(validator, "ProductID", 31);
    OleSet(validator, "BaseLimited", "N");
    EXPECT_EQ(manager_->Validator()->ProductID().AsInteger(), 31);
    EXPECT_EQ(OleGet(validator, "BaseLimited").AsString(), "N");

    manager_->Validator()->SetRow("ADMMB", "1", "KPAB02", {"KPAB02", "决策分析"});
    manager_->Validator()->SetRow("GENES", "2", "C01;U01", {"U01"});
    struct Case {
        const char* method;
        Variant table, query, keys;
        bool found;
        const char* firstCell;
    };
    const Case cases[] = {
        {"QueryData", "ADMMB", "1", "KPAB02", true, "KPAB02"},
        {"CheckValue", "admmb", "1", "KPAB02", true, "KPAB02"},
        {"QueryData", "ADMMB", "2", "KPAB02", false, nullptr},
        {"QueryData", "ADMMB", "1", "KPAB03", false, nullptr},
        {"QueryData", "GENES", "2", rtl::VarArrayOf({"C01", "U01"}), true, "U01"},
    };
    for (const Case& c : cases) {
        std::vector<Variant> args{c.table, c.query, "DB1", c.keys, Variant()};
        EXPECT_EQ(OleCall(validator, c.method, args).AsBoolean(), c.found) << c.method << " " << rtl::VarToStr(c.table);
        const kpatest::CallEntry e = log_->Last("Validator", c.method);
        // The fifth argument is written back to the caller, while the log keeps the Empty that was
        // passed and stores the written row in argsOut.
        EXPECT_TRUE(e.args[4].IsEmpty());  // recorded as passed
        if (c.found) {
            EXPECT_EQ(args[4][0].AsString(), c.firstCell);
            EXPECT_TRUE(e.argsOut[4].Identical(args[4]));
        } else {
            EXPECT_TRUE(args[4].IsEmpty());
        }
    }
    // Leaving out the fifth argument throws a system error instead of returning false.
    EXPECT_THROW(OleCall(validator, "QueryData", {"ADMMB", "1", "DB1", "KPAB02"}), com::EOleSysError);
}

TEST_F(ServerDoubles, MembersToldToFailRaiseAndAreLoggedAsFailed) {
    const Variant validator = OleCall(manager, "Com_Validator");
    struct Case {
        std::shared_ptr<kpatest::RecordingObject> object;
        const char* member;
        std::function<void()> call;
    };
    // FailOn matches member names without regard to case, so the call to COM_COUNTER fails and is
    // logged as Com_Counter. Property getters and setters can be made to fail as well.
    const Case cases[] = {
        {manager_, "Com_Counter", [&] { OleCall(manager, "COM_COUNTER"); }},
        {manager_, "Com_Validator", [&] { OleCall(manager, "Com_Validator"); }},
        {manager_, "Com_F2Window", [&] { OleCall(manager, "Com_F2Window"); }},
        {manager_, "ProductID", [&] { OleGet(manager, "ProductID"); }},
        {manager_->Validator(), "ProductID", [&] { OleSet(validator, "ProductID", 1); }},
        {server_, "Request", [&] { OleCall(appServer, "Request", {rtl::VarArrayOf({1, 2})}); }},
        {server_, "ExecSvrDLL", [&] { OleCall(appServer, "ExecSvrDLL"); }},
    };
    for (const Case& c : cases) {
        c.object->FailOn(c.member);
        try {
            c.call();
            ADD_FAILURE() << c.member << " did not fail";
        } catch (const com::EOleException& e) {
            // The default failure text is the object name, a dot, the member name and " failed".
            EXPECT_EQ(e.Message(), c.object->ObjectName() + "." + c.member + " failed");
        }
        EXPECT_EQ(log_->Last(c.object->ObjectName(), c.member).error, c.object->ObjectName() + "." + c.member + " failed");
        // Succeed clears the failure, and the next call is logged with an empty error.
        c.object->Succeed(c.member);
        EXPECT_NO_THROW(c.call()) << c.member;
        EXPECT_TRUE(log_->Last(c.object->ObjectName(), c.member).error.empty());
    }
    // A failure can carry its own text, which is then logged in place of the default.
    server_->FailOn("Request", "socket closed");
    EXPECT_THROW(OleCall(appServer, "Request"), com::EOleException);
    EXPECT_EQ(log_->Last("AppServer", "Request").error, "socket closed");
    // Unknown members are logged too, with the automation error.
    EXPECT_THROW(OleCall(appServer, "Reqest"), com::EOleError);
    EXPECT_EQ(log_->Last("AppServer", "Reqest").error, "Method 'Reqest' not supported by automation object");
}

TEST_F(ServerDoubles, AppServerAnswersAsSetAndScriptsWriteBack) {
    const char* members[] = {"LoadTable", "InsertConTable", "DeleteConTable", "ChangeConName", "SQLType", "GetPower",
                             "Request", "Request1", "ErrorDescript", "ExecSvrDLL", "UpdateStatus1"};
    // Every listed member answers Empty until an answer is set.
    for (const char* m : members) EXPECT_TRUE(OleCall(appServer, m).IsEmpty()) << m;
    for (const char* m : members) server_->SetAnswer(m, std::string(m) + " answer");
    for (const char* m : members) EXPECT_EQ(OleCall(appServer, m).AsString(), std::string(m) + " answer");

    // ExecSvrDLL takes the job number by reference; a script shows the write-back to the caller.
    server_->SetScript("ExecSvrDLL", [](std::vector<Variant>& args) {
        args[0] = rtl::VarToStr(args[0]) + "-done";
        return Variant();
    });
    std::vector<Variant> args{"2024000100000001", "KPAB02"};
    OleCall(appServer, "ExecSvrDLL", args);
    EXPECT_EQ(args[0].AsString(), "2024000100000001-done");
    const kpatest::CallEntry e = log_->Last("AppServer", "ExecSvrDLL");
    EXPECT_EQ(e.args[0].AsString(), "2024000100000001");
    EXPECT_EQ(e.argsOut[0].AsString(), "2024000100000001-done");
    EXPECT_EQ(e.args[1].AsString(), "KPAB02");
}

TEST_F(ServerDoubles, ArgumentsAreRecordedAsDeepCopies) {
    std::vector<Variant> args{rtl::VarArrayOf({"U01", "KPAB02"})};
    OleCall(appServer, "LoadTable", args);
    // The log stores deep copies, so changing the caller's array after the call changes neither
    // args nor argsOut.
    args[0][0] = "changed later";
    const kpatest::CallEntry e = log_->Last("AppServer", "LoadTable");
    EXPECT_EQ(e.args[0][0].AsString(), "U01");
    EXPECT_EQ(e.argsOut[0][0].AsString(), "U01");
}

}  // namespace
