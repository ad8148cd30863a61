// The module's form life through its controller, as a launcher drives it: load once, then many
// times a controller, a started form (connected to in-process doubles of the server side),
// and freeing it. Reports the time per form, the heap a started form holds, the heap left
// behind after 10,000 forms, and the one-time cost of loading the module. The same for a form
// that is also shown: translated from the language files of its three classes and converted
// for display, on a Simplified (936), Traditional (950) and English (437) workstation.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>

#include <opencc/SimpleConverter.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "module/entry/DLLBaseCtrller.h"
#include "platform/rtl/TypInfo.h"
#include "platform/ui/Forms.h"
#include "platform/ui/WindowSystem.h"
#include "tests/support/Fixtures.h"
#include "tests/support/HostObjects.h"
#include "tests/support/ServerDoubles.h"

namespace {

// The ProgID the suite registers and serves in-process; the registry key and ScopedServe below
// must use this same string.
constexpr const char* kServerProgID = "RiveviVozodavE.dmReportCounter";

// ---- Language files ---------------------------------------------------------------------------

// One element of a language file: a component (or a message key when only msg is given) with
// its Simplified and English texts.
struct Entry {
    // Element name in the language file: a component's name or, for a message, its key.
    const char* name;
    const char* caption;
    const char* hint;
    // Stands in for caption and hint alike in English files, so an entry's English caption and
    // hint are the same text.
    const char* english;
    // In English files the columns become "Column 0", "Column 1" and so on instead of
    // translations.
    const char* columns = nullptr;  // "|"-separated column captions
    // Message entries are written after the Controls block as Msg elements, never as controls.
    bool message = false;
};

// The base form's file, as large as a shipped one: its own components, those its descendants
// in the suite add, and message keys.
const Entry kBaseGene[] = {
    {"pgOption", nullptr, "请输入选项条件", "Enter the options"},
    {"tsOption1", "基本选项", "基本选项", "Basic options"},
    {"tsOption2", "系统选项", "系统选项", "System options"},
    {"lblToday", "制表日期", "制表日期", "Printed on"},
    {"edPrintDate", nullptr, "[F2]日期快手", "[F2] Date helper"},
    {"btnPrintDate", nullptr, "日期快手", "Date helper"},
    {"Panel1", nullptr, "作业操作", "Job actions"},
    {"btnOk", "执行", "提交作业请求", "Run"},
    {"btnCancel", "结束", "关闭窗口", "Close"},
    {"pnlCondition", nullptr, "条件方案", "Condition sets"},
    {"lblCondition", " 条件方案列表", "已保存的条件方案", " Saved condition sets"},
    {"ToolBar1", nullptr, "方案工具栏", "Condition set tools"},
    {"btnOpen", "打开", "打开方案", "Open"},
    {"btnDelete", "删除", "删除方案", "Delete"},
    {"ToolButton1", "查看", "查看方式", "View"},
    {"lstCondition", nullptr, "已保存的条件方案", "Saved condition sets", "方案名称|创建时间"},
    {"Splitter1", nullptr, "拖动以调整大小", "Drag to resize"},
    {"N2", "打开方案(&O)", "打开选中的方案", "&Open"},
    {"N3", "删除方案(&D)", "删除选中的方案", "&Delete"},
    {"N7", "大型图标(&G)", "以大型图标显示", "Lar&ge icons"},
    {"N8", "小型图标(&M)", "以小型图标显示", "S&mall icons"},
    {"N9", "列表(&L)", "以列表显示", "&List"},
    {"N10", "详细信息(&D)", "显示详细信息", "&Details"},
    {"lblPeriod", "期间", "薪资期间", "Period"},
    {"cboPeriod", nullptr, "选择薪资期间", "Choose the payroll period"},
    {"lblFrom", "起始日期", "区间选择-起始信息开窗", "From"},
    {"lblTo", "截止日期", "区间选择-截止信息开窗", "To"},
    {"chkAll", "全部部门", "包括所有部门", "All departments"},
    {"rgKind", "分析类别", "选择分析类别", "Analysis kind"},
    {"lblDept", "部门", "部门编号", "Department"},
    {"lblEmployee", "员工", "员工编号", "Employee"},
    {"chkDetail", "显示明细", "显示每位员工的明细", "Show details"},
    {"lblYear", "年度", "薪资年度", "Year"},
    {"btnSchedule", "周期性工作设置", "设置周期性处理", "Schedule"},
    {"btnNotify", "通知对象", "选择需要通知的用户", "Notify"},
    {"lblInterval", "每隔", "处理间隔", "Every"},
    {"lblHours", "小时处理一次数据", "处理间隔的单位", "hours"},
    {"sPublicVer", "-普及版", nullptr, "-Basic", nullptr, true},
    {"sProjectName", "方案名称", nullptr, "Plan name", nullptr, true},
    {"sCreateTime", "创建时间", nullptr, "Created", nullptr, true},
    {"sNoData", "没有符合条件的数据", nullptr, "No data matches the conditions", nullptr, true},
    {"sDeleteSet", "是否删除此方案?", nullptr, "Delete this condition set?", nullptr, true},
    {"sSetSaved", "方案已保存", nullptr, "The condition set was saved", nullptr, true},
};

// The module form's own elements; Label1's caption here and btnCancel's in the base file are the
// two texts Translated compares.
const Entry kKpab02[] = {
    {"Panel2", nullptr, "文档选择", "Document choice"},
    {"Label1", "请选择薪工决策分析信息文档", "双击打开文档", "Choose a payroll decision-analysis document"},
    {"Panel3", nullptr, "文档列表", "Document list"},
    {"lview02", nullptr, "已发布的决策分析文档", "Published documents", "作业名称|作业地址|说明"},
    {"sNoDocument", "尚无已发布的文档", nullptr, "No document has been published yet", nullptr, true},
    {"sOpenFailed", "无法打开文档", nullptr, "The document could not be opened", nullptr, true},
};

// Only message keys, so this class's file has an empty Controls block.
const Entry kTGForm[] = {
    {"sWarning", "警告", nullptr, "Warning", nullptr, true},
    {"sError", "错误", nullptr, "Error", nullptr, true},
    {"sConfirm", "确认", nullptr, "Confirm", nullptr, true},
};

// Escapes only the characters that could end a double-quoted attribute or start markup; everything
// else, Chinese included, passes through byte for byte.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            default: out += c;
        }
    }
    return out;
}

// A language file of the class in the language ("CHS", "CHT" with OpenCC's Taiwan characters,
// "ENG"); the form's elements nested below its panels, as a designer would write them.
template <std::size_t N>
std::string LanguageFile(const char* className, const Entry (&entries)[N], const std::string& language,
                         const opencc::SimpleConverter& s2tw) {
    // English files take the English text, Traditional ones the Simplified text converted by s2tw
    // while the file is written, Simplified ones the text unchanged.
    auto text = [&](const char* simplified, const char* english) -> std::string {
        if (language == "ENG") return english;
        return language == "CHT" ? s2tw.Convert(simplified) : std::string(simplified);
    };
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" << className << ">\n  <Controls>\n";
    for (const Entry& e : entries) {
        // Messages are skipped here and written after the Controls block.
        if (e.message) continue;
        xml << "    <" << e.name;
        if (e.caption) xml << " Caption=\"" << Escaped(text(e.caption, e.english)) << "\"";
        if (e.hint) xml << " Hint=\"" << Escaped(text(e.hint, e.english)) << "\"";
        if (e.columns) {
            std::string columns = e.columns;
            int i = 0;
            // Splits on '|': "作业名称|作业地址|说明" writes Columns_0, Columns_1 and Columns_2; after the
            // last column bar equals the size, from becomes size + 1 and the loop ends.
            for (std::size_t from = 0; from <= columns.size(); ++i) {
                const std::size_t bar = std::min(columns.find('|', from), columns.size());
                const std::string column = columns.substr(from, bar - from);
                xml << " Columns_" << i << ".Caption=\"" << Escaped(text(column.c_str(), ("Column " + std::to_string(i)).c_str())) << "\"";
                from = bar + 1;
            }
        }
        xml << "/>\n";
    }
    xml << "  </Controls>\n";
    for (const Entry& e : entries) {
        // Each message becomes a Msg element directly under the class element.
        if (e.message) xml << "  <" << e.name << " Msg=\"" << Escaped(text(e.caption, e.english)) << "\"/>\n";
    }
    xml << "</" << className << ">\n";
    return xml.str();
}

struct Suite {
    kpatest::TempDir root;
    kpatest::ScopedRegistry reg;
    kpatest::ScopedEnv acp{"KPA_ACP", "936"};
    // One fake manager shared by all forms: managerVariant hands it to each controller as a
    // dispatch interface, while the suite keeps direct access to its validator and log.
    std::shared_ptr<kpatest::FakeManager> manager = std::make_shared<kpatest::FakeManager>();
    rtl::Variant managerVariant{std::static_pointer_cast<com::IDispatch>(manager)};
    // The factory makes a new fake application server on each call, for objects created under
    // kServerProgID while the suite lives.
    kpatest::ScopedServe serve{kServerProgID, [] { return std::static_pointer_cast<com::IDispatch>(std::make_shared<kpatest::FakeAppServer>()); }};
    rtl::Variant context = rtl::VarArrayOf({rtl::Variant("ADMIN"), rtl::Variant("C01"), rtl::Variant("KPADB"),
                                            rtl::Variant(0), rtl::Variant("host")});
    GetControllerFn getController = nullptr;

    Suite() {
        // ClientPath points the module at the temporary client folder; the InprocServer32 default
        // value names the host bridge library for the served ProgID.
        reg.SetKeys({{"HKEY_LOCAL_MACHINE\\Software\\TGK\\Steward", {{"ClientPath", root.Path()}}},
                     {std::string("HKEY_CLASSES_ROOT\\") + kServerProgID + "\\InprocServer32", {{"", kpatest::HostBridgeLibrary()}}}});
        root.Write("StewardC.ini", "[Server Information]\nComputerName=127.0.0.1\n");
        // The language files of the form's classes and the shipped glossary, as a client has them.
        const opencc::SimpleConverter s2tw("s2tw.json");
        // Every language folder gets the files of all three classes, so the form finds its files
        // whichever code page a benchmark sets.
        for (const std::string language : {"CHS", "CHT", "ENG"}) {
            const std::string folder = "MultiLanguage/" + language + "/";
            root.Write(folder + "TTGForm.Lng", LanguageFile("TTGForm", kTGForm, language, s2tw));
            root.Write(folder + "TfrmBaseGene.Lng", LanguageFile("TfrmBaseGene", kBaseGene, language, s2tw));
            root.Write(folder + "TfrmKpab02.Lng", LanguageFile("TfrmKpab02", kKpab02, language, s2tw));
        }
        std::ifstream glossary(KPA_SOURCE_DIR "/host/outside/translator/Glossary.txt", std::ios::binary);
        root.Write("MultiLanguage/Glossary.txt", std::string(std::istreambuf_iterator<char>(glossary), {}));
        manager->Validator()->SetRow("ADMMB", "01", "KPAB02", {rtl::Variant("决策分析"), rtl::Variant(""), rtl::Variant(""),
                                                               rtl::Variant(""), rtl::Variant("Y")});
        // The demo company's seventeen published documents, listed when the form starts.
        const char* const documents[] = {"薪资总额趋势分析", "部门薪资结构分析", "人均薪资对比分析", "薪资等级分布分析",
                                         "加班费用统计分析", "奖金发放结构分析", "社会保险费用分析", "住房公积金缴存分析",
                                         "个人所得税代扣分析", "人工成本占营收比率分析", "员工薪资增长分析",
                                         "岗位薪酬水平对比分析", "考勤扣款统计分析", "离职员工薪资分析", "新进员工起薪分析",
                                         "年度薪资预算执行分析", "薪资异动明细分析"};
        std::vector<rtl::Variant> rows;
        for (const char* name : documents) {
            // rows.size() + 1 is taken before the push, so the codes run KPAH01 to KPAH17.
            rows.push_back(rtl::VarArrayOf({rtl::Variant(rtl::Format("KPAH%.2d", {static_cast<int>(rows.size()) + 1})), rtl::Variant(name)}));
        }
        // Answered with the seventeen rows; the key names the first and last code.
        manager->Validator()->SetRow("ADMMB", "07", "KPAH01;KPAH17", rows);
        manager->Validator()->SetRow("ADMMS", "01", "", {rtl::Variant("http://intra/docs/")});
        // RTLD_NOW binds every symbol at load, so a missing one fails here with dlerror's text;
        // the handle stays open for the run, which keeps getController valid.
        void* lib = dlopen((kpatest::BinFolder() + "KPAB02C.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) throw std::runtime_error(dlerror());
        getController = reinterpret_cast<GetControllerFn>(dlsym(lib, "GetController"));
    }

    void OneForm() {
        TDLLBaseController* ctl = getController();
        ctl->Manager = managerVariant;
        // A non-zero result means the form did not start; the exception stops the run instead of
        // timing a failure.
        if (ctl->CreateForm(context) != 0) throw std::runtime_error("the form did not start");
        delete ctl;
        ui::Application().ProcessMessages();
        // Clears the manager's log after each form, so each form starts with an empty log.
        manager->Log()->Clear();
    }

    // Started and shown: translated from its language files and converted for display.
    TDLLBaseController* ShownForm() {
        TDLLBaseController* ctl = getController();
        ctl->Manager = managerVariant;
        if (ctl->CreateForm(context) != 0) throw std::runtime_error("the form did not start");
        // The caller owns the returned controller and must free it through FreeForm.
        ctl->SetVisible(-1);
        return ctl;
    }

    void FreeForm(TDLLBaseController* ctl) {
        delete ctl;
        ui::Application().ProcessMessages();
        manager->Log()->Clear();
    }

    void OneShownForm() { FreeForm(ShownForm()); }
};

// The workstation's code page for a scope: 936 Simplified, 950 Traditional, 437 English; the
// interface follows it (the client configuration names none).
class Workstation {
public:
    // Sets KPA_ACP while the object lives; benchmarks call TheSuite() first, so on the first run
    // the suite's own 936 setting is made before this one and cannot override it.
    explicit Workstation(int64_t codePage) : acp_("KPA_ACP", std::to_string(codePage)) {}

private:
    kpatest::ScopedEnv acp_;
};

// A component's text on the form the controller shows, read through the shared class tables.
std::string TextOf(TDLLBaseController* ctl, const char* component, const char* property) {
    // From the controller's window handle to the form; no window or no such component gives an
    // empty string, which fails the comparison in Translated.
    auto* form = static_cast<ui::TWinControl*>(ui::WindowSystem().WindowTarget(ctl->GetHandle()));
    rtl::TComponent* c = form ? form->FindComponent(component) : nullptr;
    return c ? rtl::GetPropText(c, property) : std::string();
}

// The shown form carries the texts of its language files, converted where the workstation asks.
bool Translated(TDLLBaseController* ctl, int64_t codePage) {
    // 950 expects Traditional texts, 437 English, and any other code page the Simplified ones.
    const char* expected = codePage == 950 ? "結束" : codePage == 437 ? "Close" : "结束";
    const char* label = codePage == 950 ? "請選擇薪工決策分析資訊文檔" : codePage == 437 ? "Choose a payroll decision-analysis document"
                                                                            : "请选择薪工决策分析信息文档";
    return TextOf(ctl, "btnCancel", "Caption") == expected && TextOf(ctl, "Label1", "Caption") == label;
}

Suite& TheSuite() {
    // One suite for the whole run, built by the first benchmark that asks, so the library is
    // loaded and the files written once.
    static Suite suite;
    return suite;
}

// Bytes in chunks glibc's malloc has handed out from its arenas; blocks it serves directly by mmap
// are counted in another field and not here.
size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace

static void BM_StartedFormLifecycle(benchmark::State& state) {
    Suite& s = TheSuite();
    s.OneForm();  // first use of everything outside the loop
    for (auto _ : state) s.OneForm();
    state.SetItemsProcessed(state.iterations());
}
// Five repetitions, each timing whole form lives, reported only as aggregates.
BENCHMARK(BM_StartedFormLifecycle)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_HeapOfAStartedForm(benchmark::State& state) {
    Suite& s = TheSuite();
    s.OneForm();
    size_t held = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        TDLLBaseController* ctl = s.getController();
        ctl->Manager = s.managerVariant;
        ctl->CreateForm(s.context);
        // Taken after CreateForm and before the delete, so it is what the started form holds; each
        // iteration overwrites held, so the counter shows the last of the 100.
        held = HeapInUse() - before;
        delete ctl;
        ui::Application().ProcessMessages();
        s.manager->Log()->Clear();
    }
    state.counters["bytes_per_form"] = static_cast<double>(held);
}
BENCHMARK(BM_HeapOfAStartedForm)->Iterations(100);

static void BM_HeapGrowthOver10000Forms(benchmark::State& state) {
    Suite& s = TheSuite();
    for (int i = 0; i < 100; ++i) s.OneForm();  // caches and pools settle first
    double growth = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        for (int i = 0; i < 10000; ++i) s.OneForm();
        // Measured once over 10,000 forms; as a double it goes negative if the heap shrank.
        growth = static_cast<double>(HeapInUse()) - static_cast<double>(before);
    }
    state.counters["heap_growth_bytes"] = growth;
}
BENCHMARK(BM_HeapGrowthOver10000Forms)->Iterations(1)->Unit(benchmark::kMillisecond);

// state.range(0): the workstation's code page.
static void BM_TranslatedFormLifecycle(benchmark::State& state) {
    Suite& s = TheSuite();
    // Constructed after TheSuite(), so the suite's 936 setting cannot override the chosen code
    // page.
    const Workstation workstation(state.range(0));
    TDLLBaseController* first = s.ShownForm();
    // The first shown form is checked before timing; if its texts do not match the code page, the
    // benchmark is skipped.
    const bool translated = Translated(first, state.range(0));
    s.FreeForm(first);
    if (!translated) {
        state.SkipWithError("the shown form does not carry its language files' texts");
        return;
    }
    for (auto _ : state) s.OneShownForm();
    state.SetItemsProcessed(state.iterations());
}
// Runs once per code page that Translated knows: 936, 950 and 437.
BENCHMARK(BM_TranslatedFormLifecycle)->Arg(936)->Arg(950)->Arg(437)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_HeapOfATranslatedForm(benchmark::State& state) {
    Suite& s = TheSuite();
    const Workstation workstation(state.range(0));
    s.OneShownForm();
    size_t held = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        TDLLBaseController* ctl = s.ShownForm();
        // Taken while the shown form still exists, before FreeForm releases it.
        held = HeapInUse() - before;
        s.FreeForm(ctl);
    }
    state.counters["bytes_per_form"] = static_cast<double>(held);
}
BENCHMARK(BM_HeapOfATranslatedForm)->Arg(936)->Arg(950)->Arg(437)->Iterations(100);

static void BM_HeapGrowthOver10000TranslatedForms(benchmark::State& state) {
    Suite& s = TheSuite();
    const Workstation workstation(state.range(0));
    // 100 shown forms under the chosen code page before measuring.
    for (int i = 0; i < 100; ++i) s.OneShownForm();
    double growth = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        for (int i = 0; i < 10000; ++i) s.OneShownForm();
        growth = static_cast<double>(HeapInUse()) - static_cast<double>(before);
    }
    state.counters["heap_growth_bytes"] = growth;
}
BENCHMARK(BM_HeapGrowthOver10000TranslatedForms)->Arg(936)->Arg(950)->Arg(437)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_LoadModule(benchmark::State& state) {
    // A fresh copy each time, so that the loader really loads it.
    kpatest::TempDir dir;
    // Copied once into the temporary folder, beside the module copies made below.
    std::filesystem::copy_file(kpatest::BinFolder() + "CvResD5.so", dir.File("CvResD5.so"));  // bound at load
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new file each iteration, KPAB02C_0.so, KPAB02C_1.so and so on: dlopen on a path
        // already loaded returns the existing handle, while a new file is loaded afresh.
        const std::string copy = dir.File("KPAB02C_" + std::to_string(n++) + ".so");
        std::filesystem::copy_file(kpatest::BinFolder() + "KPAB02C.so", copy);
        state.ResumeTiming();
        // Timed: loading with all symbols bound, finding GetController, and creating and deleting
        // one controller.
        void* lib = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) throw std::runtime_error(dlerror());
        auto get = reinterpret_cast<GetControllerFn>(dlsym(lib, "GetController"));
        delete get();
        state.PauseTiming();
        // Closing the library and removing its copy are paused out of the timing.
        dlclose(lib);
        std::filesystem::remove(copy);
        state.ResumeTiming();
    }
}
// Twenty loads, each from its own copy.
BENCHMARK(BM_LoadModule)->Iterations(20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
