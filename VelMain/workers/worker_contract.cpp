/*
 * Turns a plot setup into the job a worker receives and back, and encodes and decodes the job,
 * progress and done records on top of encodeRecord and WorkerRecordReader. The job record's
 * fourteen fields and each drawing record's three are positional, so encodeJob and decodeJob must
 * list them in the same order. Every decoder reads strictly: numbers must fill their whole text,
 * flags are 0 or 1 and field counts are exact. Anything else throws std::runtime_error naming the
 * field.
 */
#include "VelMain/workers/worker_contract.h"

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <type_traits>

namespace vel::app {
namespace {

// The job carries every field of the kernel's plot options; one added there must be added to
// encodeJob and decodeJob below, or the workers would plot without it. The size stands for the
// list of fields, which C++ cannot count.
static_assert(sizeof(PlotOptions) == 120, "PlotOptions changed: send the new field to the workers");

template <typename Number>
Number numberField(const std::string& text, const char* what) {
  // Accepts only text that from_chars consumes entirely: "12" gives 12, while "12x", " 12", "+12",
  // an empty field or a value out of the Number's range all throw.
  Number value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty())
    throw std::runtime_error(fmt::format("{} \"{}\" is not a number", what, text));
  return value;
}

std::string flag(bool value) {
  return value ? "1" : "0";
}

// Only the two exact texts flag writes are accepted, so "true" or " 1" throw.
bool flagField(const std::string& text, const char* what) {
  if (text != "0" && text != "1")
    throw std::runtime_error(fmt::format("{} \"{}\" is neither 0 nor 1", what, text));
  return text == "1";
}

// Records of a known kind have a fixed number of fields: one more or one fewer throws instead of
// shifting every field after it.
void expectFields(const WorkerRecord& record, std::size_t count) {
  if (record.fields.size() != count)
    throw std::runtime_error(fmt::format("a {} record with {} fields instead of {}", record.kind,
                                         record.fields.size(), count));
}

}  // namespace

WorkerJob jobOf(const PlotSetup& setup, const std::string& schemeFile) {
  WorkerJob job;
  job.options = setup.options;
  // The resolved folder replaces whatever the options held, so setupOf can read the folder back
  // from the options alone.
  job.options.OutputFolder = setup.folder.string();
  if (!schemeFile.empty()) {
    std::error_code ec;
    // The error_code overload keeps a failure to make the path absolute from throwing.
    job.schemeFile = std::filesystem::absolute(schemeFile, ec).string();
  }
  job.ownFolders = setup.ownFolders;
  job.pdfPrinter = setup.pdfPrinter;
  job.notOutput = setup.notOutput.string();
  return job;
}

PlotSetup setupOf(const WorkerJob& job) {
  PlotSetup setup;
  setup.options = job.options;
  setup.folder = job.options.OutputFolder;
  setup.ownFolders = job.ownFolders;
  setup.pdfPrinter = job.pdfPrinter;
  setup.notOutput = job.notOutput;
  return setup;
}

std::string encodeJob(const WorkerJob& job) {
  const PlotOptions& o = job.options;
  // The job record's fourteen fields, in the order decodeJob reads them as f[0] to f[13].
  // ownFolders goes through flag, and the numbers go as decimal text.
  std::string bytes = encodeRecord(
      {"job",
       {std::to_string(job.runSize), std::to_string(o.Reserved), o.ArrangeText,
        std::to_string(o.AutoRotate), std::to_string(o.Rotate180), std::to_string(o.ToFile),
        std::to_string(o.PdfMode), o.NameRule, o.OutputFolder, std::to_string(o.Overwrite),
        job.schemeFile, flag(job.ownFolders), job.pdfPrinter, job.notOutput}});
  // One drawing record follows for each share entry, carrying its position in the whole run, its
  // path and its subfolder.
  for (const WorkerJob::Drawing& d : job.share)
    bytes += encodeRecord(
        {"drawing", {std::to_string(d.position), d.argument.path, d.argument.subfolder}});
  return bytes;
}

WorkerJob decodeJob(std::string_view bytes) {
  WorkerRecordReader reader;
  reader.add(bytes);
  WorkerJob job;
  bool headed = false;
  // A job record is taken only as the first record; a second one, or a drawing before it, falls to
  // the last branch and throws.
  while (std::optional<WorkerRecord> r = reader.next()) {
    if (r->kind == "job" && !headed) {
      expectFields(*r, 14);
      const auto& f = r->fields;
      job.runSize = numberField<std::size_t>(f[0], "the run's size");
      PlotOptions& o = job.options;
      o.Reserved = numberField<Long>(f[1], "Reserved");
      o.ArrangeText = f[2];
      o.AutoRotate = numberField<Integer>(f[3], "AutoRotate");
      o.Rotate180 = numberField<Integer>(f[4], "Rotate180");
      o.ToFile = numberField<Integer>(f[5], "ToFile");
      o.PdfMode = numberField<Integer>(f[6], "PdfMode");
      o.NameRule = f[7];
      o.OutputFolder = f[8];
      o.Overwrite = numberField<VBool>(f[9], "Overwrite");
      job.schemeFile = f[10];
      job.ownFolders = flagField(f[11], "ownFolders");
      job.pdfPrinter = f[12];
      job.notOutput = f[13];
      headed = true;
    } else if (r->kind == "drawing" && headed) {
      expectFields(*r, 3);
      std::size_t position = numberField<std::size_t>(r->fields[0], "a drawing's position");
      // A position must index the run of runSize drawings, since the worker stores each drawing at
      // all[d.position].
      if (position >= job.runSize)
        throw std::runtime_error(
            fmt::format("drawing {} outside a run of {}", position, job.runSize));
      job.share.push_back({position, {r->fields[1], r->fields[2]}});
    } else {
      throw std::runtime_error(headed ? "a record " + r->kind + " after the job"
                                      : "no job before the " + r->kind + " record");
    }
  }
  // Leftover bytes mean stdin ended inside a record; an empty stdin ends with no job.
  if (reader.partial()) throw std::runtime_error("an unfinished record");
  if (!headed) throw std::runtime_error("no job");
  return job;
}

std::string encodeProgress(const WorkerProgress& progress) {
  return encodeRecord(
      {"progress", {std::to_string(progress.position), std::to_string(progress.perMille)}});
}

std::string encodeDone(const WorkerDone& done) {
  std::string outputs;
  // Each output ends in a NUL: {"a.pdf", "b.pdf"} becomes "a.pdf\0b.pdf\0", and no outputs give an
  // empty field.
  for (const std::string& o : done.outputs) outputs += o + '\0';
  return encodeRecord(
      {"done",
       {std::to_string(done.position), std::to_string(static_cast<int>(done.status)),
        std::to_string(done.frames), outputs, done.outText, done.errText}});
}

WorkerReply decodeReply(const WorkerRecord& record) {
  WorkerReply reply;
  if (record.kind == "progress") {
    expectFields(record, 2);
    reply.kind = WorkerReply::Kind::kProgress;
    reply.progress.position = numberField<std::size_t>(record.fields[0], "a drawing's position");
    reply.progress.perMille = numberField<int>(record.fields[1], "a drawing's progress");
    return reply;
  }
  if (record.kind != "done") throw std::runtime_error("an unknown record " + record.kind);
  expectFields(record, 6);
  reply.kind = WorkerReply::Kind::kDone;
  WorkerDone& d = reply.done;
  d.position = numberField<std::size_t>(record.fields[0], "a drawing's position");
  int status = numberField<int>(record.fields[1], "a drawing's status");
  // The status travels as the enum's integer; anything outside the range from kNotReached to
  // kFailed is refused before the cast.
  if (status < static_cast<int>(DrawingStatus::kNotReached) ||
      status > static_cast<int>(DrawingStatus::kFailed))
    throw std::runtime_error(fmt::format("a drawing's status {} is none known", status));
  d.status = static_cast<DrawingStatus>(status);
  d.frames = numberField<long>(record.fields[2], "a drawing's frame count");
  const std::string& outputs = record.fields[3];
  // Splits the NUL-terminated list encodeDone writes; a last name without its NUL throws.
  for (std::size_t at = 0; at < outputs.size();) {
    std::size_t end = outputs.find('\0', at);
    if (end == std::string::npos) throw std::runtime_error("an output list cut short");
    d.outputs.push_back(outputs.substr(at, end - at));
    at = end + 1;
  }
  d.outText = record.fields[4];
  d.errText = record.fields[5];
  return reply;
}

}  // namespace vel::app
