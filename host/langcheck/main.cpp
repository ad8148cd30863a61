// kpa-langcheck: holds the language files of a MultiLanguage folder against the module's forms.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "host/langcheck/LangCheck.h"
#include "module/entry/DLLFunc.h"
#include "module/language/LangKeys.h"

namespace {

// Printed to standard output for --help or -h with status 0, and to standard error with status 2
// for any other bad call. The exit statuses it lists are the ones main returns.
constexpr const char* kUsage = R"(usage: kpa-langcheck FOLDER

Checks the language files below FOLDER, a MultiLanguage folder with the subfolders CHS, CHT and
ENG, against the module: its registered form and the classes of that form's chain that can be
created alone are made in this process, and each language's files are read against them.

One line per finding on standard output:
  a caption, hint, column caption or list line of a form's design that no file of its class
  chain translates (the files that may translate it are named);
  a message text the module reads that its section's file lacks (attribute "Msg");
  an element that names no component or message key, an element that repeats an earlier one
  of its name, an attribute that reaches no property, a value that cannot be set;
  a file that cannot be read, a file named after no form class or message section;
  a language folder that is missing.

Exit status: 0 no finding, 1 findings, 2 bad usage or the check could not run.

The forms read the client configuration. When KPA_REGISTRY is not set (or empty), one is made
for the run (interface and database code page 936) and removed afterwards; KPA_ACP is 936 unless
it is set.
)";

// A client and server configuration of their own, for as long as the check runs.
class TemporaryConfiguration {
public:
    // Makes a fresh folder under TMPDIR (or /tmp when TMPDIR is unset or empty). It writes a
    // registry file whose ClientPath and ServerPath both point at that folder with a trailing
    // slash, plus the two ini files with code page 936. It then points KPA_REGISTRY at the
    // registry file. Any failure throws std::runtime_error, which main reports with status 2.
    TemporaryConfiguration() {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must end with it, and
        // after the call the string holds the folder's real name.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kpa-langcheck-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder in " + pattern);
        dir_ = pattern;
        const std::string root = dir_.string() + "/";
        Write("registry.reg", "Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_LOCAL_MACHINE\\Software\\TGK\\Steward]\n"
                              "\"ClientPath\"=\"" + root + "\"\n"
                              "\"ServerPath\"=\"" + root + "\"\n");
        const std::string ini = "[CodePage]\nUICodePage=936\nDBCodePage=936\n";
        Write("StewardC.ini", ini);
        Write("StewardS.ini", ini);
        // The last argument, 1, overwrites the variable. The constructor only runs when
        // KPA_REGISTRY is unset or empty, so the forms then read this file.
        setenv("KPA_REGISTRY", (dir_ / "registry.reg").c_str(), 1);
    }
    // Uses the error_code overload so removal never throws, not even while an exception unwinds
    // the stack. A folder that cannot be removed is left behind silently.
    ~TemporaryConfiguration() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Copies are refused because each copy's destructor would remove the same folder.
    TemporaryConfiguration(const TemporaryConfiguration&) = delete;
    TemporaryConfiguration& operator=(const TemporaryConfiguration&) = delete;

private:
    // Writes in binary mode so the text's "\n" line ends reach the file unchanged. The stream
    // state is checked after the write, so a failed open or a failed write both throw, naming the
    // path.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream out(dir_ / name, std::ios::binary);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + (dir_ / name).string());
    }
    std::filesystem::path dir_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    // Exactly one argument is required, and it must not start with '-'. For example,
    // "kpa-langcheck -x" and "kpa-langcheck a b" both end with status 2.
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << kUsage;
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code ec;
    // The error_code overload turns a missing or unreadable path into false rather than an
    // exception.
    if (!std::filesystem::is_directory(folder, ec)) {
        std::cerr << "kpa-langcheck: " << folder << " is no folder\n";
        return 2;
    }
    try {
        // Lives inside the try block, so the temporary folder is removed when main leaves it,
        // whether by return or by exception.
        std::optional<TemporaryConfiguration> configuration;
        const char* registry = std::getenv("KPA_REGISTRY");
        if (!registry || !*registry) configuration.emplace();
        // The last argument, 0, keeps a KPA_ACP that is already set.
        setenv("KPA_ACP", "936", 0);
        if (!frmBaseBatchClass) throw std::runtime_error("the module registers no form class");
        const std::vector<std::string> findings =
            langcheck::CheckLanguageFolder(folder, langcheck::ModuleForms(frmBaseBatchClass), AllLangKeys());
        for (const std::string& line : findings) std::cout << line << '\n';
        std::cout.flush();
        // Status 1 means at least one finding line was printed.
        return findings.empty() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "kpa-langcheck: " << e.what() << '\n';
        return 2;
    }
}
