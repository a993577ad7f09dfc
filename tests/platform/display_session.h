// What the display tests share: waiting for what a program on the display does, starting a
// program there and ending it with the test, and sending keys to a window as a user types them
// (display_events.h).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "display_events.h"


namespace vel::testing {

// True once `done` holds, checked every 50 ms; false when it still does not after `limit`.
inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

struct ProgramStart {
  std::vector<std::string> args;   // the program's path first
  std::vector<std::string> env;    // the whole environment it gets
  std::filesystem::path output{};  // its standard output goes to this file (truncated) if given
  std::filesystem::path errors{};  // and its standard error to this one
  std::filesystem::path folder{};  // the folder it runs in, if not the test's
};

// A program the test started, ended with SIGTERM when the test ends if it has not by then.
class StartedProgram {
 public:
  StartedProgram() = default;
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  ~StartedProgram() { end(); }

  // False when it cannot be started.
  bool start(ProgramStart how) {
    end();
    std::vector<char*> argv, envp;
    for (auto& a : how.args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : how.env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    constexpr int kWrite = O_WRONLY | O_CREAT | O_TRUNC;
    // Not the test's own input: a program on the display that finds a pipe or a file there takes
    // its answers from it instead of from its windows.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!how.output.empty())
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, how.output.c_str(), kWrite, 0644);
    if (!how.errors.empty())
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, how.errors.c_str(), kWrite, 0644);
    if (!how.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, how.folder.c_str());
    int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) pid_ = -1;
    return !failed;
  }

  // Its exit status once it ends by itself within `limit`; -1 when it does not, or is killed.
  int exitStatus(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    int status = 0;
    if (pid_ <= 0 || !waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit))
      return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void end() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace vel::testing
