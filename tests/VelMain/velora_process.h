// The real velora as a test runs it: in a folder of the test's own, standard input empty, its
// output kept, its settings and per-user files inside that folder, never the machine's.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vel::testing {

inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct VeloraRun {
  int status = -1;  // -1 when a signal ended it
  std::string out, err;
};

struct RunAs {
  std::filesystem::path program = VELORA_PROGRAM;
  std::map<std::string, std::string> environment;
  std::optional<uid_t> user;  // run as this user (and its group) instead
};

// velora ARGS in `folder`, standard input empty. A run that hangs is ended after 60 s, so that a
// FIFO read blindly fails the case instead of the whole test binary.
inline VeloraRun velora(const std::filesystem::path& folder, const std::vector<std::string>& args,
                        const RunAs& as = {}) {
  std::filesystem::path out = folder / ".run.out", err = folder / ".run.err";
  pid_t child = ::fork();
  if (child == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, STDIN_FILENO);
    ::dup2(o, STDOUT_FILENO);
    ::dup2(e, STDERR_FILENO);
    if (as.user && (::setgid(*as.user) != 0 || ::setuid(*as.user) != 0)) ::_exit(125);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("VELORA_WINDOWS_DIR", (folder / "settings").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    ::unsetenv("VELORA_INPUT");
    ::unsetenv("DISPLAY");
    for (const auto& [name, value] : as.environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::alarm(60);
    std::vector<char*> argv{const_cast<char*>(as.program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(as.program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  VeloraRun run;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = fileText(out);
  run.err = fileText(err);
  return run;
}

}  // namespace vel::testing
