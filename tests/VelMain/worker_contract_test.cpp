// The typed records between `velora plot -j` and its workers: what the parent resolved comes
// through to the worker's setup unchanged, and a stream that is not a job or a reply is refused
// with a reason instead of being half read.
#include "VelMain/workers/worker_contract.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vel::app {
namespace {

// Every field differs from its default, and texts carry what a naive framing would trip on.
WorkerJob everyFieldSet() {
  PlotSetup setup;
  setup.options.Reserved = 77;
  setup.options.ArrangeText = "0;1;4";
  setup.options.AutoRotate = 1;
  setup.options.Rotate180 = 1;
  setup.options.ToFile = 1;
  setup.options.PdfMode = 2;
  setup.options.NameRule = "<Att:图号>";
  setup.options.Overwrite = kTrue;
  // options.OutputFolder is never set here, yet the round-trip test expects it to come back equal
  // to this folder, so the folder reaches the worker's options on the way. The newline would split
  // any line-based framing that did not escape it.
  setup.folder = "/out/with\nnew line";
  setup.ownFolders = true;
  setup.pdfPrinter = "PDF 打印机";
  setup.notOutput = "/out/report.json";
  // jobOf takes the resolved setup together with the scheme file, turning a relative scheme path
  // into an absolute one.
  WorkerJob job = jobOf(setup, "/schemes/Plot Set.xml");
  job.runSize = 9;
  // With runSize 9, position 8 is the last valid one; the entries are deliberately out of order.
  // The length-12 constructor keeps the embedded NUL that a C-string constructor would cut off,
  // and the second subfolder is empty.
  job.share = {{8, {"/a/b c.dxf", "b/"}}, {0, {std::string("odd\0name.dxf", 12), ""}}};
  return job;
}

TEST(WorkerContract, AJobComesThroughToTheWorkersSetupWhole) {
  WorkerJob sent = everyFieldSet();
  // Encoding, decoding and setupOf trace the full path from the parent's job to the setup the
  // worker actually uses.
  WorkerJob got = decodeJob(encodeJob(sent));
  PlotSetup setup = setupOf(got);
  const PlotOptions& o = setup.options;
  EXPECT_EQ(o.Reserved, 77);
  EXPECT_EQ(o.ArrangeText, "0;1;4");
  EXPECT_EQ(o.AutoRotate, 1);
  EXPECT_EQ(o.Rotate180, 1);
  EXPECT_EQ(o.ToFile, 1);
  EXPECT_EQ(o.PdfMode, 2);
  EXPECT_EQ(o.NameRule, "<Att:图号>");
  EXPECT_EQ(o.OutputFolder, "/out/with\nnew line");
  EXPECT_EQ(o.Overwrite, kTrue);
  EXPECT_EQ(setup.folder, "/out/with\nnew line");
  EXPECT_TRUE(setup.ownFolders);
  EXPECT_EQ(setup.pdfPrinter, "PDF 打印机");
  EXPECT_EQ(setup.notOutput, "/out/report.json");
  EXPECT_EQ(got.schemeFile, "/schemes/Plot Set.xml");
  EXPECT_EQ(got.runSize, 9u);
  ASSERT_EQ(got.share.size(), 2u);
  EXPECT_EQ(got.share[0].position, 8u);
  EXPECT_EQ(got.share[0].argument.path, "/a/b c.dxf");
  EXPECT_EQ(got.share[0].argument.subfolder, "b/");
  EXPECT_EQ(got.share[1].position, 0u);
  EXPECT_EQ(got.share[1].argument.path, std::string("odd\0name.dxf", 12));

  // A scheme file named relative to the run's folder reaches the worker, whose folder differs,
  // as an absolute path; none stays none (the program's own).
  EXPECT_TRUE(std::filesystem::path(jobOf(PlotSetup{}, "mine.xml").schemeFile).is_absolute());
  // An empty scheme file is not made absolute, so the worker still falls back to the program's own
  // scheme.
  EXPECT_EQ(jobOf(PlotSetup{}, "").schemeFile, "");
}

TEST(WorkerContract, RepliesComeBackAsSent) {
  WorkerDone done{4, DrawingStatus::kPlotted, 12, {"/o/a.pdf", "/o/b c.pdf"}, "out\n", "错误\n"};
  WorkerRecordReader reader;
  // Three records are fed as one concatenated byte stream; next() must find each record's boundary
  // without help.
  reader.add(encodeProgress({4, 625}) + encodeDone(done) +
             encodeDone({5, DrawingStatus::kFailed, 0, {}, "", ""}));
  WorkerReply progress = decodeReply(*reader.next());
  ASSERT_EQ(progress.kind, WorkerReply::Kind::kProgress);
  EXPECT_EQ(progress.progress.position, 4u);
  // perMille 625 is 62.5 % of the drawing, so the value stays an integer on the wire.
  EXPECT_EQ(progress.progress.perMille, 625);
  WorkerReply d = decodeReply(*reader.next());
  ASSERT_EQ(d.kind, WorkerReply::Kind::kDone);
  EXPECT_EQ(d.done.position, 4u);
  EXPECT_EQ(d.done.status, DrawingStatus::kPlotted);
  EXPECT_EQ(d.done.frames, 12);
  EXPECT_EQ(d.done.outputs, done.outputs);
  EXPECT_EQ(d.done.outText, "out\n");
  EXPECT_EQ(d.done.errText, "错误\n");
  WorkerReply failed = decodeReply(*reader.next());
  EXPECT_EQ(failed.done.status, DrawingStatus::kFailed);
  EXPECT_TRUE(failed.done.outputs.empty());
}

TEST(WorkerContract, RefusesWhatIsNotAJobOrAReplyWithTheReason) {
  std::string job = encodeJob(everyFieldSet());
  // head is the encoded job cut just before its first drawing record. Appending a drawing record
  // to it gives a job in which only that drawing can be wrong, and appending head twice repeats
  // the job record.
  std::string head = job.substr(0, job.find("drawing 3\n"));
  struct Case {
    std::string bytes;
    const char* reason;
  } badJobs[] = {
      {"", "no job"},
      {job.substr(0, job.size() - 2), "unfinished"},
      {encodeRecord({"drawing", {"0", "a.dxf", ""}}), "no job before"},
      {head + encodeRecord({"drawing", {"9", "a.dxf", ""}}), "outside a run of 9"},
      {head + encodeRecord({"drawing", {"x", "a.dxf", ""}}), "not a number"},
      {head + encodeRecord({"drawing", {"1", "a.dxf"}}), "2 fields instead of 3"},
      {head + head, "after the job"},
      {"plot everything\n", "not a record"},
  };
  // Every case must throw std::runtime_error with the reason somewhere in its message; a decode
  // that returns normally counts as a failure.
  for (const Case& c : badJobs) {
    try {
      decodeJob(c.bytes);
      ADD_FAILURE() << "took " << c.bytes;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }

  // Replies are given as already-framed records, so these cases test decodeReply's field checks
  // apart from the reader's framing.
  struct Reply {
    WorkerRecord record;
    const char* reason;
  } badReplies[] = {
      {{"hello", {}}, "unknown record hello"},
      {{"progress", {"1"}}, "1 fields instead of 2"},
      {{"progress", {"1", "half"}}, "not a number"},
      {{"done", {"1", "7", "0", "", "", ""}}, "status 7"},
      {{"done", {"1", "1", "-", "", "", ""}}, "not a number"},
      {{"done", {"1", "1", "0", "a.pdf", "", ""}}, "cut short"},
  };
  for (const Reply& r : badReplies) {
    try {
      decodeReply(r.record);
      ADD_FAILURE() << "took " << r.record.kind;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(r.reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vel::app
