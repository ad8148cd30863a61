// A language file of 200 elements read onto a form of 200 components, as the base form does on
// every show: choosing the file (which reads the client configuration), opening it and applying
// it to the form; and the applying alone, with the file open. Time per form.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "module/language/LanguageController.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {

constexpr int kComponents = 200;

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A launcher folder below the temporary folder: the registry file, the client configuration and
// the language file, removed at the end.
class LauncherFolder {
public:
    LauncherFolder() : root_(std::filesystem::temp_directory_path() / ("kpa-bench-language-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(root_ / "MultiLanguage" / "CHS");
        const std::string root = root_.string() + "/";
        WriteText(root_ / "registry.reg", "Windows Registry Editor Version 5.00\r\n\r\n"
                                          "[HKEY_LOCAL_MACHINE\\Software\\TGK\\Steward]\r\n\"ClientPath\"=\"" +
                                              root + "\"\r\n");
        setenv("KPA_REGISTRY", (root + "registry.reg").c_str(), 1);
        setenv("KPA_ACP", "936", 1);
        WriteText(root_ / "StewardC.ini", "[CodePage]\nUICodePage=936\n");
        // The elements stand in the reverse order of the components, one level down, so that
        // each look-up walks the document.
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TfrmBench Caption=\"Bench form\">\n<Controls>\n";
        for (int i = kComponents - 1; i >= 0; --i) {
            const std::string n = std::to_string(i);
            switch (i % 4) {
                case 0: xml += "<lbl" + n + " Caption=\"Label " + n + "\" Hint=\"Hint " + n + "\" Font.Name=\"Tahoma\"/>\n"; break;
                case 1: xml += "<btn" + n + " Caption=\"Button " + n + "\" Hint=\"Hint " + n + "\"/>\n"; break;
                case 2: xml += "<ed" + n + " Hint=\"Edit " + n + "\" Font.Color=\"clRed\"/>\n"; break;
                default: xml += "<cbo" + n + " Items_0=\"All\" Items_1=\"Some\" Hint=\"Combo " + n + "\"/>\n"; break;
            }
        }
        xml += "</Controls>\n</TfrmBench>\n";
        WriteText(root_ / "MultiLanguage" / "CHS" / "TfrmBench.Lng", xml);
    }
    ~LauncherFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    LauncherFolder(const LauncherFolder&) = delete;
    LauncherFolder& operator=(const LauncherFolder&) = delete;

private:
    std::filesystem::path root_;
};

class TBenchForm : public ui::TForm {
public:
    explicit TBenchForm(rtl::TComponent* owner) : ui::TForm(owner) {
        SetName("frmBench");
        for (int i = 0; i < kComponents; ++i) {
            const std::string n = std::to_string(i);
            ui::TControl* c = nullptr;
            switch (i % 4) {
                case 0: c = Named(new ui::TLabel(this), "lbl" + n); break;
                case 1: c = Named(new ui::TButton(this), "btn" + n); break;
                case 2: c = Named(new ui::TEdit(this), "ed" + n); break;
                default: {
                    auto* combo = new ui::TComboBox(this);
                    combo->Items()->Add("全部");
                    combo->SetItemIndex(0);
                    c = Named(combo, "cbo" + n);
                    break;
                }
            }
            c->SetParent(this);
        }
        LangController = new TTgLangController(this);
        LangController->SetName("LangController");
    }
    TTgLangController* LangController;

private:
    template <typename C>
    C* Named(C* c, const std::string& name) {
        c->SetName(name);
        return c;
    }
};

void BM_OpenAndTranslateForm(benchmark::State& state) {
    LauncherFolder folder;
    TBenchForm* form = ui::CreateForm<TBenchForm>(nullptr);
    for (auto _ : state) {
        // A new name each time, so that the file is chosen and opened again.
        form->LangController->SetLangPackageName("TfrmOther");
        form->LangController->SetLangPackageName("TfrmBench");
        form->LangController->SetActive(true);
        form->LangController->GetReader()->ReadComponent(form);
    }
    if (form->Caption() != "Bench form") state.SkipWithError("the form was not translated");
    state.SetLabel(std::to_string(kComponents) + " components, " + std::to_string(kComponents) + " elements");
    form->Free();
}
BENCHMARK(BM_OpenAndTranslateForm)->Unit(benchmark::kMillisecond);

void BM_TranslateOpenForm(benchmark::State& state) {
    LauncherFolder folder;
    TBenchForm* form = ui::CreateForm<TBenchForm>(nullptr);
    form->LangController->SetLangPackageName("TfrmBench");
    form->LangController->SetActive(true);
    for (auto _ : state) form->LangController->GetReader()->ReadComponent(form);
    if (form->Caption() != "Bench form") state.SkipWithError("the form was not translated");
    state.SetLabel(std::to_string(kComponents) + " components, " + std::to_string(kComponents) + " elements");
    form->Free();
}
BENCHMARK(BM_TranslateOpenForm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
