// Runs a program of the build as a child process and collects what it wrote.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/json/Json.h"

namespace hosttest {

struct ProgramRun {
    int status = -1;        // the exit status; -1 when the program did not exit by itself
    bool timedOut = false;  // killed after the time limit
    std::string out;
    std::string err;
    // The standard output's lines, each read as JSON (a line that is no JSON fails the test).
    std::vector<hostjson::Json> Lines() const;
    // The lines that carry a member of that name.
    std::vector<hostjson::Json> With(const std::string& key) const;
};

// The node of a form dump (itself or a child, at any depth) whose "name" is `name`; null when none.
const hostjson::Json* FindNode(const hostjson::Json& node, const std::string& name);

// Runs `program` with `args`, `input` as its standard input and the environment of this process
// changed by `env` (an empty value removes the variable). Killed after `seconds`.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                      const std::map<std::string, std::string>& env, int seconds = 60);

// The registry of a suite laid out in a folder: the launcher's client and server folders, the
// manager object and the application server served by `appServerLibrary`.
std::string SuiteRegistryText(const std::string& client, const std::string& server, const std::string& appServerLibrary);

}  // namespace hosttest
