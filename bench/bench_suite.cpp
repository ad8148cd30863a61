// The application server in process on a seeded company database: 1,000 job requests per
// iteration, each stored durably with its whole payload.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "host/companydb/CompanyDb.h"
#include "platform/com/ComObj.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HostObjects.h"

namespace {

// One host for the benchmark: a temporary folder, registry keys that last as long as the object, a
// seeded company database, the server object and one job payload.
struct Suite {
    kpatest::TempDir root;
    kpatest::ScopedRegistry reg;
    rtl::Variant server;
    rtl::Variant payload;

    Suite() {
        const std::string folder = root.Path();
        // Points both paths at the temporary folder and registers the in-process server library
        // under the ProgID that CreateOleObject uses below.
        reg.SetKeys({{"HKEY_LOCAL_MACHINE\\Software\\TGK\\Steward", {{"ClientPath", folder}, {"ServerPath", folder}}},
                     {"HKEY_CLASSES_ROOT\\RiveviVozodavE.dmReportCounter\\InprocServer32",
                      {{"", kpatest::BinFolder() + "KpaAppServer.so"}}}});
        // The server configuration: a SQLite main database inside the same folder.
        root.Write("StewardS.ini", "[DBE Setting]\nMainDBType=SQLITE\nMainDBName=" + folder + "company.db\n");
        companydb::CreateOptions options;
        options.docsBase = "http://intra/kpa/";
        companydb::CreateCompanyDatabase(folder + "company.db", options);
        server = com::CreateOleObject("RiveviVozodavE.dmReportCounter");
        // Thirteen elements from low bound 0; the loop fills 1 to 12 and leaves element 0 as
        // created.
        rtl::Variant env = rtl::VarArrayCreate(0, 12);
        const rtl::Variant when = rtl::Variant::FromDate(rtl::EncodeDate(2024, 3, 5));
        const rtl::Variant fields[] = {rtl::Variant("KPAB02"), rtl::Variant(12), rtl::Variant(1), rtl::Variant("C01"),
                                       rtl::Variant("ADMIN"), rtl::Variant("KPADB"), when, rtl::Variant("KPAB02S.Class1"),
                                       rtl::Variant("B"), rtl::Variant(0), when, rtl::Variant("")};
        for (int i = 0; i < 12; ++i) env[i + 1] = fields[i];
        // [environment, labels, values], each list led by an Empty element, with one label pair
        // [caption, component] and its one value.
        payload = rtl::VarArrayOf({env, rtl::VarArrayOf({rtl::Variant(), rtl::VarArrayOf({rtl::Variant("制表日期"), rtl::Variant("edPrintDate")})}),
                                   rtl::VarArrayOf({rtl::Variant(), rtl::Variant("20240305")})});
    }
};

}  // namespace

static void BM_ThousandRequests(benchmark::State& state) {
    // Built once, outside the timed loop.
    Suite s;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const rtl::Variant reply = com::OleCall(s.server, "Request", {s.payload});
            // Request answers "ERROR" on any failure rather than throwing, so the reply itself is
            // checked.
            if (reply.AsString() == "ERROR") throw std::runtime_error("the request was refused");
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
// Fixed at three iterations, since each one stores another 1,000 jobs in the same database.
BENCHMARK(BM_ThousandRequests)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
