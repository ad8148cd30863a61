// Converting a 1 MiB text of the suite's captions and messages through TTranslator (the translator
// library with the shipped glossary, and with none) against OpenCC's own converter on the same
// text, in the same run. Prints, per direction, the binding's throughput as a share of OpenCC's.
#include <benchmark/benchmark.h>

#include <opencc/SimpleConverter.hpp>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "module/language/TranslatorU.h"

namespace {

// Captions, prompts and messages of the module, its base form and the demo company.
const char* const kTexts[] = {
    "选择薪工决策分析信息文档", "作业名称", "作业 http 地址", "说明", "退出", "确定", "取消", " 条件方案",
    "打开方案", "删除方案", "查看方式", "请输入选项条件", "基本选项", "系统选项", "制表日期", "[F2]日期快手",
    "区间选择-起始信息开窗", "多选-删除己选信息", "大型图标(&G)", "小型图标(&M)", "详细信息(&D)",
    "判断日期的函数第一个参数错误, 只能传下列三种物件:", "此方案名已存在！是否将原来的方案替换为此方案?",
    "薪资总额趋势分析", "部门薪资结构分析", "住房公积金缴存分析", "个人所得税代扣分析", "人工成本占营收比率分析",
    "本月薪资决策分析文档已发布, 请查阅薪资总额趋势与部门薪资结构。", "排入工作队列等候运行", "选择需要通知的用户",
    "%s的个数不正确: 应为 %d 个, 实际为 %d 个。", "用户名称", "用户编号", "邮箱地址", "手机号码", "短信",
    "周期性工作设置", "每隔", "小时处理一次数据", "变动字段", "数据库连接失败", "打印报表", "默认值",
};

const std::string& SimplifiedText() {
    static const std::string text = [] {
        std::string t;
        while (t.size() < (1u << 20)) {
            for (const char* s : kTexts) {
                t += s;
                t += '\n';
            }
        }
        return t;
    }();
    return text;
}

const std::string& TraditionalText() {
    static const std::string text = opencc::SimpleConverter("s2tw.json").Convert(SimplifiedText());
    return text;
}

void SetGlossary(bool shipped) {
    if (shipped) {
        setenv("KPA_GLOSSARY", KPA_SOURCE_DIR "/host/outside/translator/Glossary.txt", 1);
    } else {
        setenv("KPA_GLOSSARY", "/nonexistent/Glossary.txt", 1);
    }
}

void Throughput(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_OpenCC_s2tw(benchmark::State& state) {
    const opencc::SimpleConverter converter("s2tw.json");
    const std::string& text = SimplifiedText();
    for (auto _ : state) benchmark::DoNotOptimize(converter.Convert(text));
    Throughput(state, text.size());
}

void BM_OpenCC_tw2s(benchmark::State& state) {
    const opencc::SimpleConverter converter("tw2s.json");
    const std::string& text = TraditionalText();
    for (auto _ : state) benchmark::DoNotOptimize(converter.Convert(text));
    Throughput(state, text.size());
}

// state.range(0): 1 with the shipped glossary, 0 without one.
void BM_TTranslator_GBtoBIG5(benchmark::State& state) {
    SetGlossary(state.range(0) != 0);
    const TTranslator translator;
    const std::string& text = SimplifiedText();
    translator.GBtoBIG5("预热");  // the converter is built at the first call
    for (auto _ : state) benchmark::DoNotOptimize(translator.GBtoBIG5(text));
    Throughput(state, text.size());
}

void BM_TTranslator_BIG5toGB(benchmark::State& state) {
    SetGlossary(state.range(0) != 0);
    const TTranslator translator;
    const std::string& text = TraditionalText();
    translator.BIG5toGB("預熱");
    for (auto _ : state) benchmark::DoNotOptimize(translator.BIG5toGB(text));
    Throughput(state, text.size());
}

// A run takes a fifth of a second: some ten runs each, so that a busy machine evens out.
BENCHMARK(BM_OpenCC_s2tw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TTranslator_GBtoBIG5)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenCC_tw2s)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TTranslator_BIG5toGB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Keeps the time per run of each benchmark, to compare them once all have run.
class Recorder : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                std::string name = run.run_name.function_name;
                if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
                seconds[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    auto share = [&](const char* raw, const char* bound) {
        const auto r = recorder.seconds.find(raw);
        const auto b = recorder.seconds.find(bound);
        if (r == recorder.seconds.end() || b == recorder.seconds.end()) return;
        std::printf("%-34s %.2fx the throughput of %s\n", bound, r->second / b->second, raw);
    };
    share("BM_OpenCC_s2tw", "BM_TTranslator_GBtoBIG5/0");
    share("BM_OpenCC_s2tw", "BM_TTranslator_GBtoBIG5/1");
    share("BM_OpenCC_tw2s", "BM_TTranslator_BIG5toGB/0");
    share("BM_OpenCC_tw2s", "BM_TTranslator_BIG5toGB/1");
    benchmark::Shutdown();
    return 0;
}
