// The code converter on a Traditional workstation (UI code page 950) against OpenCC's own
// converter (s2tw, built once) on the same texts, in the same run:
// - the whole-form conversion (TCodeConverter::ConvertForm) of a fresh module form listing the
//   demo company's seventeen documents, each iteration;
// - a 1 MiB payload of nested variant arrays of Chinese texts, as the server sends it
//   (ConvertText GB to Big5 and ToUI).
// OpenCC converts the same texts one call per text, as they are separate texts, and, as the
// least any conversion costs, all of them joined into one text. Prints the converter's speed
// as a share of each.
#include <benchmark/benchmark.h>

#include <opencc/SimpleConverter.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "module/controls/SelectPnl.h"
#include "module/forms/batch/Kpab02CF.h"
#include "module/language/CodeConverter.h"
#include "platform/rtl/TypInfo.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "tests/support/Fixtures.h"

namespace {

// Captions, prompts and messages of the module and the demo company's document names.
const char* const kTexts[] = {
    "选择薪工决策分析信息文档", "作业名称", "作业 http 地址", "说明", "退出", "确定", "取消", " 条件方案",
    "打开方案", "删除方案", "查看方式", "请输入选项条件", "基本选项", "系统选项", "制表日期", "[F2]日期快手",
    "区间选择-起始信息开窗", "多选-删除己选信息", "大型图标(&G)", "小型图标(&M)", "详细信息(&D)",
    "判断日期的函数第一个参数错误, 只能传下列三种物件:", "此方案名已存在！是否将原来的方案替换为此方案?",
    "薪资总额趋势分析", "部门薪资结构分析", "人均薪资对比分析", "薪资等级分布分析", "加班费用统计分析",
    "奖金发放结构分析", "社会保险费用分析", "住房公积金缴存分析", "个人所得税代扣分析", "人工成本占营收比率分析",
    "员工薪资增长分析", "岗位薪酬水平对比分析", "考勤扣款统计分析", "离职员工薪资分析", "新进员工起薪分析",
    "年度薪资预算执行分析", "薪资异动明细分析", "本月薪资决策分析文档已发布, 请查阅薪资总额趋势与部门薪资结构。",
    "排入工作队列等候运行", "选择需要通知的用户", "用户名称", "用户编号", "邮箱地址", "手机号码", "短信",
    "周期性工作设置", "每隔", "小时处理一次数据", "变动字段", "数据库连接失败", "打印报表", "默认值",
};
// Number of entries in kTexts; Payload cycles through them with modulo, so adding texts changes
// which ones each payload row picks, while StartedForm's fixed range 23 to 39 does not follow this
// count.
constexpr std::size_t kTextCount = sizeof(kTexts) / sizeof(kTexts[0]);

// A client folder with the registry, a Traditional interface on a Traditional workstation and
// the shipped glossary beside the language folders.
struct Workstation {
    // Members are built in declaration order: the temporary folder exists before the constructor
    // body writes the registry key naming it, and KPA_ACP reads 950 for as long as the workstation
    // lives.
    kpatest::TempDir root;
    kpatest::ScopedRegistry reg;
    kpatest::ScopedEnv acp{"KPA_ACP", "950"};
    // KPA_GLOSSARY is given std::nullopt rather than a path; the constructor puts the glossary
    // under the client folder's MultiLanguage directory instead.
    kpatest::ScopedEnv glossaryEnv{"KPA_GLOSSARY", std::nullopt};
    Workstation() {
        kpatest::WriteStewardKey(reg, root.Path(), root.Path(), std::string("0"));
        // Interface in 950, data in 936: the setting under which BM_ConvertForm expects the form's
        // Simplified texts to come out in Traditional characters.
        root.Write("StewardC.ini", "[CodePage]\nUICodePage=950\nDBCodePage=936\n");
        // Read from the source tree, so the benchmark must be built with KPA_SOURCE_DIR naming it.
        root.Write("MultiLanguage/Glossary.txt", kpatest::ReadFile(KPA_SOURCE_DIR "/host/outside/translator/Glossary.txt"));
    }
};

// A function-local static, built on the first call and kept until exit, so every benchmark shares
// one set-up; each converter benchmark calls this before making a converter or form.
Workstation& TheWorkstation() {
    static Workstation w;
    return w;
}

// The module's form as it stands after its start: its designed texts and the document list.
TfrmKpab02* StartedForm() {
    auto* form = ui::CreateForm<TfrmKpab02>(nullptr);
    form->SetCaption("薪工决策分析[示范公司]");
    // Indexes 23 to 39 are the seventeen document names in kTexts; row i gets an address ending in
    // KPAH(i - 22).htm, so index 23 points at KPAH1.htm and index 39 at KPAH17.htm.
    for (std::size_t i = 23; i < 40; ++i) {
        ui::TListItem* row = form->lview02->Items()->Add();
        row->SetCaption(kTexts[i]);
        row->SubItems()->Add("http://intra/docs/C01\\KPA\\KPAH" + std::to_string(i - 22) + ".htm");
        // The third column stays empty; FormTexts drops empty texts, so it never reaches the
        // OpenCC runs.
        row->SubItems()->Add("");
    }
    return form;
}

void FreeForm(ui::TForm* form) {
    // Messages are processed right after Free, so whatever freeing leaves queued is handled before
    // the next form is created.
    form->Free();
    ui::Application().ProcessMessages();
}

// The texts the whole-form conversion converts, in its order.
void ListViewTexts(ui::TCustomListView* lv, std::vector<std::string>& texts) {
    // Column captions first, then for each row its caption followed by its sub-items.
    for (int i = 0; i < lv->Columns()->Count(); ++i) texts.push_back(lv->Columns()->Items(i)->Caption());
    for (int r = 0; r < lv->Items()->Count(); ++r) {
        ui::TListItem* row = lv->Items()->Item(r);
        texts.push_back(row->Caption());
        for (int k = 0; k < row->SubItems()->Count(); ++k) texts.push_back((*row->SubItems())[k]);
    }
}

std::vector<std::string> FormTexts(ui::TForm* form) {
    std::vector<std::string> texts{form->Caption(), form->Hint()};
    for (rtl::TComponent* c : form->ComponentList()) {
        for (const char* name : {"Caption", "Hint", "ButtonHint"}) {
            // GetPropInfo yields null when the component has no such property, and only
            // string-kind properties are read, so a property of the same name but another kind is
            // skipped.
            const rtl::PropInfo* p = rtl::GetPropInfo(c, name);
            if (p && p->Kind == rtl::TypeKind::String) texts.push_back(rtl::GetStrProp(c, name));
        }
        for (const char* name : {"Items", "Lines"}) {
            const rtl::PropInfo* p = rtl::GetPropInfo(c, name);
            if (p && p->Kind == rtl::TypeKind::Class) {
                // Items or Lines count only when the object is a TStrings with at least one line,
                // and then as a single text, the list's whole Text.
                if (auto* lines = dynamic_cast<rtl::TStrings*>(rtl::GetObjectProp(c, name)); lines && lines->Count() > 0) {
                    texts.push_back(lines->Text());
                }
            }
        }
        // The select panel is tested before the general list-view case: its hint lists go item by
        // item and its list box through ListViewTexts, while any other list view is read directly.
        if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
            for (rtl::TStrings* list : {panel->ChildHints(), panel->BeginWords(), panel->FinalWords()}) {
                for (int i = 0; list && i < list->Count(); ++i) texts.push_back((*list)[i]);
            }
            texts.push_back(panel->HintWord());
            if (panel->ListBox) ListViewTexts(panel->ListBox, texts);
        } else if (auto* lv = dynamic_cast<ui::TCustomListView*>(c)) {
            ListViewTexts(lv, texts);
        }
    }
    // Drops empty texts, such as each document row's empty third sub-item, so the OpenCC runs make
    // no calls on empty strings.
    std::erase_if(texts, [](const std::string& t) { return t.empty(); });
    return texts;
}

// Each text is followed by a newline, the last one too, so two texts of 3 and 4 bytes give 9
// bytes.
std::string Joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) {
        all += t;
        all += '\n';
    }
    return all;
}

// Built once from the s2tw configuration; each OpenCC benchmark calls this before its loop, so
// loading the configuration is never timed.
const opencc::SimpleConverter& OpenCC() {
    static const opencc::SimpleConverter s2tw("s2tw.json");
    return s2tw;
}

// ---- The whole form ---------------------------------------------------------------------------

const std::vector<std::string>& TextsOfAForm() {
    // Built once: a started form is made, its texts collected and the form freed, so later calls
    // return the list without any form existing.
    static const std::vector<std::string> texts = [] {
        TheWorkstation();
        TfrmKpab02* form = StartedForm();
        std::vector<std::string> t = FormTexts(form);
        FreeForm(form);
        return t;
    }();
    return texts;
}

void BM_ConvertForm(benchmark::State& state) {
    TheWorkstation();
    TfrmKpab02* check = StartedForm();
    // One untimed conversion first: the label and the first document row must read in Traditional
    // characters, otherwise the benchmark is skipped instead of timing a conversion that does
    // nothing.
    check->TgConverter->ConvertForm(check);
    const bool converted = check->Label1->Caption() == "選擇薪工決策分析資訊文檔" &&
                           check->lview02->Items()->Item(0)->Caption() == "薪資總額趨勢分析";
    FreeForm(check);
    if (!converted) {
        state.SkipWithError("the form was not converted");
        return;
    }
    for (auto _ : state) {
        // Creating and freeing the form are paused out, so each iteration times only ConvertForm
        // on a fresh, unconverted form.
        state.PauseTiming();
        TfrmKpab02* form = StartedForm();
        state.ResumeTiming();
        form->TgConverter->ConvertForm(form);
        state.PauseTiming();
        FreeForm(form);
        state.ResumeTiming();
    }
    state.counters["texts"] = static_cast<double>(TextsOfAForm().size());
}

void BM_OpenCC_FormTextsOneByOne(benchmark::State& state) {
    const std::vector<std::string>& texts = TextsOfAForm();
    const opencc::SimpleConverter& s2tw = OpenCC();
    for (auto _ : state) {
        // One Convert call per text, the way separate texts would be converted.
        for (const std::string& t : texts) benchmark::DoNotOptimize(s2tw.Convert(t));
    }
}

void BM_OpenCC_FormTextsJoined(benchmark::State& state) {
    // Joined once before the loop, so only the single Convert call is timed.
    const std::string all = Joined(TextsOfAForm());
    const opencc::SimpleConverter& s2tw = OpenCC();
    for (auto _ : state) benchmark::DoNotOptimize(s2tw.Convert(all));
}

// ---- A payload --------------------------------------------------------------------------------

// Rows of [code, name, remark, [department, person], amount], as a lookup answers, until the
// texts make 1 MiB.
const rtl::Variant& Payload() {
    // Row i takes its name from kTexts[i mod count], its remark from two texts at 7i+3 and 13i+5,
    // its department at 3i+1 and its person at 11i+2: row 1 gets name 1, remark 10 and 18,
    // department 4, person 13, code KPAH1. Rows are added until the counted code and text bytes
    // reach 1 MiB, so the last row crosses the mark; the integer amount is not counted.
    static const rtl::Variant payload = [] {
        std::vector<rtl::Variant> rows;
        std::size_t bytes = 0;
        for (std::size_t i = 0; bytes < (1u << 20); ++i) {
            const std::string name = kTexts[i % kTextCount];
            const std::string remark = std::string(kTexts[(i * 7 + 3) % kTextCount]) + kTexts[(i * 13 + 5) % kTextCount];
            const std::string dept = kTexts[(i * 3 + 1) % kTextCount];
            const std::string person = kTexts[(i * 11 + 2) % kTextCount];
            const std::string code = "KPAH" + std::to_string(i);
            bytes += name.size() + remark.size() + dept.size() + person.size() + code.size();
            rows.push_back(rtl::VarArrayOf({rtl::Variant(code), rtl::Variant(name), rtl::Variant(remark),
                                            rtl::VarArrayOf({rtl::Variant(dept), rtl::Variant(person)}),
                                            rtl::Variant(static_cast<int>(i))}));
        }
        // The rows sit in one outer array, so payload[0][1] is row 0's name, kTexts[0].
        return rtl::VarArrayOf(rows);
    }();
    return payload;
}

void Leaves(const rtl::Variant& v, std::vector<std::string>& texts) {
    // Arrays are walked depth-first, so texts come out in row order, a row's department and person
    // after its remark.
    if (v.IsArray()) {
        for (const rtl::Variant& item : v.Arr().Items()) Leaves(item, texts);
        return;
    }
    // Empty and null leaves are skipped; every other leaf, the integer amount included, becomes
    // text through AsString.
    if (!v.IsEmpty() && !v.IsNull()) texts.push_back(v.AsString());
}

const std::vector<std::string>& PayloadTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        Leaves(Payload(), t);
        return t;
    }();
    return texts;
}

// Sums every leaf text, amounts included, so it is slightly above the bytes the build loop
// counted; all payload benchmarks report throughput against this same figure, which keeps their
// rates comparable.
std::size_t PayloadBytes() {
    std::size_t n = 0;
    for (const std::string& t : PayloadTexts()) n += t.size();
    return n;
}

void BM_ConvertTextPayload(benchmark::State& state) {
    TheWorkstation();
    const TCodeConverter cc(nullptr);
    const rtl::Variant& payload = Payload();
    // Row 0's name is kTexts[0]; if GB to Big5 does not turn it into the Traditional text, the
    // benchmark is skipped.
    if (cc.ConvertText(kGBToBig5, payload)[0][1].AsString() != "選擇薪工決策分析資訊文檔") {
        state.SkipWithError("the payload was not converted");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(cc.ConvertText(kGBToBig5, payload));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PayloadBytes()));
}

void BM_ToUIPayload(benchmark::State& state) {
    TheWorkstation();
    const TCodeConverter cc(nullptr);
    const rtl::Variant& payload = Payload();
    // ToUI on the same payload, with no result check before timing.
    for (auto _ : state) benchmark::DoNotOptimize(cc.ToUI(payload));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PayloadBytes()));
}

void BM_OpenCC_PayloadOneByOne(benchmark::State& state) {
    const std::vector<std::string>& texts = PayloadTexts();
    const opencc::SimpleConverter& s2tw = OpenCC();
    for (auto _ : state) {
        for (const std::string& t : texts) benchmark::DoNotOptimize(s2tw.Convert(t));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PayloadBytes()));
}

void BM_OpenCC_PayloadJoined(benchmark::State& state) {
    const std::string all = Joined(PayloadTexts());
    const opencc::SimpleConverter& s2tw = OpenCC();
    for (auto _ : state) benchmark::DoNotOptimize(s2tw.Convert(all));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PayloadBytes()));
}

// Form benchmarks report in microseconds and run at least one second; the payload ones below
// report in milliseconds and run at least two.
BENCHMARK(BM_ConvertForm)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_OpenCC_FormTextsOneByOne)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_OpenCC_FormTextsJoined)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ConvertTextPayload)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ToUIPayload)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenCC_PayloadOneByOne)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenCC_PayloadJoined)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the time per run of each benchmark, to compare them once all have run.
class Recorder : public benchmark::ConsoleReporter {
public:
    // Seconds per iteration keyed by benchmark function name; a later run of the same name
    // replaces the earlier value.
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Only iteration runs with iterations and no error are kept, so skipped benchmarks and
            // aggregate rows leave no entry.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
                // Accumulated wall time over iterations: 2 s over 400 iterations gives 5 ms.
                seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        // Passes the runs on, so the usual console table is still printed.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // An argument the library does not recognise ends the program with status 1 before any
    // benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    // Prints raw time over ours: OpenCC at 2 ms and the converter at 0.5 ms give 4.00x, so a value
    // above 1 means the converter is faster.
    auto share = [&](const char* raw, const char* ours) {
        const auto r = recorder.seconds.find(raw);
        const auto o = recorder.seconds.find(ours);
        // A missing entry, from a skipped or filtered-out benchmark, prints nothing for that pair.
        if (r == recorder.seconds.end() || o == recorder.seconds.end()) return;
        std::printf("%-22s %.2fx the speed of %s\n", ours, r->second / o->second, raw);
    };
    share("BM_OpenCC_FormTextsOneByOne", "BM_ConvertForm");
    share("BM_OpenCC_FormTextsJoined", "BM_ConvertForm");
    share("BM_OpenCC_PayloadOneByOne", "BM_ConvertTextPayload");
    share("BM_OpenCC_PayloadJoined", "BM_ConvertTextPayload");
    share("BM_OpenCC_PayloadOneByOne", "BM_ToUIPayload");
    share("BM_OpenCC_PayloadJoined", "BM_ToUIPayload");
    benchmark::Shutdown();
    return 0;
}
