// What the operating system tells about the process and the machine.
#pragma once

#include <string>
#include <vector>

namespace os {

std::string GetUserName();       // the user owning the process
std::string GetComputerName();   // the host name
std::string GetTempPath();       // TMPDIR or /tmp, resolved, ending with "/"
std::string GetExecutablePath(); // the running program's file
std::string GetExecutableFolder();  // its folder, ending with "/"
std::vector<std::string> GetCommandLine();  // argv of the process, program first
std::string GetEnv(const char* name);       // empty when unset

}  // namespace os
