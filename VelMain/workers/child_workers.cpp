/*
 * Each job runs in a fresh process of program_ with arguments_. The child gets its own temporary
 * folder as TMP, reads its job on standard input and answers on standard output through a pipe.
 * start forks and records a Child under a new WorkerId, and wait polls every child's output. A
 * read becomes a bytes event, while end of output becomes an ended event after reaping. kill,
 * killAll and the destructor use SIGKILL and then reap, so every child leaves through reap.
 */
#include "VelMain/workers/child_workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "VelMain/workers/descriptor_io.h"

extern char** environ;

namespace vel::app {
namespace {

namespace fs = std::filesystem;

std::string describeEnd(int status) {
  // For example, "ended with status 2" or "was killed by signal 9".
  if (WIFSIGNALED(status)) return fmt::format("was killed by signal {}", WTERMSIG(status));
  return fmt::format("ended with status {}", WEXITSTATUS(status));
}

void closeBoth(int ends[2]) {
  ::close(ends[0]), ::close(ends[1]);
}

}  // namespace

ChildWorkers::ChildWorkers(std::string program, std::vector<std::string> arguments)
    : program_(std::move(program)), arguments_(std::move(arguments)) {}

ChildWorkers::~ChildWorkers() {
  killAll();
}

std::optional<WorkerId> ChildWorkers::start(const std::string& job, std::string& why) {
  const char* base = std::getenv("TMP");
  // An unset or empty TMP falls back to /tmp; mkdtemp replaces the XXXXXX in pattern itself.
  std::string pattern = (fs::path(base && *base ? base : "/tmp") / "velora-worker-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    why = fmt::format("cannot create a temporary folder in {}: {}",
                      fs::path(pattern).parent_path().string(), std::strerror(errno));
    return std::nullopt;
  }
  Child child;
  child.tmp = pattern;
  // Removes the folder and returns nullopt; each caller closes its pipe ends before calling it.
  auto fail = [&](const char* reason) {
    std::error_code ignored;
    fs::remove_all(child.tmp, ignored);
    why = reason;
    return std::nullopt;
  };
  int toChild[2], fromChild[2];
  // O_CLOEXEC keeps these ends out of other programs; dup2 clears the flag on the copies at 0 and
  // 1, so only stdin and stdout survive the child's execve.
  if (::pipe2(toChild, O_CLOEXEC) != 0) return fail("cannot make a pipe");
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    closeBoth(toChild);
    return fail("cannot make a pipe");
  }
  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  std::vector<std::string> argvText{program_};
  argvText.insert(argvText.end(), arguments_.begin(), arguments_.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TMP=", 4) != 0) envText.emplace_back(*e);
  envText.push_back("TMP=" + child.tmp.string());
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t parent = ::getpid();
  // Prepared before fork, so the child needs only write to report a failed execve.
  const char execFailed[] = "velora: cannot start a worker process\n";

  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(toChild[0], STDIN_FILENO);
    ::dup2(fromChild[1], STDOUT_FILENO);
    // A worker never outlives the run it belongs to.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no death signal would ever come, so the child
    // exits instead.
    if (::getppid() != parent) ::_exit(1);
    ::signal(SIGPIPE, SIG_DFL);
    ::execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails; 127 is what shells use for a program that cannot be run.
    ssize_t ignored = ::write(STDERR_FILENO, execFailed, sizeof execFailed - 1);
    (void)ignored;
    ::_exit(127);
  }
  ::close(toChild[0]);
  ::close(fromChild[1]);
  // After a failed fork the child's ends are already closed, so only the parent's ends remain to
  // close.
  if (pid < 0) {
    ::close(toChild[1]), ::close(fromChild[0]);
    return fail("cannot start a worker process");
  }
  child.pid = pid;
  // Only the read end of the output pipe is kept. The job is then written whole and its pipe
  // closed, so the child meets end of input right after the job.
  child.output = fromChild[0];
  // A worker that dies before reading its job is found when its output ends.
  writeAll(toChild[1], job);
  ::close(toChild[1]);
  // Ids only increase in this object, so an ended worker's id is never reused.
  WorkerId id = nextId_++;
  children_.emplace(id, std::move(child));
  return id;
}

// ids and fds are filled in the same order, so an index in fds finds its child.
std::vector<WorkerEvent> ChildWorkers::wait(std::chrono::milliseconds timeout) {
  std::vector<WorkerId> ids;
  std::vector<pollfd> fds;
  for (const auto& [id, child] : children_) {
    ids.push_back(id);
    fds.push_back({child.output, POLLIN, 0});
  }
  std::vector<WorkerEvent> events;
  // poll waits forever on a negative timeout and returns at once on zero.
  int ready = ::poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
  // An interrupted poll yields no events; the caller simply waits again.
  if (ready < 0 && errno == EINTR) return events;
  if (ready < 0) throw std::system_error(errno, std::generic_category(), "poll");
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // POLLHUP, POLLERR and POLLNVAL also lead to a read, which tells remaining data from end of
    // output.
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
    Child& child = children_.at(ids[i]);
    char buffer[65536];
    // One read per child per call; more output is left for the next wait.
    ssize_t n = ::read(child.output, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) {
      WorkerEvent wrote;
      wrote.worker = ids[i];
      wrote.bytes.assign(buffer, static_cast<std::size_t>(n));
      events.push_back(std::move(wrote));
      continue;
    }
    // A read of 0, or one failing for a reason other than EINTR, counts as the end: reap blocks
    // until the child exits.
    int status = reap(child);
    children_.erase(ids[i]);
    WorkerEvent ended;
    ended.worker = ids[i];
    ended.ended = true;
    // Clean only for a normal exit with status 0; a signal or any other status is not.
    ended.endedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ended.endText = describeEnd(status);
    events.push_back(std::move(ended));
  }
  return events;
}

void ChildWorkers::signal(WorkerId worker, WorkerSignal signal) {
  auto it = children_.find(worker);
  // An unknown or already ended worker is ignored.
  if (it != children_.end())
    ::kill(it->second.pid, signal == WorkerSignal::kInterrupt ? SIGINT : SIGTERM);
}

void ChildWorkers::kill(WorkerId worker) {
  auto it = children_.find(worker);
  if (it == children_.end()) return;
  ::kill(it->second.pid, SIGKILL);
  // The process is killed, waited for and its folder removed before it leaves children_.
  reap(it->second);
  children_.erase(it);
}

void ChildWorkers::killAll() {
  // Every child is signalled before any is waited for, so none keeps running while another is
  // reaped.
  for (auto& [id, child] : children_) ::kill(child.pid, SIGKILL);
  for (auto& [id, child] : children_) reap(child);
  children_.clear();
}

int ChildWorkers::reap(Child& child) {
  ::close(child.output);
  int status = 0;
  // waitpid is retried only when interrupted; any other failure leaves status at 0.
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::error_code ignored;
  // Removal errors are ignored, so a leftover folder never stops the reaping.
  fs::remove_all(child.tmp, ignored);
  return status;
}

}  // namespace vel::app
