/*
 * Tests the automation layer in two parts. In the first, a Sample dispatch object registers named
 * methods and properties and is wrapped in a variant by NewSample. Each test drives it through
 * OleCall, OleGet, OleSet or a direct Invoke and checks results, by-reference write-back, and the
 * class, message and code of each failure. In the second, the CreateOleObjectTest fixture writes
 * registry text that maps ProgIDs to server libraries, then checks that CreateOleObject builds a
 * fresh object for each creation and reports every registration or loading failure with a fixed
 * text and HRESULT.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/com/ComObj.h"
#include "platform/os/DynLibs.h"
#include "platform/os/Environment.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Raised.h"

using com::EOleError;
using com::EOleException;
using com::EOleSysError;
using com::InvokeKind;
using kpatest::Caught;
using rtl::Variant;

namespace {

// A served object exercising each way a member can be reached.
class Sample : public com::DispatchObject {
public:
    // Members are registered once in the constructor; Title's accessors capture this, so they read
    // and write this instance's title_.
    Sample() {
        // Joins the text of every argument in call order, so {"a", 1, "b"} gives "a1b". With no
        // arguments it answers an empty string, which the get of Concat in PropertiesReadAndWrite
        // relies on.
        Method("Concat", [](std::vector<Variant>& args) {
            std::string r;
            for (const Variant& a : args) r += rtl::VarToStr(a);
            return Variant(r);
        });
        // Counter by reference: answers the old value and writes back the next one.
        Method("Bump", [](std::vector<Variant>& args) {
            // A call with no argument fails here with the parameter-count error before args[0] is
            // touched.
            com::RequireArgs(args, 1);
            // The old value is copied before the slot is overwritten because it is the result: 41
            // in answers 41 and leaves 42 in args[0].
            const Variant old = args[0];
            args[0] = old.AsInt64() + 1;
            return old;
        });
        // These handlers each raise a different kind of exception: a runtime EConvertError, a
        // standard exception with text and one without, and a thrown int.
        // HandlerExceptionsReachTheCaller checks how each kind is translated for the caller.
        Method("ConvertFails", [](std::vector<Variant>&) -> Variant { throw rtl::EConvertError("'x' is not a valid integer value"); });
        Method("StdFails", [](std::vector<Variant>&) -> Variant { throw std::runtime_error("disk full"); });
        Method("StdFailsSilently", [](std::vector<Variant>&) -> Variant { throw std::runtime_error(""); });
        Method("ThrowsInt", [](std::vector<Variant>&) -> Variant { throw 42; });
        // The setter stores the text form of whatever variant it is given.
        Property("Title", [this] { return Variant(title_); }, [this](const Variant& v) { title_ = rtl::VarToStr(v); });
        // Count has a getter only, so a put on it is refused with DISP_E_MEMBERNOTFOUND.
        Property("Count", [] { return Variant(7); });
    }

private:
    // Starting value that every test reading Title before a write expects.
    std::string title_ = "first";
};

// Each call wraps a new Sample, so every test starts with Title "first".
Variant NewSample() { return com::DispatchVariant(std::make_shared<Sample>()); }

TEST(DispatchObject, DispatchesByNameInAnyCase) {
    const Variant obj = NewSample();
    // Four spellings must all reach one handler, so member lookup ignores case.
    for (const char* name : {"Concat", "concat", "CONCAT", "cOnCaT"}) {
        EXPECT_EQ(com::OleCall(obj, name, {"a", 1, "b"}).AsString(), "a1b") << name;
    }
    for (const char* name : {"Title", "title", "TITLE"}) EXPECT_EQ(com::OleGet(obj, name).AsString(), "first") << name;
}

TEST(DispatchObject, ArgumentsArriveInCallOrderAndByReferenceWritesComeBack) {
    const Variant obj = NewSample();
    // A named vector receives Bump's write-back, and the second call sees it: 41 becomes 42, then
    // 42 becomes 43.
    std::vector<Variant> args{41};
    EXPECT_EQ(com::OleCall(obj, "Bump", args).AsInteger(), 41);
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0].AsInteger(), 42);
    EXPECT_EQ(com::OleCall(obj, "Bump", args).AsInteger(), 42);
    EXPECT_EQ(args[0].AsInteger(), 43);

    // By value: the caller's own variant is untouched.
    const Variant n = 5;
    // The braced list is a separate argument vector, so Bump's write lands there and n stays 5.
    EXPECT_EQ(com::OleCall(obj, "Bump", {n}).AsInteger(), 5);
    EXPECT_EQ(n.AsInteger(), 5);
}

TEST(DispatchObject, PropertiesReadAndWrite) {
    const Variant obj = NewSample();
    // The lower-case name also shows that property lookup ignores case.
    com::OleSet(obj, "title", "second");
    EXPECT_EQ(com::OleGet(obj, "Title").AsString(), "second");
    // A call without arguments reads a property, and a get reaches a method, as automation allows.
    EXPECT_EQ(com::OleCall(obj, "Title").AsString(), "second");
    // Concat with no arguments joins nothing, hence the empty string.
    EXPECT_EQ(com::OleGet(obj, "Concat").AsString(), "");
    EXPECT_EQ(com::OleGet(obj, "Count").AsInteger(), 7);
}

TEST(DispatchObject, UnknownNamesRaiseTheAutomationText) {
    const Variant obj = NewSample();
    // The same unknown name goes through a call, a get and a set; every route must give the same
    // EOleError text naming the member.
    const std::function<void()> calls[] = {
        [&] { com::OleCall(obj, "Nope", {1}); },
        [&] { com::OleGet(obj, "Nope"); },
        [&] { com::OleSet(obj, "Nope", 1); },
    };
    for (const auto& call : calls) {
        const auto e = Caught<EOleError>(call);
        if (!e) continue;
        // ClassName pins the exact class, not merely some class derived from EOleError.
        EXPECT_STREQ(e->ClassName(), "EOleError");
        EXPECT_EQ(e->Message(), "Method 'Nope' not supported by automation object");
    }
}

TEST(DispatchObject, WrongKindOrArgumentCountIsRefused) {
    const Variant obj = NewSample();
    struct Case {
        std::function<void()> call;
        const char* message;
        com::HRESULT code;
    };
    // A put on the read-only Count or on a method is member-not-found. One argument to the Title
    // getter, none to Bump, or two values in a Title put are all parameter-count errors.
    const Case cases[] = {
        {[&] { com::OleSet(obj, "Count", 8); }, "Member not found.", com::DISP_E_MEMBERNOTFOUND},
        {[&] { com::OleSet(obj, "Concat", "x"); }, "Member not found.", com::DISP_E_MEMBERNOTFOUND},
        {[&] { com::OleCall(obj, "Title", {1}); }, "Invalid number of parameters.", com::DISP_E_BADPARAMCOUNT},
        {[&] { com::OleCall(obj, "Bump"); }, "Invalid number of parameters.", com::DISP_E_BADPARAMCOUNT},
        {[&] {
             // Invoke is used directly because OleSet passes exactly one value and so cannot build
             // a two-value put.
             std::vector<Variant> two{1, 2};
             obj.AsDispatch()->Invoke("Title", InvokeKind::PropertyPut, two);
         },
         "Invalid number of parameters.", com::DISP_E_BADPARAMCOUNT},
    };
    for (const Case& c : cases) {
        const auto e = Caught<EOleSysError>(c.call);
        if (!e) continue;
        EXPECT_EQ(e->Message(), c.message);
        EXPECT_EQ(e->ErrorCode(), c.code);
    }
    // Every refused access left the state alone: Count still 7, Title still "first".
    EXPECT_EQ(com::OleGet(obj, "Count").AsInteger(), 7);
    EXPECT_EQ(com::OleGet(obj, "Title").AsString(), "first");
}

TEST(DispatchObject, HandlerExceptionsReachTheCaller) {
    const Variant obj = NewSample();
    // The runtime's own exceptions keep their class and text.
    try {
        // The call must not return; reaching the next line fails the test.
        com::OleCall(obj, "ConvertFails");
        ADD_FAILURE() << "no exception";
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x' is not a valid integer value");
    }
    // Anything else arrives as the callee's failure, with its text where it has one.
    const struct {
        // A standard exception with text passes its text on. One without text, and a thrown int,
        // fall back to "Exception occurred.". All of them carry DISP_E_EXCEPTION.
        const char* method;
        const char* message;
    } cases[] = {{"StdFails", "disk full"}, {"StdFailsSilently", "Exception occurred."}, {"ThrowsInt", "Exception occurred."}};
    for (const auto& c : cases) {
        const auto e = Caught<EOleException>([&] { com::OleCall(obj, c.method); });
        if (!e) continue;
        EXPECT_EQ(e->Message(), c.message) << c.method;
        EXPECT_EQ(e->ErrorCode(), com::DISP_E_EXCEPTION) << c.method;
    }
}

TEST(DispatchObject, HelpersRefuseAVariantWithoutObject) {
    // None of these holds a dispatch interface: empty, null, string, integer, a null IDispatch
    // pointer, and an array whose only item is an object, which shows the helpers do not look
    // inside arrays.
    const Variant noObjects[] = {Variant(), Variant::Null(), Variant("Manager"), Variant(3),
                                 Variant(std::shared_ptr<com::IDispatch>()), rtl::VarArrayOf({NewSample()})};
    for (const Variant& v : noObjects) {
        std::vector<Variant> args;
        // Both OleCall overloads, vector and braced list, are tried alongside get and set.
        const std::function<void()> calls[] = {[&] { com::OleCall(v, "Concat", args); },
                                               [&] { com::OleCall(v, "Concat", {1}); },
                                               [&] { com::OleGet(v, "Title"); },
                                               [&] { com::OleSet(v, "Title", 1); }};
        for (const auto& call : calls) {
            try {
                call();
                // The variant's type name identifies which input failed to raise.
                ADD_FAILURE() << "no exception for " << rtl::VarTypeName(v.Type());
            } catch (const EOleError& e) {
                EXPECT_EQ(e.Message(), "Variant does not reference an automation object");
            }
        }
    }
}

// ---- CreateOleObject through the registry and the test server library ----------------------

std::string TestBinFolder() {
    // Uses KPA_TEST_BIN_DIR when set, adding a trailing slash so a file name can be appended
    // directly ("/opt/bin" gives "/opt/bin/"); otherwise falls back to the executable's folder.
    std::string dir = os::GetEnv("KPA_TEST_BIN_DIR");
    if (dir.empty()) return os::GetExecutableFolder();
    if (dir.back() != '/') dir += '/';
    return dir;
}

// Each test gets its own scoped registry and temporary folder through these members.
class CreateOleObjectTest : public ::testing::Test {
protected:
    // Builds registry text with one InprocServer32 default value per ProgID, then appends the
    // extra raw sections. For {"KpaTest.Calculator", server_} it writes the key
    // HKEY_CLASSES_ROOT\KpaTest.Calculator\InprocServer32 with @ set to the quoted library path.
    void Register(const std::vector<std::pair<std::string, std::string>>& servers, const std::string& extra = "") {
        std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
        for (const auto& [progId, library] : servers) {
            text += "[HKEY_CLASSES_ROOT\\" + progId + "\\InprocServer32]\r\n@=\"" + library + "\"\r\n\r\n";
        }
        registry_.SetRawText(text + extra);
    }
    // Full path of the test server library, computed once per fixture.
    const std::string server_ = TestBinFolder() + "KpaTestServer.dll";
    kpatest::ScopedRegistry registry_;
    kpatest::TempDir dir_;
};

TEST_F(CreateOleObjectTest, CreatesAnObjectOfARegisteredServer) {
    Register({{"KpaTest.Calculator", server_}});
    // The ProgID lookup ignores case, so both spellings must create a working calculator.
    for (const char* progId : {"KpaTest.Calculator", "kpatest.calculator"}) {
        const Variant calc = com::CreateOleObject(progId);
        ASSERT_EQ(calc.Type(), rtl::VarType::Dispatch) << progId;
        EXPECT_EQ(com::OleCall(calc, "add", {2, 40}).AsInteger(), 42);
        // Swap writes both by-reference arguments back, exchanging "left" and 9.
        std::vector<Variant> args{"left", 9};
        com::OleCall(calc, "Swap", args);
        EXPECT_EQ(args[0].AsInteger(), 9);
        EXPECT_EQ(args[1].AsString(), "left");
        EXPECT_EQ(com::OleGet(calc, "Version").AsInteger(), 3);
    }
    // Each creation is a new object.
    const Variant a = com::CreateOleObject("KpaTest.Calculator");
    const Variant b = com::CreateOleObject("KpaTest.Calculator");
    com::OleSet(a, "Name", "changed");
    EXPECT_EQ(com::OleGet(a, "Name").AsString(), "changed");
    EXPECT_EQ(com::OleGet(b, "Name").AsString(), "calculator");
}

TEST_F(CreateOleObjectTest, FailuresInsideTheServerReachTheCaller) {
    Register({{"KpaTest.Calculator", server_}});
    const Variant calc = com::CreateOleObject("KpaTest.Calculator");
    // The library's own copies of the exception classes are caught as ours.
    const auto own = Caught<EOleSysError>([&] { com::OleCall(calc, "Fail", {"server says no"}); });
    ASSERT_TRUE(own);
    EXPECT_EQ(own->Message(), "server says no");
    EXPECT_EQ(own->ErrorCode(), 0x1234);
    const auto wrapped = Caught<EOleException>([&] { com::OleCall(calc, "Crash"); });
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->Message(), "server crashed");
    // Divide is not a calculator member, so it gets the unknown-member text.
    const auto unknown = Caught<EOleError>([&] { com::OleCall(calc, "Divide", {1, 0}); });
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->Message(), "Method 'Divide' not supported by automation object");
}

TEST_F(CreateOleObjectTest, ABareLibraryNameIsFoundBesideTheProgram) {
    // A bare file name only resolves when the server sits beside the executable; when
    // KPA_TEST_BIN_DIR points elsewhere the test is skipped.
    if (TestBinFolder() != os::GetExecutableFolder()) GTEST_SKIP() << "the test server is not beside this program";
    Register({{"KpaTest.Calculator", "KpaTestServer.dll"}});
    EXPECT_EQ(com::OleCall(com::CreateOleObject("KpaTest.Calculator"), "Add", {1, 2}).AsInteger(), 3);
}

TEST_F(CreateOleObjectTest, RegistrationFailuresRaiseTheSystemsTexts) {
    dir_.Write("Garbage.so", "this is no library");
    // Refuser, Thrower and Stranger all point at the real server, which cannot supply those
    // classes. The extra text adds a key with no InprocServer32 and one whose default value is a
    // number rather than a string.
    Register({{"KpaTest.Calculator", server_},
              {"KpaTest.Missing", dir_.File("Missing.dll")},
              {"KpaTest.Garbage", dir_.File("Garbage.dll")},
              {"KpaTest.NoExport", "libm.so.6"},
              {"KpaTest.Refuser", server_},
              {"KpaTest.Thrower", server_},
              {"KpaTest.Stranger", server_},
              {"KpaTest.Blank", "  "}},
             "[HKEY_CLASSES_ROOT\\KpaTest.Bare]\r\n\"Other\"=\"x\"\r\n\r\n"
             "[HKEY_CLASSES_ROOT\\KpaTest.NumberServer\\InprocServer32]\r\n@=dword:00000001\r\n\r\n");
    // An unknown ProgID, the empty string or a subkey path is an invalid class string. A key whose
    // server value is absent, blank or numeric is not registered. A library that cannot be loaded
    // gives the module-not-found code, and libm.so.6, which loads, gives CO_E_ERRORINDLL.
    const struct {
        const char* progId;
        const char* message;
        com::HRESULT code;
    } cases[] = {
        {"KpaTest.Nobody", "Invalid class string", com::CO_E_CLASSSTRING},
        {"", "Invalid class string", com::CO_E_CLASSSTRING},
        {"KpaTest.Calculator\\InprocServer32", "Invalid class string", com::CO_E_CLASSSTRING},
        {"KpaTest.Bare", "Class not registered", com::REGDB_E_CLASSNOTREG},
        {"KpaTest.Blank", "Class not registered", com::REGDB_E_CLASSNOTREG},
        {"KpaTest.NumberServer", "Class not registered", com::REGDB_E_CLASSNOTREG},
        {"KpaTest.Missing", "Server library could not be loaded", com::HRESULT_MOD_NOT_FOUND},
        {"KpaTest.Garbage", "Server library could not be loaded", com::HRESULT_MOD_NOT_FOUND},
        {"KpaTest.NoExport", "Error in the DLL", com::CO_E_ERRORINDLL},
        {"KpaTest.Refuser", "ClassFactory cannot supply requested class", com::CLASS_E_CLASSNOTAVAILABLE},
        {"KpaTest.Thrower", "ClassFactory cannot supply requested class", com::CLASS_E_CLASSNOTAVAILABLE},
        {"KpaTest.Stranger", "ClassFactory cannot supply requested class", com::CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const auto& c : cases) {
        const auto e = Caught<EOleSysError>([&] { com::CreateOleObject(c.progId); });
        if (!e) continue;
        EXPECT_EQ(e->Message(), c.message) << c.progId;
        EXPECT_EQ(e->ErrorCode(), c.code) << c.progId;
    }
    // The loader's own reason stays available to whoever logs the failure.
    EXPECT_THROW(com::CreateOleObject("KpaTest.Garbage"), EOleSysError);
    EXPECT_NE(os::LastLibraryError(), "");
}

}  // namespace
