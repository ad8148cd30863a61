// Code-page conversion of job payloads, each case beside raw ICU converting exactly the same texts
// with converters opened once and preallocated buffers. Both sides of a pair report the same
// byte count, so bytes_per_second divides into the ratio to ICU.
//
// What the conversions touch: VarToAnsiCP encodes the wide strings of a payload, at any depth of
// one-dimensional arrays; inside arrays VarToWideCP re-decodes wide strings through their UTF-8
// bytes and keeps byte strings, so real code-page bytes are decoded from byte-string scalars.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "module/lib/LibStrs.h"
#include "platform/rtl/CodePages.h"

namespace {

using rtl::Variant;
using rtl::VarArrayOf;

// Texts of a payload in Simplified (for 936) and Traditional (for 950) Chinese.
struct TextPair {
    // Simplified text, picked for every code page except 950.
    const char* gb;
    const char* big5;
};

constexpr TextPair kCaptions[] = {
    {"部门", "部門"},         {"员工编号", "員工編號"},   {"薪资期间", "薪資期間"}, {"计薪日期起", "計薪日期起"},
    {"计薪日期迄", "計薪日期迄"}, {"职等", "職等"},       {"职称", "職稱"},         {"成本中心", "成本中心"},
    {"发薪银行", "發薪銀行"}, {"在职状态", "在職狀態"},   {"离职日期", "離職日期"}, {"统计口径", "統計口徑"},
    {"分析维度", "分析維度"}, {"币别", "幣別"},           {"薪资项目", "薪資項目"}, {"扣款项目", "扣款項目"},
    {"公司别", "公司別"},     {"厂区", "廠區"},           {"排序方式", "排序方式"}, {"含离职人员", "含離職人員"},
};

// Sixteen names, used for single values, for name lists and, joined by ';', in the environment.
constexpr TextPair kNames[] = {
    {"研发部", "研發部"},       {"财务部", "財務部"},     {"人力资源部", "人力資源部"}, {"生产一课", "生產一課"},
    {"品质保证处", "品質保證處"}, {"张三", "張三"},       {"李四", "李四"},             {"王五", "王五"},
    {"陈晓东", "陳曉東"},       {"刘建国", "劉建國"},     {"台北总厂", "台北總廠"},     {"苏州分厂", "蘇州分廠"},
    {"本薪", "本薪"},           {"加班费", "加班費"},     {"全勤奖金", "全勤獎金"},     {"劳保自付额", "勞保自付額"},
};

// The environment takes the first remark; options with k % 10 == 3 take one by index.
constexpr TextPair kRemarks[] = {
    {"按部门汇总的月度薪资决策分析", "按部門彙總的月度薪資決策分析"},
    {"含本月离职人员及留职停薪人员", "含本月離職人員及留職停薪人員"},
    {"仅统计正式员工", "僅統計正式員工"},
};

// With n = 3328: 13 + 6657 + 3329 leaves, the count Leaves collects from the payload.
constexpr int kOptionCount = 3328;  // 13 + (1 + 2n) + (n + 1) = 9,999 values

// The UTF-8 source literal is widened to UTF-16.
std::u16string Wide(const TextPair& t, int codePage) { return rtl::Utf8ToWide(codePage == 950 ? t.big5 : t.gb); }

template <size_t N>
const TextPair& Pick(const TextPair (&pool)[N], int k) {
    // Wraps the index: with sixteen names, k = 17 picks kNames[1].
    return pool[static_cast<size_t>(k) % N];
}

// One to four chosen names, character 3 between them.
Variant NameList(int k, int codePage) {
    std::u16string list = Wide(Pick(kNames, k), codePage);
    // Adds k % 4 further names after k: for k = 10, kNames[10], then kNames[11] and kNames[12],
    // each after a character 3.
    for (int n = 1; n <= k % 4; ++n) list.append(1, u'\x03').append(Wide(Pick(kNames, k + n), codePage));
    // The whole list is one wide string, so it counts as a single leaf and a single text.
    return Variant(list);
}

// A job payload [environment, option labels, option values] as the option form builds it: wide
// strings, numbers, dates, empties and nulls.
Variant MakePayload(int codePage) {
    const auto w = [codePage](const TextPair& t) { return Variant(Wide(t, codePage)); };
    // Thirteen entries, the first Empty; besides texts they hold a date and the number 2.
    const Variant env = VarArrayOf({Variant(), u"KPAB02", u"C01", u"admin", u"STEWARD_C01",
                                    Variant::FromDate(45356.3396), u"TKPAB02S", 2, u"0", u"20240305 0830",
                                    Variant(Wide(kNames[5], codePage) + u";" + Wide(kNames[6], codePage)),
                                    w(kRemarks[0]), u""});
    // The leading Empty element of both lists supplies the 1 in the label and value terms of
    // kOptionCount's sum.
    std::vector<Variant> labels{Variant()};
    std::vector<Variant> values{Variant()};
    for (int k = 1; k <= kOptionCount; ++k) {
        // Every third option gets a date component name: option 3 is meDate3, option 4 spCond4.
        std::u16string component = k % 3 == 0 ? u"meDate" : u"spCond";
        component += rtl::Utf8ToWide(std::to_string(k));
        // Each label is [caption, component], two leaves and two wide texts.
        labels.push_back(VarArrayOf({w(Pick(kCaptions, k)), Variant(component)}));
        // By the last digit of k: 0 to 5 give wide texts, 6 an integer, 7 a float, 8 a date, 9
        // Null or an empty text.
        switch (k % 10) {
            case 0:
            case 1: values.push_back(NameList(k, codePage)); break;
            case 2: values.push_back(w(Pick(kNames, k))); break;
            case 3: values.push_back(w(Pick(kRemarks, k))); break;
            case 4: values.emplace_back(u"A01\x03" u"A02\x03" u"B15"); break;
            case 5: values.emplace_back(u"20240305"); break;
            case 6: values.emplace_back(k); break;
            case 7: values.emplace_back(1234.5 + k); break;
            case 8: values.push_back(Variant::FromDate(45356.0 + k % 31)); break;
            // k = 9, 29, 49 give Null; k = 19, 39 give an empty text, since k % 20 is then 19.
            default: values.emplace_back(k % 20 == 9 ? Variant::Null() : Variant(u"")); break;
        }
    }
    return VarArrayOf({env, VarArrayOf(std::move(labels)), VarArrayOf(std::move(values))});
}

// Depth-first, appending each non-array element in order, so out keeps the payload's order and
// never holds an array.
void Leaves(const Variant& v, std::vector<Variant>& out) {
    if (!v.IsArray()) {
        out.push_back(v);
        return;
    }
    for (const Variant& e : v.Arr().Items()) Leaves(e, out);
}

// Owns one ICU converter opened by name; the deleter closes it when the Converter goes away.
struct Converter {
    explicit Converter(const std::string& name) {
        UErrorCode status = U_ZERO_ERROR;
        conv.reset(ucnv_open(name.c_str(), &status));
        if (U_FAILURE(status)) throw std::runtime_error("ucnv_open " + name);
        // Unmappable characters become '?', which WorkloadFor looks for.
        ucnv_setSubstChars(conv.get(), "?", 1, &status);
    }
    struct Close {
        void operator()(UConverter* c) const { ucnv_close(c); }
    };
    std::unique_ptr<UConverter, Close> conv;
};

std::string IcuEncode(UConverter* conv, std::u16string_view text) {
    // Four bytes per UTF-16 unit plus sixteen; output that does not fit makes ICU report a
    // failure, which throws.
    std::string out(text.size() * 4 + 16, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                      reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("ucnv_fromUChars");
    // n counts the bytes written, without any terminating zero.
    out.resize(static_cast<size_t>(n));
    return out;
}

// One code page's workload: the payload of wide strings, and its leaves as scalars of each kind.
struct Workload {
    // Its being non-Empty marks the workload as built.
    Variant payload;
    std::vector<std::u16string> wideTexts;  // the payload's wide strings, in walk order
    std::vector<std::string> utf8Texts;
    std::vector<std::string> cpTexts;       // their bytes in the code page, made with ICU
    std::vector<Variant> utf8Scalars;       // the leaves, texts as UTF-8 byte strings
    std::vector<Variant> cpScalars;         // the leaves, texts as code-page byte strings
    // Totals of the texts in each form, wide ones at two bytes per UTF-16 unit: the per-iteration
    // counts each pair shares.
    size_t wideBytes = 0, utf8Bytes = 0, cpBytes = 0;
};

const Workload& WorkloadFor(int codePage) {
    // One workload per code page for the process, so both sides of every pair read the same texts.
    static std::map<int, Workload> cache;
    Workload& w = cache[codePage];
    // cache[codePage] default-constructs on first use with an Empty payload; a built payload is an
    // array.
    if (!w.payload.IsEmpty()) return w;
    w.payload = MakePayload(codePage);
    Converter cp(rtl::CodePageConverterName(codePage));
    std::vector<Variant> leaves;
    Leaves(w.payload, leaves);
    for (const Variant& leaf : leaves) {
        // Non-text leaves go into both scalar lists unchanged, so the scalar cases also pass
        // numbers, dates, Null and Empty.
        if (leaf.Type() != rtl::VarType::OleStr) {
            w.utf8Scalars.push_back(leaf);
            w.cpScalars.push_back(leaf);
            continue;
        }
        const std::u16string& text = leaf.Wide();
        w.wideTexts.push_back(text);
        w.utf8Texts.push_back(rtl::WideToUtf8(text));
        w.cpTexts.push_back(IcuEncode(cp.conv.get(), text));
        // No pool text holds '?', so one here is ICU's substitute: the code page lacks a
        // character, and the workload is refused rather than measured on lossy bytes.
        if (w.cpTexts.back().find('?') != std::string::npos) throw std::runtime_error("text outside the code page");
        w.utf8Scalars.emplace_back(w.utf8Texts.back());
        w.cpScalars.emplace_back(w.cpTexts.back());
        // A four-character caption adds 8 here and 12 to utf8Bytes, three UTF-8 bytes per common
        // CJK character.
        w.wideBytes += text.size() * 2;
        w.utf8Bytes += w.utf8Texts.back().size();
        w.cpBytes += w.cpTexts.back().size();
    }
    return w;
}

void Count(benchmark::State& state, size_t bytesPerIteration) {
    // bytes_per_second is this total over the timed seconds, so a pair's rates stand in the
    // inverse ratio of their times.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytesPerIteration));
}

int CodePageArg(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

}  // namespace

// ---- Wide strings of a payload to code-page bytes -----------------------------------------------

static void BM_VarToAnsiCP_Payload(benchmark::State& state) {
    const Workload& w = WorkloadFor(CodePageArg(state));
    for (auto _ : state) benchmark::DoNotOptimize(VarToAnsiCP(w.payload, CodePageArg(state)));
    // Wide bytes, as in BM_Icu_FromUChars, since the input is the payload's wide strings.
    Count(state, w.wideBytes);
}
BENCHMARK(BM_VarToAnsiCP_Payload)->Arg(936)->Arg(950)->Unit(benchmark::kMicrosecond);

// What building the result alone costs: a copy of the payload, the floor of any conversion that
// leaves its input as it is.
static void BM_PayloadCopy(benchmark::State& state) {
    const Workload& w = WorkloadFor(CodePageArg(state));
    // Copy-constructs and drops the payload each iteration.
    for (auto _ : state) benchmark::DoNotOptimize(Variant(w.payload));
    Count(state, w.wideBytes);
}
// Only 936: a copy does no conversion.
BENCHMARK(BM_PayloadCopy)->Arg(936)->Unit(benchmark::kMicrosecond);

static void BM_Icu_FromUChars(benchmark::State& state) {
    const Workload& w = WorkloadFor(CodePageArg(state));
    // Opened outside the loop, so converter setup is not timed.
    Converter cp(rtl::CodePageConverterName(CodePageArg(state)));
    std::vector<char> out(4096);
    for (auto _ : state) {
        for (const std::u16string& text : w.wideTexts) {
            // Reset per text: an ICU call does nothing when given a status that already holds a
            // failure.
            UErrorCode status = U_ZERO_ERROR;
            benchmark::DoNotOptimize(ucnv_fromUChars(cp.conv.get(), out.data(), static_cast<int32_t>(out.size()),
                                                     reinterpret_cast<const UChar*>(text.data()),
                                                     static_cast<int32_t>(text.size()), &status));
        }
        // Makes the written bytes count as used, so the conversions are not dropped.
        benchmark::ClobberMemory();
    }
    Count(state, w.wideBytes);
}
BENCHMARK(BM_Icu_FromUChars)->Arg(936)->Arg(950)->Unit(benchmark::kMicrosecond);

// ---- UTF-8 texts to code-page bytes, one scalar each ----------------------------------------------

static void BM_VarToAnsiCP_Utf8Texts(benchmark::State& state) {
    const Workload& w = WorkloadFor(CodePageArg(state));
    for (auto _ : state) {
        for (const Variant& v : w.utf8Scalars) benchmark::DoNotOptimize(VarToAnsiCP(v, CodePageArg(state)));
    }
    // UTF-8 bytes, the input size of this case and of BM_Icu_Utf8ToCodePage.
    Count(state, w.utf8Bytes);
}
BENCHMARK(BM_VarToAnsiCP_Utf8Texts)->Arg(936)->Arg(950)->Unit(benchmark::kMicrosecond);

static void BM_Icu_Utf8ToCodePage(benchmark::State& state) {
    const Workload& w = WorkloadFor(CodePageArg(state));
    Converter cp(rtl::CodePageConverterName(CodePageArg(state)));
    Converter utf8("UTF-8");
    std::vector<char> out(4096);
    UChar pivot[256];
    for (auto _ : state) {
        for (const std::string& text : w.utf8Texts) {
            UErrorCode status = U_ZERO_ERROR;
            char* target = out.data();
            const char* source = text.data();
            // Both pivot pointers restart at the buffer for each text, and reset and flush set to
            // true start and finish both converters on each text alone.
            UChar* pivotSource = pivot;
            UChar* pivotTarget = pivot;
            ucnv_convertEx(cp.conv.get(), utf8.conv.get(), &target, out.data() + out.size(), &source,
                           text.data() + text.size(), pivot, &pivotSource, &pivotTarget, pivot + 256, true, true,
                           &status);
            // target has moved past the written bytes; keeping it keeps the conversion.
            benchmark::DoNotOptimize(target);
        }
        benchmark::ClobberMemory();
    }
    Count(state, w.utf8Bytes);
}
BENCHMARK(BM_Icu_Utf8ToCodePage)->Arg(936)->Arg(950)->Unit(benchmark::kMicrosecond);

// ---- Code-page bytes to wide text, one scalar each ------------------------------------------------

static void BM_VarToWideCP_Bytes(benchmark::State& state) {
    const Workload& w = WorkloadFor(CodePageArg(state));
    for (auto _ : state) {
        // cpScalars hold byte strings in the code page, so this decodes real code-page bytes, plus
        // the non-text leaves.
        for (const Variant& v : w.cpScalars) benchmark::DoNotOptimize(VarToWideCP(v, CodePageArg(state)));
    }
    Count(state, w.cpBytes);
}
BENCHMARK(BM_VarToWideCP_Bytes)->Arg(936)->Arg(950)->Unit(benchmark::kMicrosecond);

static void BM_Icu_ToUChars(benchmark::State& state) {
    const Workload& w = WorkloadFor(CodePageArg(state));
    Converter cp(rtl::CodePageConverterName(CodePageArg(state)));
    std::vector<UChar> out(4096);
    for (auto _ : state) {
        for (const std::string& bytes : w.cpTexts) {
            UErrorCode status = U_ZERO_ERROR;
            benchmark::DoNotOptimize(ucnv_toUChars(cp.conv.get(), out.data(), static_cast<int32_t>(out.size()),
                                                   bytes.data(), static_cast<int32_t>(bytes.size()), &status));
        }
        benchmark::ClobberMemory();
    }
    Count(state, w.cpBytes);
}
BENCHMARK(BM_Icu_ToUChars)->Arg(936)->Arg(950)->Unit(benchmark::kMicrosecond);

// ---- Wide strings of a payload re-decoded through their UTF-8 bytes ------------------------------

static void BM_VarToWideCP_Payload(benchmark::State& state) {
    const Workload& w = WorkloadFor(CodePageArg(state));
    // Wide strings in arrays go through their UTF-8 bytes, hence the pairing with
    // BM_Icu_Utf8BytesToUChars.
    for (auto _ : state) benchmark::DoNotOptimize(VarToWideCP(w.payload, CodePageArg(state)));
    Count(state, w.wideBytes);
}
BENCHMARK(BM_VarToWideCP_Payload)->Arg(936)->Arg(950)->Unit(benchmark::kMicrosecond);

static void BM_Icu_Utf8BytesToUChars(benchmark::State& state) {
    const Workload& w = WorkloadFor(CodePageArg(state));
    Converter cp(rtl::CodePageConverterName(CodePageArg(state)));
    std::vector<char> bytes(4096);
    std::vector<UChar> out(4096);
    for (auto _ : state) {
        for (const std::u16string& text : w.wideTexts) {
            UErrorCode status = U_ZERO_ERROR;
            int32_t n = 0;
            // Wide text to UTF-8, n receiving the byte length; ucnv_toUChars then decodes those
            // bytes with the code-page converter.
            u_strToUTF8(bytes.data(), static_cast<int32_t>(bytes.size()), &n,
                        reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &status);
            benchmark::DoNotOptimize(ucnv_toUChars(cp.conv.get(), out.data(), static_cast<int32_t>(out.size()),
                                                   bytes.data(), n, &status));
        }
        benchmark::ClobberMemory();
    }
    Count(state, w.wideBytes);
}
BENCHMARK(BM_Icu_Utf8BytesToUChars)->Arg(936)->Arg(950)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
