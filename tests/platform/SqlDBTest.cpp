/*
 * Tests the SQLite data layer. It opens databases by path or by connection string, binds Variants
 * as positional or named parameters and reads them back by column, and reports errors whose
 * message appends the failing statement and whose code is the engine's. It also checks one
 * statement per call, transactions, a busy wait between connections, and AdaptToSqlite's rewriting
 * of another SQL dialect. The SqlDB fixture gives each test a fresh temporary directory and opens
 * company.db with the flag true, whereas opening a missing file without that flag is an error.
 * BatchStatements builds on the fixture with tables and rows and runs adapted queries.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <thread>

#include "platform/data/SqlDB.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Raised.h"

using data::ESqlError;
using data::SqlRows;
using rtl::Variant;
using rtl::VarType;

namespace {

// The ESqlError a call raises; when it raises none, a test failure and a default one (code -1).
ESqlError ErrorOf(const std::function<void()>& call) {
    return kpatest::Caught<ESqlError>(call).value_or(ESqlError("(no exception)", -1));
}

// Members are initialized in declaration order: dir, then path, then db. Moving db or path above
// dir would build the path inside a directory that does not exist yet.
class SqlDB : public ::testing::Test {
protected:
    kpatest::TempDir dir;
    std::string path = dir.File("company.db");
    std::shared_ptr<data::SqlDatabase> db = data::OpenSqlite(path, true);
};

// A missing file fails with SQLITE_CANTOPEN. A 2048-byte file of 'x' opens, but fails at the first
// statement run on it, which the message names. Malformed connection strings fail before any file
// is touched.
TEST_F(SqlDB, OpeningFailuresNameTheFileAndTheReason) {
    const ESqlError missing = ErrorOf([&] { data::OpenSqlite(dir.File("none.db")); });
    EXPECT_EQ(missing.Message(), "The database file " + dir.File("none.db") + " does not exist");
    EXPECT_EQ(missing.Code(), SQLITE_CANTOPEN);

    const std::string junk = dir.Write("junk.db", std::string(2048, 'x'));
    const ESqlError notDb = ErrorOf([&] { data::OpenSqlite(junk); });
    EXPECT_EQ(notDb.Message(), "Cannot open the database " + junk + ": file is not a database; statement: PRAGMA schema_version");
    // The low 8 bits of a SQLite extended result code are its primary code, so the mask accepts
    // SQLITE_NOTADB in either form.
    EXPECT_EQ(notDb.Code() & 0xff, SQLITE_NOTADB);

    const struct {
        const char* text;
        const char* message;
    } strings[] = {
        {"Provider=SQLOLEDB;Data Source=srv", "The database provider SQLOLEDB is not supported (only SQLite)"},
        {"Provider=SQLite", "The connection string names no Data Source"},
        {"Provider=SQLite;Data Source='/tmp/x.db", "Connection string with an unclosed quote"},
        {"Provider=SQLite;junk;Data Source=/tmp/x.db", "Connection string part without a value: junk"},
    };
    for (const auto& c : strings) EXPECT_EQ(ErrorOf([&] { data::OpenConnectionString(c.text); }).Message(), c.message) << c.text;
}

// Keys are matched without regard to case, spaces and a trailing ';' are ignored, a bare path
// counts as the file, and a double-quoted value may contain ';'. The last check reads back through
// a connection string the row written through db, so it shows the same file is opened.
TEST_F(SqlDB, ConnectionStringsOpenTheNamedFile) {
    db->ExecScript("CREATE TABLE T (A TEXT); INSERT INTO T VALUES ('kept');");
    // Write makes an empty file, so OpenSqlite without the create flag finds it and can add a
    // table to it.
    const std::string quoted = dir.Write("semi;colon.db", "");
    data::OpenSqlite(quoted)->ExecScript("CREATE TABLE Q (A TEXT)");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Provider=SQLite;Data Source=" + path, path},
        {" provider = sqlite ; data source = " + path + " ;", path},
        {path, path},
        {"Provider=SQLite;Data Source=\"" + quoted + "\"", quoted},
    };
    for (const auto& [text, file] : cases) EXPECT_EQ(data::OpenConnectionString(text)->Path(), file) << text;
    EXPECT_EQ(data::OpenConnectionString(cases[0].first)->Query("SELECT A FROM T").Rows.at(0).at(0).AsString(), "kept");
}

// Row 1 reads back an int, a double, UTF-8 text, a date and a two-byte string unchanged. Row 2
// reads true back as 1, Null and an unassigned Variant both as NULL, and the UTF-16 text as the
// same UTF-8 text. Row 3 binds a date into a TEXT column and plain text into the DATETIME column.
// A Variant array cannot be bound, and the error names the 1-based parameter.
TEST_F(SqlDB, VariantsRoundTripThroughColumns) {
    db->ExecScript("CREATE TABLE V (I INTEGER, R REAL, T TEXT, D DATETIME, B BLOB)");
    const rtl::TDateTime when = rtl::EncodeDate(2024, 3, 5) + rtl::EncodeTime(14, 22, 1, 123);
    db->Execute("INSERT INTO V VALUES (?, ?, ?, ?, ?)",
                {Variant(42), Variant(2.5), Variant("薪资总额"), Variant::FromDate(when), Variant(std::string("\x01\x02", 2))});
    db->ExecuteNamed("INSERT INTO V VALUES (:I, :R, :T, :D, :B)",
                     {{"I", Variant(true)}, {"R", Variant::Null()}, {"T", Variant(u"宽字符")}, {"D", Variant()},
                      {"B", Variant::Null()}});
    db->Execute("INSERT INTO V (T, D) VALUES (?, ?)", {Variant::FromDate(when), Variant("not a date")});

    const SqlRows rows = db->Query("SELECT I, R, T, D, B FROM V ORDER BY rowid");
    ASSERT_EQ(rows.Rows.size(), 3u);
    const auto& a = rows.Rows[0];
    EXPECT_TRUE(a[0].Identical(Variant(42)));
    EXPECT_TRUE(a[1].Identical(Variant(2.5)));
    EXPECT_TRUE(a[2].Identical(Variant("薪资总额")));
    ASSERT_EQ(a[3].Type(), VarType::Date);
    // The tolerance of 1e-9 day is about 86 microseconds, well under the millisecond the value
    // carries.
    EXPECT_NEAR(a[3].DateValue(), when, 1e-9);
    EXPECT_TRUE(a[4].Identical(Variant(std::string("\x01\x02", 2))));
    const auto& b = rows.Rows[1];
    EXPECT_TRUE(b[0].Identical(Variant(1)));
    EXPECT_TRUE(b[1].IsNull());
    EXPECT_TRUE(b[2].Identical(Variant("宽字符")));
    EXPECT_TRUE(b[3].IsNull());
    // A date stored in a text column stays the text SQLite's date functions read; a text that is
    // no date in a date column stays text.
    EXPECT_TRUE(rows.Rows[2][2].Identical(Variant("2024-03-05 14:22:01.123")));
    EXPECT_TRUE(rows.Rows[2][3].Identical(Variant("not a date")));
    EXPECT_EQ(db->Query("SELECT date(T) FROM V WHERE I IS NULL").Rows.at(0).at(0).AsString(), "2024-03-05");

    const ESqlError array = ErrorOf([&] { db->Execute("INSERT INTO V (I) VALUES (?)", {rtl::VarArrayOf({Variant(1)})}); });
    EXPECT_EQ(array.Message(), "Parameter 1 cannot take a value of type Array; statement: INSERT INTO V (I) VALUES (?)");
}

// A value with no milliseconds prints as whole seconds; one with milliseconds gets three digits.
// The third value lies 1e-10 day (about 8.6 microseconds) before midnight and rounds to 2024-01-01
// 00:00:00 rather than printing 23:59:59.
TEST_F(SqlDB, DateTextsAreWholeSecondsUnlessTheValueHasMilliseconds) {
    db->ExecScript("CREATE TABLE D (T TEXT)");
    const struct {
        rtl::TDateTime value;
        const char* text;
    } cases[] = {
        {rtl::EncodeDate(2024, 2, 29), "2024-02-29 00:00:00"},
        {rtl::EncodeDate(1999, 12, 31) + rtl::EncodeTime(23, 59, 59, 999), "1999-12-31 23:59:59.999"},
        {rtl::EncodeDate(2024, 1, 1) - 0.0000000001, "2024-01-01 00:00:00"},
    };
    for (const auto& c : cases) {
        db->Execute("DELETE FROM D");
        db->Execute("INSERT INTO D VALUES (?)", {Variant::FromDate(c.value)});
        EXPECT_EQ(db->Query("SELECT T FROM D").Rows.at(0).at(0).AsString(), c.text);
    }
}

// nearlyADay is 86399999.6 ms / 86400000 ms per day, which rounds to 24:00:00.000 at millisecond
// precision, so the date carries into the next day. The 1850 value is a negative serial; the
// expected text shows it is still read as 15 June at nearly midnight, and rounding carries it to
// the 16th.
TEST_F(SqlDB, DateTextsRoundOnToTheNextDayOnEitherSideOf1899) {
    db->ExecScript("CREATE TABLE D (T TEXT)");
    const rtl::TDateTime nearlyADay = 86399999.6 / 86400000.0;  // 23:59:59.9996
    const struct {
        rtl::TDateTime value;
        const char* text;
    } cases[] = {
        {rtl::EncodeDate(1999, 12, 31) + nearlyADay, "2000-01-01 00:00:00"},
        {rtl::EncodeDate(1850, 6, 15) - nearlyADay, "1850-06-16 00:00:00"},  // a negative serial
    };
    for (const auto& c : cases) {
        db->Execute("DELETE FROM D");
        db->Execute("INSERT INTO D VALUES (?)", {Variant::FromDate(c.value)});
        EXPECT_EQ(db->Query("SELECT T FROM D").Rows.at(0).at(0).AsString(), c.text);
    }
}

// A wrong count, a named parameter without a value, and a '?' in a call with named values are each
// errors naming the statement. Named matching ignores case and accepts the ':', '@' and '$'
// prefixes; values the statement does not use are skipped. ExecuteNamed returns the number of rows
// changed, here 1.
TEST_F(SqlDB, ParametersAreCheckedByCountAndName) {
    db->ExecScript("CREATE TABLE P (A TEXT, B TEXT)");
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { db->Execute("INSERT INTO P VALUES (?, ?)", {Variant("x")}); },
         "The statement takes 2 parameter(s), 1 given; statement: INSERT INTO P VALUES (?, ?)"},
        {[&] { db->ExecuteNamed("INSERT INTO P VALUES (:A, :B)", {{"A", Variant("x")}}); },
         "Parameter :B has no value; statement: INSERT INTO P VALUES (:A, :B)"},
        {[&] { db->QueryNamed("SELECT * FROM P WHERE A = ?", {{"A", Variant("x")}}); },
         "Positional parameter 1 in a statement run with named parameters; statement: SELECT * FROM P WHERE A = ?"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.call).Message(), c.message);

    // Names without regard to case, any of the three prefixes, values the statement does not use ignored.
    EXPECT_EQ(db->ExecuteNamed("INSERT INTO P VALUES (:mc005, @Md004)", {{"MC005", Variant("KPAB02")}, {"md004", Variant("6")}, {"unused", Variant(1)}}), 1);
    const SqlRows r = db->QueryNamed("SELECT B FROM P WHERE A = $A", {{"a", Variant("KPAB02")}});
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(r.Rows[0][0].AsString(), "6");
}

// Each message is the engine's text followed by "; statement: " and the SQL. For the foreign key
// failure, Code() holds the extended code.
TEST_F(SqlDB, ErrorsCarryTheStatementAndTheEngineCode) {
    db->ExecScript("CREATE TABLE M (ID INTEGER PRIMARY KEY); CREATE TABLE C (M INTEGER REFERENCES M(ID));");
    const ESqlError noTable = ErrorOf([&] { db->Query("SELECT * FROM NOPE"); });
    EXPECT_EQ(noTable.Message(), "no such table: NOPE; statement: SELECT * FROM NOPE");
    EXPECT_EQ(noTable.Code(), SQLITE_ERROR);

    // Foreign keys are enforced on every connection.
    const ESqlError orphan = ErrorOf([&] { db->Execute("INSERT INTO C VALUES (7)"); });
    EXPECT_EQ(orphan.Code(), SQLITE_CONSTRAINT_FOREIGNKEY);
    EXPECT_EQ(orphan.Message(), "FOREIGN KEY constraint failed; statement: INSERT INTO C VALUES (7)");

    // ExecScript stops at the first failing statement and names only that one; the first INSERT,
    // run before it, is kept.
    const ESqlError script = ErrorOf([&] { db->ExecScript("INSERT INTO M VALUES (1);\nINSERT INTO M VALUES (1);\nINSERT INTO M VALUES (2);"); });
    EXPECT_EQ(script.Message(), "UNIQUE constraint failed: M.ID; statement: INSERT INTO M VALUES (1);");
    EXPECT_EQ(db->Query("SELECT COUNT(*) FROM M").Rows[0][0].AsInteger(), 1);  // the script stopped there
}

// A second statement is found before anything runs: the count is still 1, so the DELETE after the
// SELECT never took effect. Input holding only a comment is reported with the text trimmed.
TEST_F(SqlDB, OneStatementPerCall) {
    db->ExecScript("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1);");
    const ESqlError e = ErrorOf([&] { db->Query("SELECT A FROM T; DELETE FROM T"); });
    EXPECT_EQ(e.Message(), "Only one statement can be run at a time; statement: SELECT A FROM T; DELETE FROM T");
    EXPECT_EQ(db->Query("SELECT COUNT(*) FROM T").Rows[0][0].AsInteger(), 1);
    EXPECT_EQ(ErrorOf([&] { db->Execute("DELETE FROM T; garbage"); }).Message(),
              "Only one statement can be run at a time; statement: DELETE FROM T; garbage");
    EXPECT_EQ(ErrorOf([&] { db->Query("  -- nothing\n"); }).Message(), "No statement to run in: -- nothing");
    // A closing semicolon and comments after the statement are no second statement.
    EXPECT_EQ(db->Query("SELECT A FROM T; -- the one row\n /* done */ ;").Rows.size(), 1u);
}

// LastInsertId returns the rowid 1. A second connection sees that row at once. The rows left
// behind are 1 and 3: 2 was rolled back when its SqlTransaction went out of scope without Commit,
// and 4 was lost with its connection.
TEST_F(SqlDB, WritesAreCommittedAtOnceAndTransactionsAllOrNothing) {
    db->ExecScript("CREATE TABLE T (A INTEGER)");
    db->Execute("INSERT INTO T VALUES (1)");
    EXPECT_EQ(db->LastInsertId(), 1);
    auto other = data::OpenSqlite(path);
    EXPECT_EQ(other->Query("SELECT COUNT(*) FROM T").Rows[0][0].AsInteger(), 1);
    {
        data::SqlTransaction t(*db);
        db->Execute("INSERT INTO T VALUES (2)");
    }  // left without Commit
    {
        data::SqlTransaction t(*db);
        db->Execute("INSERT INTO T VALUES (3)");
        t.Commit();
    }
    {
        // A connection closed in the middle of a transaction keeps nothing of it.
        auto dropped = data::OpenSqlite(path);
        dropped->Begin();
        dropped->Execute("INSERT INTO T VALUES (4)");
    }
    const SqlRows r = other->Query("SELECT A FROM T ORDER BY A");
    ASSERT_EQ(r.Rows.size(), 2u);
    EXPECT_EQ(r.Rows[1][0].AsInteger(), 3);
}

// db holds an open write transaction. other's INSERT waits until the thread commits about 300 ms
// later, instead of failing, and both rows end up stored.
TEST_F(SqlDB, AWriterWaitsForAnotherWritersTransaction) {
    db->ExecScript("CREATE TABLE T (A INTEGER)");
    auto other = data::OpenSqlite(path);
    db->Begin();
    db->Execute("INSERT INTO T VALUES (1)");
    std::thread finisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        db->Commit();
    });
    // Without the busy wait this would fail at once with "database is locked".
    EXPECT_NO_THROW(other->Execute("INSERT INTO T VALUES (2)"));
    // The thread uses db by reference, so it is joined before the count is read and before the
    // fixture goes away.
    finisher.join();
    EXPECT_EQ(other->Query("SELECT COUNT(*) FROM T").Rows[0][0].AsInteger(), 2);
}

// ColumnIndex ignores case and returns -1 for an unknown name. ToVariantArray is two-dimensional,
// indexed (row, column) from 0: two rows by two columns give high bounds 1 and 1, so a(1, 0) is
// the second row's Code. With no rows, the first high bound is -1 while the second is still 1,
// from the two columns.
TEST_F(SqlDB, RowsAsAVariantArray) {
    db->ExecScript("CREATE TABLE T (Code TEXT, Name TEXT); INSERT INTO T VALUES ('KPAH01', '甲'), ('KPAH02', '乙');");
    const SqlRows r = db->Query("SELECT Code, Name FROM T ORDER BY Code");
    EXPECT_EQ(r.ColumnIndex("NAME"), 1);
    EXPECT_EQ(r.ColumnIndex("none"), -1);
    const Variant a = r.ToVariantArray();
    ASSERT_EQ(rtl::VarArrayDimCount(a), 2);
    EXPECT_EQ(rtl::VarArrayHighBound(a, 1), 1);
    EXPECT_EQ(rtl::VarArrayHighBound(a, 2), 1);
    EXPECT_EQ(a(1, 0).AsString(), "KPAH02");
    EXPECT_EQ(a(0, 1).AsString(), "甲");
    const Variant none = db->Query("SELECT Code, Name FROM T WHERE 0").ToVariantArray();
    EXPECT_EQ(rtl::VarArrayHighBound(none, 1), -1);
    EXPECT_EQ(rtl::VarArrayHighBound(none, 2), 1);
}

// ---- The dialect ----------------------------------------------------------------------------

TEST(AdaptToSqlite, RewritesWhatSqliteReadsDifferently) {
    // The rewrite drops database qualifiers (name.., name.dbo., bracketed names) but keeps
    // two-part T.A names. It turns ISNULL into IFNULL regardless of case or a space before the
    // parenthesis. GETDATE() becomes a local-time julianday less a fixed offset, which
    // ServerTimeIsADateTimeNumberInLocalTime checks against TDateTime. A char-type CONVERT becomes
    // CAST AS TEXT, BIGINT becomes INTEGER, and NUMERIC loses its precision. A CONVERT with a
    // style argument and SQL_VARIANT are left as they are, and only whole words are matched.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"SELECT * FROM KPADB..TMCMD LEFT JOIN KPADB..TMCMC ON MC001 = MD001", "SELECT * FROM TMCMD LEFT JOIN TMCMC ON MC001 = MD001"},
        {"SELECT * FROM KPADB.dbo.ADMTC, [KPA DB]..ADMTD", "SELECT * FROM ADMTC, ADMTD"},
        {"SELECT T.A, S.B FROM T, S", "SELECT T.A, S.B FROM T, S"},
        {"SELECT ISNULL(MD007, '') MD007, isnull (x, 1)", "SELECT IFNULL(MD007, '') MD007, IFNULL (x, 1)"},
        {"SELECT GETDATE() DATEX", "SELECT (julianday('now', 'localtime') - 2415018.5) DATEX"},
        {"CONVERT(CHAR(14), CAST(MAX(TC001) AS BIGINT) + 1)", "CAST(CAST(MAX(TC001) AS INTEGER) + 1 AS TEXT)"},
        {"CONVERT(varchar(10), ISNULL(a, b))", "CAST(IFNULL(a, b) AS TEXT)"},
        {"CAST(x AS NUMERIC(12, 2))", "CAST(x AS NUMERIC)"},
        {"CONVERT(CHAR(8), d, 112)", "CONVERT(CHAR(8), d, 112)"},
        {"CAST(x AS SQL_VARIANT)", "CAST(x AS SQL_VARIANT)"},
        // Literals, quoted names, comments and parameter names are not touched.
        {"SELECT 'ISNULL(a..b)', \"GETDATE()\", [X..Y] -- ISNULL(\n WHERE A = :ISNULL",
         "SELECT 'ISNULL(a..b)', \"GETDATE()\", [X..Y] -- ISNULL(\n WHERE A = :ISNULL"},
        {"SELECT 'it''s ISNULL(' + ISNULL(a, '')", "SELECT 'it''s ISNULL(' + IFNULL(a, '')"},
        {"SELECT MYISNULL(a), ISNULLX", "SELECT MYISNULL(a), ISNULLX"},
    };
    for (const auto& c : cases) EXPECT_EQ(data::AdaptToSqlite(c.in), c.out) << c.in;
}

// The batch form's three statements, as it writes them, run on SQLite.
class BatchStatements : public SqlDB {
protected:
    // Runs after the fixture members, so db is open. TMCMC stores 'kpab02' in lower case. For (M1,
    // 01) with MD004 '6', TMCMD holds MD003 1, with NULL MD007, and MD003 2.
    void SetUp() override {
        db->ExecScript(R"(
            CREATE TABLE TMCMC (MC001 TEXT, MC002 TEXT, MC005 TEXT, PRIMARY KEY (MC001, MC002));
            CREATE TABLE TMCMD (MD001 TEXT, MD002 TEXT, MD003 TEXT, MD004 TEXT, MD006 TEXT, MD007 TEXT);
            CREATE TABLE ADMTC (TC001 TEXT PRIMARY KEY, TC004 TEXT);
            CREATE TABLE ADMTD (TD001 TEXT PRIMARY KEY, TD004 TEXT);
            INSERT INTO TMCMC VALUES ('M1', '01', 'kpab02'), ('M1', '02', 'KPAB03');
            INSERT INTO TMCMD VALUES ('M1', '01', '1', '6', 'S', NULL), ('M1', '01', '2', '6', 'S', 'text'),
                                     ('M1', '01', '3', '1', 'S', 'mail'), ('M1', '02', '1', '6', 'S', 'other');
        )");
    }
    // Takes the highest TC001 in ADMTC and the highest TD001 in ADMTD whose TC004/TD004 begin with
    // d, then the larger of the two. If neither table has a match, both MAX values are NULL and
    // UNION collapses them into one NULL row, so d + "000001" is returned; otherwise the result is
    // that number + 1 as text. d is pasted into the SQL text.
    std::string NextNumber(const std::string& d) {
        const std::string sql = std::string(" SELECT (SELECT CASE WHEN MAX(TC001) IS NULL THEN '") + d + "000001" + "' " +
                                " ELSE CONVERT(CHAR(14), CAST(MAX(TC001) AS BIGINT) + 1) END " + " FROM " +
                                " (SELECT MAX(TC001) TC001 FROM ADMTC WHERE TC004 LIKE '" + d + "%' " + " UNION " +
                                " SELECT MAX(TD001) TD001 FROM ADMTD WHERE TD004 LIKE '" + d + "%') B) SEQX ";
        const SqlRows r = db->Query(data::AdaptToSqlite(sql));
        // The SEQX alias must survive the rewrite, since the form reads the column by that name.
        EXPECT_EQ(r.Columns.at(0), "SEQX");
        return r.Rows.at(0).at(0).AsString();
    }
};

// "$$" becomes "KPADB..", which AdaptToSqlite then strips. UPPER(MC005) matches the stored
// 'kpab02' against 'KPAB02', and MD004 = '6' leaves the rows with MD003 1 and 2. IFNULL turns the
// first row's NULL MD007 into an empty string.
TEST_F(BatchStatements, TemplatesOfTheProgramAndKind) {
    std::string sql = " SELECT MD001, MD002, MD003, MD006, ISNULL(MD007, '') MD007  FROM $$TMCMD  LEFT JOIN $$TMCMC ON MC001 = MD001 AND MC002 = MD002  WHERE UPPER(MC005) = :MC005  AND MD004 = :MD004 ";
    sql = rtl::StringReplaceAll(sql, "$$", "KPADB..");
    const SqlRows r = db->QueryNamed(data::AdaptToSqlite(sql) + " ORDER BY MD003", {{"MC005", Variant("KPAB02")}, {"MD004", Variant("6")}});
    ASSERT_EQ(r.Rows.size(), 2u);
    EXPECT_TRUE(r.Rows[0][r.ColumnIndex("MD007")].Identical(Variant("")));
    EXPECT_TRUE(r.Rows[1][r.ColumnIndex("MD007")].Identical(Variant("text")));
}

// Trace: no rows gives 000001; ADMTC's ...000001 gives 000002; ADMTD's ...000009 wins over ADMTC,
// giving 000010. The 20240304 row does not match the prefix 20240306, so that day starts again at
// 000001.
TEST_F(BatchStatements, RowNumbersCountOnAcrossBothQueues) {
    EXPECT_EQ(NextNumber("20240305"), "20240305000001");
    db->Execute("INSERT INTO ADMTC VALUES ('20240305000001', '20240305101010000')");
    EXPECT_EQ(NextNumber("20240305"), "20240305000002");
    // The day's highest number may be in the processed queue.
    db->Execute("INSERT INTO ADMTD VALUES ('20240305000009', '20240305111111000')");
    EXPECT_EQ(NextNumber("20240305"), "20240305000010");
    db->Execute("INSERT INTO ADMTC VALUES ('20240304000077', '20240304235959000')");
    EXPECT_EQ(NextNumber("20240306"), "20240306000001");
}

// now is built from the C library's local time. A tolerance of 1/1440 day is 60 seconds, so a
// result read in UTC in any zone with a whole-hour offset would fail the check.
TEST_F(BatchStatements, ServerTimeIsADateTimeNumberInLocalTime) {
    const SqlRows r = db->Query(data::AdaptToSqlite(" SELECT GETDATE() DATEX "));
    ASSERT_EQ(r.Columns.at(0), "DATEX");
    const Variant v = r.Rows.at(0).at(0);
    ASSERT_EQ(v.Type(), VarType::Double);
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const rtl::TDateTime now = rtl::EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                               rtl::EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
    EXPECT_LT(std::fabs(v.AsDate() - now), 1.0 / 1440);  // the same minute, in local time
}

}  // namespace
