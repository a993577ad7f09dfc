#include "pdf/ghostscript.h"

#include <ghostscript/gserrors.h>
#include <ghostscript/iapi.h>

#include <mutex>
#include <vector>

#include "vel/automation.h"

namespace vel::pdf {
namespace {

std::mutex& interpreterLock() {
  static std::mutex m;
  return m;
}

int noInput(void*, char*, int) {
  return 0;
}

int collect(void* handle, const char* text, int length) {
  static_cast<std::string*>(handle)->append(text, static_cast<std::size_t>(length));
  return length;
}

// Ghostscript reads "%" in an output name as a page-number format; a literal one is "%%".
std::string outputFileArgument(const std::filesystem::path& output) {
  std::string arg = "-sOutputFile=";
  for (char c : output.string()) {
    if (c == '%') arg += '%';
    arg += c;
  }
  return arg;
}

class Instance {
 public:
  explicit Instance(std::string& messages) {
    if (gsapi_new_instance(&instance_, nullptr) < 0 || !instance_)
      throw Failure(err::kServerUnavailable);
    gsapi_set_stdio_with_handle(instance_, noInput, collect, collect, &messages);
    gsapi_set_arg_encoding(instance_, GS_ARG_ENCODING_UTF8);
  }
  ~Instance() { gsapi_delete_instance(instance_); }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // The interpreter's verdict on the whole run: the file, then closing the device (which writes
  // the PDF's trailer). Once per instance.
  bool run(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    int code = gsapi_init_with_args(instance_, static_cast<int>(argv.size()), argv.data());
    int exitCode = gsapi_exit(instance_);
    return (code == 0 || code == gs_error_Quit) && exitCode == 0;
  }

 private:
  void* instance_ = nullptr;
};

}  // namespace

GhostscriptRun runPdfWrite(const std::filesystem::path& input, const std::filesystem::path& output,
                           const std::string& pdfSettings) {
  std::vector<std::string> args = {
      "gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-sDEVICE=pdfwrite",
  };
  if (!pdfSettings.empty()) args.push_back("-dPDFSETTINGS=" + pdfSettings);
  // After the preset, so that no preset can leave fonts out or turn pages. The default settings
  // list the standard 14 fonts as never to be embedded, which outweighs EmbedAllFonts: a plot
  // that names Helvetica would otherwise depend on the reader's copy of it.
  args.insert(args.end(), {
                              "-dEmbedAllFonts=true",
                              "-dSubsetFonts=true",
                              "-dAutoRotatePages=/None",
                              outputFileArgument(output),
                              "-c",
                              "<< /NeverEmbed [ ] >> setdistillerparams",
                              "-f",
                              input.string(),
                          });

  GhostscriptRun result;
  std::lock_guard lock(interpreterLock());
  Instance gs(result.messages);
  result.converted = gs.run(args);
  return result;
}

}  // namespace vel::pdf
