#include "vel/platform/process_start.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vel/platform/library_location.h"
#include "vel/platform/text.h"

extern char** environ;

namespace vel {
namespace {

namespace fs = std::filesystem;

bool isRunnable(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// Beside the running program first, then PATH; a name with a folder is taken as it is.
fs::path findProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return isRunnable(name) ? fs::path(name) : fs::path();
  if (fs::path beside = folderOfProgram() / name; isRunnable(beside)) return beside;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (end > start && isRunnable(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

// Programs started are not waited for, but those that have ended are reaped at the next start so
// that a long batch leaves no zombie processes behind.
std::mutex startedMutex;
std::vector<pid_t> started;

void reapEnded() {
  std::lock_guard lock(startedMutex);
  std::erase_if(started, [](pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

// Reaps `pid` when it has ended; true then, or when it is not (or no longer) one of ours.
bool reapedWithin(pid_t pid, std::chrono::milliseconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    {
      std::lock_guard lock(startedMutex);
      auto it = std::find(started.begin(), started.end(), pid);
      if (it == started.end()) return true;
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) != 0) {
        started.erase(it);
        return true;
      }
    }
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

bool endProgram(pid_t pid, std::chrono::milliseconds grace) {
  using namespace std::chrono_literals;
  if (pid <= 0) return true;
  if (reapedWithin(pid, grace)) return true;
  // Still ours and unreaped, so the pid cannot have been handed to another process.
  ::kill(pid, SIGTERM);
  if (!reapedWithin(pid, 5s)) {
    ::kill(pid, SIGKILL);
    reapedWithin(pid, 5s);
  }
  return false;
}

pid_t startProgram(const Text& commandLine, int windowStyle) {
  std::string line = toUtf8(commandLine);
  std::size_t blank = line.find(' ');
  std::string name = line.substr(0, blank);
  if (name.empty()) throw Failure(err::kInvalidCall);
  fs::path program = findProgram(name);
  if (program.empty()) throw Failure(err::kFileNotFound);

  std::vector<std::string> args{program.string()};
  if (blank != std::string::npos) args.push_back(line.substr(blank + 1));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("VELORA_WINDOW_STYLE=", 0) != 0) env.emplace_back(*e);
  env.push_back("VELORA_WINDOW_STYLE=" + std::to_string(windowStyle));
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  reapEnded();
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
    throw Failure(err::kPathFileAccess);
  std::lock_guard lock(startedMutex);
  started.push_back(pid);
  return pid;
}

}  // namespace vel
