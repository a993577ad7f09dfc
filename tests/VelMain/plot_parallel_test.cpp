// `velora plot -j N` against the same run in one process, `--shard` and `--report`, with the
// real program: its messages, exit status and every output must be those of the serial run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>

#include "VelMain/commands/plot_command.h"
#include "pdf_tools.h"
#include "scratch_folder.h"

namespace vel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kFixtures = std::string(VEL_SOURCE_DIR) + "/tests/fixtures/dxf/";

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

struct VeloraRun {
  int status = -1;
  std::string out, err;
};

class PlotParallel : public ::testing::Test {
 protected:
  void copy(const std::string& fixture, const std::string& to) const {
    fs::create_directories((root / to).parent_path());
    fs::copy_file(kFixtures + fixture, root / to);
  }

  // velora in the scratch folder, with the batch plot's temporary files there too.
  VeloraRun velora(const std::string& arguments) const {
    fs::create_directories(root / "tmp");
    std::string command = "cd " + quoted(root.path()) + " && TMP=" + quoted(root / "tmp") +
                          " VELORA_ACP=65001 " + VELORA_PROGRAM + " " + arguments +
                          " >run.out 2>run.err </dev/null";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileText(root / "run.out"),
            fileText(root / "run.err")};
  }

  // What a report says, one line per drawing "drawing|status|frames|outputs" and one of totals,
  // as Python's JSON reader reads the file: the file is JSON.
  std::string reportSummary(const fs::path& report) const {
    return runCommand(
        "/usr/bin/python3 -c \"import json,sys\n"
        "r = json.load(open(sys.argv[1]))\n"
        "print('shard', r['shard'])\n"
        "for d in r['drawings']: print(d['drawing'], d['status'], d['frames'], "
        "' '.join(o.replace(sys.argv[2], '') for o in d['outputs']), sep='|')\n"
        "print('totals', sorted(r['totals'].items()), r['cancelled'], r['exit_status'])\" " +
        quoted(report) + " " + quoted(root.path()) + "/");
  }

  ScratchFolder root{"velora-parallel"};
};

// A PDF's bytes without what differs between two runs on the same input: its dates and the ids
// made from them (the trailer's /ID, XMP's document and instance ids), read through qpdf's
// uncompressed form so that a difference inside a stream shows too.
std::string comparablePdf(const fs::path& pdf) {
  std::string qdf =
      runCommand("qpdf --qdf --static-id --object-streams=disable " + quoted(pdf) + " - 2>&1");
  std::istringstream lines(qdf);
  std::string out, line;
  const std::regex date("D:[0-9]{14}[^)]*|[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+[^<\"' ]*"),
      uuid("uuid:[0-9a-fA-F-]+");
  while (std::getline(lines, line)) {
    // The trailer's first id is made from the original's; --static-id fixes only the second.
    if (line.find("/ID [") != std::string::npos) line = "/ID";
    if (line.find("Date") != std::string::npos || line.find("uuid:") != std::string::npos)
      line = std::regex_replace(std::regex_replace(line, date, "DATE"), uuid, "uuid:ID");
    out += line + "\n";
  }
  return out;
}

// Every file below `folder`, by its path relative to it.
std::map<std::string, fs::path> filesBelow(const fs::path& folder) {
  std::map<std::string, fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    // Hidden files are the folder's lock, not outputs.
    if (entry.is_regular_file() && !entry.path().filename().string().starts_with("."))
      files[fs::relative(entry.path(), folder).string()] = entry.path();
  return files;
}

// Five drawings, one broken, two of one name whose PDFs would meet in one file and so go into
// folders named after their own: two workers give what one process gives.
TEST_F(PlotParallel, TwoWorkersGiveTheSerialRunsOutputsMessagesAndStatus) {
  copy("mixed_sheets.dxf", "in/a/sheet.dxf");
  copy("frames_r12.dxf", "in/b/sheet.dxf");
  copy("oversized_attribute.dxf", "in/c/other.dxf");
  copy("mixed_sheets.dxf", "in/d/third.dxf");
  std::ofstream(root / "in/broken.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n";
  const std::string drawings =
      "in/a/sheet.dxf in/broken.dxf in/c/other.dxf in/b/sheet.dxf in/d/third.dxf";

  VeloraRun serial = velora("plot --pdf-mode 1 --out serial " + drawings);
  VeloraRun parallel =
      velora("plot -j 2 --pdf-mode 1 --out parallel --report report.json " + drawings);

  EXPECT_EQ(serial.status, 1) << serial.err;
  EXPECT_EQ(parallel.status, serial.status) << parallel.err;
  replaceAll(serial.out, "/serial", "/parallel");
  replaceAll(serial.err, "/serial", "/parallel");
  EXPECT_EQ(parallel.out, serial.out);
  EXPECT_EQ(parallel.err, serial.err);
  EXPECT_NE(serial.out.find("4 of 5 drawings plotted"), std::string::npos) << serial.out;
  EXPECT_NE(serial.err.find("broken.dxf"), std::string::npos) << serial.err;

  auto serialFiles = filesBelow(root / "serial"), parallelFiles = filesBelow(root / "parallel");
  std::vector<std::string> names, parallelNames;
  for (const auto& [name, path] : serialFiles) names.push_back(name);
  for (const auto& [name, path] : parallelFiles) parallelNames.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"a/sheet.pdf", "b/sheet.pdf", "other.pdf", "third.pdf"}));
  ASSERT_EQ(parallelNames, names);
  EXPECT_EQ(pageCount(parallelFiles["a/sheet.pdf"]), 5);
  EXPECT_EQ(pageCount(parallelFiles["b/sheet.pdf"]), 1);
  for (const auto& [name, path] : serialFiles) {
    SCOPED_TRACE(name);
    EXPECT_EQ(comparablePdf(parallelFiles[name]), comparablePdf(path));
    EXPECT_EQ(pageText(parallelFiles[name], 1), pageText(path, 1));
  }
  // No worker's temporary folder is left behind.
  EXPECT_TRUE(fs::is_empty(root / "tmp"));

  EXPECT_EQ(reportSummary(root / "report.json"),
            "shard None\n"
            "in/a/sheet.dxf|plotted|5|parallel/a/sheet.pdf\n"
            "in/broken.dxf|failed|0|\n"
            "in/c/other.dxf|plotted|2|parallel/other.pdf\n"
            "in/b/sheet.dxf|plotted|1|parallel/b/sheet.pdf\n"
            "in/d/third.dxf|plotted|5|parallel/third.pdf\n"
            "totals [('drawings', 5), ('failed', 1), ('frames', 13), ('not_reached', 0), "
            "('outputs', 4), ('plotted', 4)] False 1\n");
}

// Shards of a folder's drawings: each drawing in exactly one shard's report, in turn down the
// sorted list; drawings without frames fail fast, and the reports say so.
TEST_F(PlotParallel, ShardReportsCoverEveryDrawingOnce) {
  for (const char* name : {"e.dxf", "a.dxf", "sub/c.dxf", "b.dxf", "d.dxf"})
    copy("frames_r12.dxf", std::string("in/") + name);
  // Drawings with nothing in them: no frames, so not plotted.
  for (const char* name : {"in/a.dxf", "in/sub/c.dxf"}) std::ofstream(root / name) << "0\nEOF\n";
  VeloraRun first = velora("plot -r --shard 0/2 --out out --report r0.json in");
  VeloraRun second = velora("plot -r --shard 1/2 -j 2 --out out --report r1.json in");
  EXPECT_EQ(first.status, 1) << first.err;
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_NE(first.out.find("1 of 3 drawings plotted"), std::string::npos) << first.out;
  EXPECT_NE(second.out.find("2 of 2 drawings plotted"), std::string::npos) << second.out;
  EXPECT_EQ(reportSummary(root / "r0.json"),
            "shard {'index': 0, 'count': 2}\n"
            "in/a.dxf|failed|0|\n"
            "in/d.dxf|plotted|1|out/d-001.pdf\n"
            "in/sub/c.dxf|failed|0|\n"
            "totals [('drawings', 3), ('failed', 2), ('frames', 1), ('not_reached', 0), "
            "('outputs', 1), ('plotted', 1)] False 1\n");
  EXPECT_EQ(reportSummary(root / "r1.json"),
            "shard {'index': 1, 'count': 2}\n"
            "in/b.dxf|plotted|1|out/b-001.pdf\n"
            "in/e.dxf|plotted|1|out/e-001.pdf\n"
            "totals [('drawings', 2), ('failed', 0), ('frames', 2), ('not_reached', 0), "
            "('outputs', 2), ('plotted', 2)] False 0\n");
}

TEST_F(PlotParallel, BadShardsAndWorkerCountsAreRefusedBeforeAnyPlot) {
  copy("frames_r12.dxf", "in/a.dxf");
  struct Case {
    const char* options;
    const char* message;
  } cases[] = {
      {"--shard 2/2", "--shard 2/2: the shard number I runs from 0 to 1"},
      {"--shard 0/0", "--shard 0/0: the count of shards N must be at least 1"},
      {"--shard x/2", "--shard x/2: I and N must be whole numbers"},
      {"--shard 3", "--shard 3: expected I/N"},
      {"-j -1", "-j -1: the number of worker processes must be 0 (one per core) or more"},
  };
  for (const Case& c : cases) {
    VeloraRun run = velora(std::string("plot --out out ") + c.options + " in/a.dxf");
    EXPECT_EQ(run.status, 2) << c.options;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.options << ": " << run.err;
    EXPECT_FALSE(fs::exists(root / "out" / "a.pdf")) << c.options;
  }
  VeloraRun notANumber = velora("plot -j two in/a.dxf");
  EXPECT_EQ(notANumber.status, 2) << notANumber.err;
  EXPECT_NE(notANumber.err.find("two"), std::string::npos) << notANumber.err;
}

// A worker that dies costs the drawing it was plotting, never a hang: each drawing here is given
// to a worker that kills itself, so each fails with the reason, and a new worker takes the rest
// of a share.
TEST_F(PlotParallel, AWorkerThatDiesFailsItsDrawingAndTheRunGoesOn) {
  fs::path crashing = root / "crash.sh";
  std::ofstream(crashing) << "#!/bin/sh\nkill -SEGV $$\n";
  fs::permissions(crashing, fs::perms::owner_all);
  std::vector<std::string> drawings;
  for (const char* name : {"a.dxf", "b.dxf", "c.dxf"}) {
    copy("frames_r12.dxf", std::string("in/") + name);
    drawings.push_back((root / "in" / name).string());
  }
  fs::create_directories(root / "tmp");
  ::setenv("TMP", (root / "tmp").c_str(), 1);
  app::PlotJob job;
  job.schemeFile = std::string(VEL_SOURCE_DIR) + "/examples/Date/PlotSet.xml";
  job.outputFolder = (root / "out").string();
  job.showProgress = false;
  job.drawings = drawings;
  job.workers = 2;
  job.workerProgram = crashing.string();
  job.reportFile = (root / "report.json").string();
  app::Session session;
  std::ostringstream out, err;
  EXPECT_EQ(app::runPlot(session, job, out, err), 1);
  ::unsetenv("TMP");
  for (const std::string& d : drawings)
    EXPECT_NE(
        err.str().find("velora: " + d +
                       ": the worker process plotting it was killed by signal 11; the drawing "
                       "was not plotted to its end"),
        std::string::npos)
        << err.str();
  EXPECT_NE(out.str().find("0 of 3 drawings plotted"), std::string::npos) << out.str();
  std::string report = reportSummary(root / "report.json");
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 5) << report;
  EXPECT_NE(report.find("('failed', 3)"), std::string::npos) << report;
  EXPECT_TRUE(fs::is_empty(root / "tmp"));
}

// A worker that writes what is not a record is ended and not trusted with the rest of its share:
// each drawing here is given to such a worker in turn, fails saying so, and the run still ends
// with its report and nothing left in the temporary folder.
TEST_F(PlotParallel, AWorkerThatWritesGarbageFailsItsDrawingAndTheRunGoesOn) {
  fs::path garbage = root / "garbage.sh";
  std::ofstream(garbage) << "#!/bin/sh\ncat >/dev/null\necho 'plotted, honest'\nexec sleep 60\n";
  fs::permissions(garbage, fs::perms::owner_all);
  std::vector<std::string> drawings;
  for (const char* name : {"a.dxf", "b.dxf", "c.dxf"}) {
    copy("frames_r12.dxf", std::string("in/") + name);
    drawings.push_back((root / "in" / name).string());
  }
  fs::create_directories(root / "tmp");
  ::setenv("TMP", (root / "tmp").c_str(), 1);
  app::PlotJob job;
  job.schemeFile = std::string(VEL_SOURCE_DIR) + "/examples/Date/PlotSet.xml";
  job.outputFolder = (root / "out").string();
  job.showProgress = false;
  job.drawings = drawings;
  job.workers = 2;
  job.workerProgram = garbage.string();
  job.reportFile = (root / "report.json").string();
  app::Session session;
  std::ostringstream out, err;
  EXPECT_EQ(app::runPlot(session, job, out, err), 1);
  ::unsetenv("TMP");
  for (const std::string& d : drawings)
    EXPECT_NE(err.str().find("velora: " + d +
                             ": the worker process plotting it wrote what is not a record ("),
              std::string::npos)
        << err.str();
  EXPECT_NE(out.str().find("0 of 3 drawings plotted"), std::string::npos) << out.str();
  EXPECT_NE(reportSummary(root / "report.json").find("('failed', 3)"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(root / "tmp"));
}

}  // namespace
}  // namespace vel::testing
