#include "pdf/ghostscript.h"

#include <fcntl.h>
#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include "vel/automation.h"
#include "vel/platform/atomic_file.h"

namespace vel::pdf {
namespace {

namespace fs = std::filesystem;

// Starting the interpreter (its initialisation files, fonts and device) costs ten times what a
// frame's conversion does, so one interpreter serves conversion after conversion. Each job
// switches the device to a file of its own; switching away closes that file, which writes the
// PDF. The interpreter may write only in its own spool folder (-dSAFER with one permitted
// folder), and the document is handed over as text, so it can read nothing else either.
constexpr int kJobsPerInterpreter = 100;  // then a fresh one: what jobs leave in VM stays bounded
constexpr std::size_t kChunk = 60000;     // below the interpreter's 64 KB limit per call

std::mutex& interpreterLock() {
  static std::mutex m;
  return m;
}

int noInput(void*, char*, int) {
  return 0;
}

// A file name as a PostScript string for OutputFile: "\", "(" and ")" escaped, and "%" doubled,
// since the device reads "%d" in it as a page number.
std::string postScriptFileName(const fs::path& path) {
  std::string s = "(";
  for (char c : path.string()) {
    if (c == '\\' || c == '(' || c == ')') s += '\\';
    if (c == '%') s += '%';
    s += c;
  }
  return s + ")";
}

std::string outputFileArgument(const fs::path& output) {
  std::string arg = "-sOutputFile=";
  for (char c : output.string()) {
    if (c == '%') arg += '%';
    arg += c;
  }
  return arg;
}

// The folder for the interpreter's spool: the run's temporary folder, as the batch plot's own.
fs::path spoolParent() {
  for (const char* name : {"TMP", "TMPDIR"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return "/tmp";
}

// pdfwrite writes its cross-reference table and trailer last, and a write that fails on a full
// disk is not always an error it reports: a PDF is whole only when its file ends with them.
bool endsAsWholePdf(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char tail[1024];
  off_t size = ::lseek(fd, 0, SEEK_END);
  off_t from = size > static_cast<off_t>(sizeof tail) ? size - static_cast<off_t>(sizeof tail) : 0;
  ssize_t n = size > 0 ? ::pread(fd, tail, static_cast<std::size_t>(size - from), from) : 0;
  ::close(fd);
  if (n <= 0) return false;
  std::string_view end(tail, static_cast<std::size_t>(n));
  std::size_t eof = end.rfind("%%EOF");
  return eof != std::string_view::npos && end.rfind("startxref", eof) != std::string_view::npos &&
         end.find_first_not_of(" \r\n", eof + 5) == std::string_view::npos;
}

class Interpreter {
 public:
  ~Interpreter() {
    stop();
    std::error_code ec;
    if (!spool_.empty()) fs::remove_all(spool_, ec);
  }

  GhostscriptRun convert(const std::string& postscript, const fs::path& output,
                         const std::string& settings) {
    GhostscriptRun result;
    messages_ = &result.messages;
    // Someone cleaned the temporary folder: the interpreter may write only where it cannot now.
    if (!spool_.empty() && !fs::is_directory(spool_)) {
      stop();
      spool_.clear();
    }
    if (instance_ && settings != settings_) stop();
    if (!instance_) start(settings);
    const fs::path job = spool_ / "job.pdf";
    std::error_code ec;
    fs::remove(job, ec);

    // Every job starts on the paper a fresh interpreter has, not on the last job's.
    int code = run("<< /OutputFile " + postScriptFileName(job) +
                   " /PageSize VeloraFirstPageSize >> setpagedevice\n");
    if (code >= 0) code = runDocument(postscript);
    bool quit = code == gs_error_Quit;
    if (code >= 0)
      code = run("clear cleardictstack << /OutputFile " + postScriptFileName(idle()) +
                 " >> setpagedevice\n");
    // After an error the interpreter's state is the document's: start afresh next time. A
    // document that quits has ended the interpreter, whose exit closes (writes) the job's file.
    if (code < 0 || ++jobs_ >= kJobsPerInterpreter) stop();
    result.converted =
        (code >= 0 || quit) && endsAsWholePdf(job) && copyInto(job, output, result.writeError);
    fs::remove(job, ec);
    messages_ = nullptr;
    return result;
  }

 private:
  static int collect(void* handle, const char* text, int length) {
    auto* self = static_cast<Interpreter*>(handle);
    if (self->messages_) self->messages_->append(text, static_cast<std::size_t>(length));
    return length;
  }

  const fs::path idle() const { return spool_ / "idle.pdf"; }

  void start(const std::string& settings) {
    if (spool_.empty()) {
      std::string pattern = (spoolParent() / "velora-gs-XXXXXX").string();
      if (!::mkdtemp(pattern.data())) throw Failure(err::kServerUnavailable);
      spool_ = pattern;
    }
    if (gsapi_new_instance(&instance_, nullptr) < 0 || !instance_) {
      instance_ = nullptr;
      throw Failure(err::kServerUnavailable);
    }
    gsapi_set_stdio_with_handle(instance_, noInput, collect, collect, this);
    gsapi_set_arg_encoding(instance_, GS_ARG_ENCODING_UTF8);
    std::vector<std::string> args = {"gs", "-dSAFER", "-dNOPAUSE", "-dQUIET", "-sDEVICE=pdfwrite"};
    if (!settings.empty()) args.push_back("-dPDFSETTINGS=" + settings);
    // After the preset, so that no preset can leave fonts out or turn pages. The default settings
    // list the standard 14 fonts as never to be embedded, which outweighs EmbedAllFonts: a plot
    // that names Helvetica would otherwise depend on the reader's copy of it.
    args.insert(args.end(),
                {"-dEmbedAllFonts=true", "-dSubsetFonts=true", "-dAutoRotatePages=/None",
                 "--permit-file-write=" + (spool_ / "").string(), outputFileArgument(idle()), "-c",
                 "<< /NeverEmbed [ ] >> setdistillerparams "
                 "/VeloraFirstPageSize [ currentpagedevice /PageSize get aload pop ] "
                 "def"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    int code = gsapi_init_with_args(instance_, static_cast<int>(argv.size()), argv.data());
    if (code < 0) {
      stop();
      throw Failure(err::kServerUnavailable);
    }
    settings_ = settings;
    jobs_ = 0;
  }

  void stop() {
    if (!instance_) return;
    gsapi_exit(instance_);
    gsapi_delete_instance(instance_);
    instance_ = nullptr;
  }

  int run(const std::string& text) {
    int exitCode = 0;
    return gsapi_run_string(instance_, text.c_str(), 0, &exitCode);
  }

  int runDocument(const std::string& postscript) {
    int exitCode = 0;
    int code = gsapi_run_string_begin(instance_, 0, &exitCode);
    for (std::size_t at = 0; code >= 0 || code == gs_error_NeedInput; at += kChunk) {
      if (at >= postscript.size()) break;
      std::size_t n = std::min(kChunk, postscript.size() - at);
      code = gsapi_run_string_continue(instance_, postscript.data() + at,
                                       static_cast<unsigned int>(n), 0, &exitCode);
    }
    if (code < 0 && code != gs_error_NeedInput) {
      // The document failed midway; ending the run may fail as well and says nothing new.
      gsapi_run_string_end(instance_, 0, &exitCode);
      return code;
    }
    return gsapi_run_string_end(instance_, 0, &exitCode);
  }

  // The written PDF into the caller's file, which keeps its own name and permissions. Every
  // write and the close are checked: the copy is whole or the caller is told the system's reason.
  static bool copyInto(const fs::path& from, const fs::path& to, int& writeError) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
      writeError = errno;
      ::close(in);
      return false;
    }
    char buffer[65536];
    bool read = true;
    for (;;) {
      ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        read = n == 0;
        break;
      }
      for (ssize_t at = 0; at < n && writeError == 0;) {
        ssize_t w = ::write(out, buffer + at, static_cast<std::size_t>(n - at));
        if (w < 0 && errno != EINTR) writeError = errno;
        if (w > 0) at += w;
      }
      if (writeError != 0) break;
    }
    ::close(in);
    if (::close(out) != 0 && writeError == 0) writeError = errno;
    return read && writeError == 0;
  }

  void* instance_ = nullptr;
  std::string settings_;
  int jobs_ = 0;
  fs::path spool_;
  std::string* messages_ = nullptr;
};

}  // namespace

GhostscriptRun runPdfWrite(const fs::path& input, const fs::path& output,
                           const std::string& pdfSettings) {
  std::string postscript;
  try {
    postscript = readWholeFile(input);
  } catch (const Failure&) {
    GhostscriptRun unreadable;
    unreadable.messages = "Error: cannot read " + input.string() + "\n";
    return unreadable;
  }
  std::lock_guard lock(interpreterLock());
  static Interpreter interpreter;
  return interpreter.convert(postscript, output, pdfSettings);
}

}  // namespace vel::pdf
