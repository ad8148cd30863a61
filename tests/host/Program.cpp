/*
 * Runs a built program as a child process and checks what it printed. RunProgram builds the
 * child's arguments and environment and points standard input, output and error at files in a
 * temporary folder. It then polls the child until it exits or a deadline passes, and reads both
 * output files back into a ProgramRun. ProgramRun::Lines and With parse that standard output one
 * JSON value per line. FindNode searches a parsed tree, and SuiteRegistryText builds a registry
 * file's text for a suite.
 */
#include "tests/host/Program.h"

#include "tests/support/HostObjects.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/Fixtures.h"

// The environment of this process, copied as the base of the child's environment.
extern char** environ;

namespace hosttest {

// Depth-first and pre-order: the node itself is tested before its children, and the first match in
// child order wins. The result points into `node`, so it stays valid only while `node` lives.
const hostjson::Json* FindNode(const hostjson::Json& node, const std::string& name) {
    if (const hostjson::Json* n = node.Find("name"); n && n->AsString() == name) return &node;
    if (const hostjson::Json* children = node.Find("children")) {
        for (const hostjson::Json& c : children->Items()) {
            if (const hostjson::Json* found = FindNode(c, name)) return found;
        }
    }
    return nullptr;
}

// Splits at '\n'; a last line without a newline is still parsed, and a trailing newline ends the
// loop because start reaches out.size(). An empty line between two newlines is handed to Parse
// like any other line.
std::vector<hostjson::Json> ProgramRun::Lines() const {
    std::vector<hostjson::Json> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        try {
            lines.push_back(hostjson::Json::Parse(line));
        } catch (const hostjson::JsonError& e) {
            // A non-fatal failure: the bad line is dropped and the remaining lines are still
            // returned.
            ADD_FAILURE() << "not a JSON line: " << line << " (" << e.what() << ")";
        }
        start = end + 1;
    }
    return lines;
}

// Re-parses the whole output on every call and returns copies of the matching lines.
std::vector<hostjson::Json> ProgramRun::With(const std::string& key) const {
    std::vector<hostjson::Json> r;
    for (const hostjson::Json& l : Lines()) {
        if (l.Find(key)) r.push_back(l);
    }
    return r;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                      const std::map<std::string, std::string>& env, int seconds) {
    // The outputs are read back while `dir` is still in scope.
    kpatest::TempDir dir;
    const std::string in = dir.Write("stdin.txt", input);
    const std::string out = dir.File("stdout.txt");
    const std::string err = dir.File("stderr.txt");

    // argv points into the buffers of argStore, so argStore must stay unchanged until the spawn.
    // argv[0] is the program path, and the list ends with the null that posix_spawn requires.
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Keyed by name, so each variable appears once and the child gets them sorted. Entries with no
    // '=' are skipped, and an empty override value removes a variable instead of setting it to
    // empty.
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) vars[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    for (const auto& [name, value] : env) {
        if (value.empty()) vars.erase(name);
        else vars[name] = value;
    }
    std::vector<std::string> envStore;
    for (const auto& [name, value] : vars) envStore.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // rc is an error number rather than errno, and `program` is used as a path with no PATH
    // search.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(rc);
        // On a failed start, status stays -1 and out and err stay empty.
        return run;
    }
    // Polls every 10 ms, so with seconds = 60 the kill comes a little after 60 s. The blocking
    // waitpid after SIGKILL reaps the child.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int wstatus = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &wstatus, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            run.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal keeps status -1, and so does one that timed out.
    if (!run.timedOut && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
    run.out = kpatest::ReadFile(out);
    run.err = kpatest::ReadFile(err);
    return run;
}

std::string SuiteRegistryText(const std::string& client, const std::string& server,
                              const std::string& appServerLibrary) {
    // Lines end in CRLF, and the three paths are pasted between quotes exactly as given.
    return "Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_LOCAL_MACHINE\\Software\\TGK\\Steward]\r\n"
           "\"ClientPath\"=\"" + client + "\"\r\n\"ServerPath\"=\"" + server + "\"\r\n\r\n"
           "[HKEY_CLASSES_ROOT\\CorvaneWorkCenter.Manager\\InprocServer32]\r\n"
           "@=\"" + kpatest::BinFolder() + "KpaManager.so\"\r\n\r\n"
           "[HKEY_CLASSES_ROOT\\RiveviVozodavE.dmReportCounter\\InprocServer32]\r\n"
           "@=\"" + appServerLibrary + "\"\r\n";
}

}  // namespace hosttest
