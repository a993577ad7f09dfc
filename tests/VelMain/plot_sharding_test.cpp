// The pure parts of spreading a batch plot: which drawings fall to a shard, which drawings share
// a worker process, and the records the workers send back through their pipes.
#include "VelMain/plot/shard_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "VelMain/workers/worker_plan.h"
#include "VelMain/workers/worker_records.h"

namespace vel::app {
namespace {

TEST(ShardChoice, ReadsIOfNAndRefusesEverythingElseWithAReason) {
  std::string problem;
  std::optional<Shard> s = parseShard("3/4", problem);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->index, 3);
  EXPECT_EQ(s->count, 4);
  ASSERT_TRUE(parseShard("0/1", problem));

  struct Bad {
    const char* text;
    const char* reason;
  } bad[] = {
      {"4/4", "runs from 0 to 3"},        {"0/0", "at least 1"},     {"1", "expected I/N"},
      {"a/2", "whole numbers"},           {"-1/2", "whole numbers"}, {"1/+2", "whole numbers"},
      {" 1/2", "whole numbers"},          {"1/2x", "whole numbers"}, {"1/", "whole numbers"},
      {"99999999999/2", "whole numbers"},
  };
  for (const Bad& b : bad) {
    problem.clear();
    EXPECT_FALSE(parseShard(b.text, problem)) << b.text;
    EXPECT_NE(problem.find(b.reason), std::string::npos) << b.text << ": " << problem;
  }
}

// Whatever order the arguments gave, every drawing falls to exactly one shard, and the shards
// take turns down the sorted list.
TEST(ShardChoice, ShardsPartitionTheSortedListExactly) {
  std::vector<DrawingArgument> drawings;
  for (const char* p : {"k.dxf", "b/x.dxf", "a.dxf", "b/a.dxf", "z/z/z.dxf", "c.dxf", "B.dxf"})
    drawings.push_back({p, ""});
  for (int count = 1; count <= 8; ++count) {
    std::multiset<std::string> seen;
    for (int index = 0; index < count; ++index)
      for (const DrawingArgument& d : drawingsOfShard(drawings, {index, count}))
        seen.insert(d.path);
    EXPECT_EQ(seen.size(), drawings.size()) << count << " shards";
    for (const DrawingArgument& d : drawings) EXPECT_EQ(seen.count(d.path), 1u) << d.path;
  }
  std::vector<std::string> second;
  for (const DrawingArgument& d : drawingsOfShard(drawings, {1, 3})) second.push_back(d.path);
  // Sorted: B.dxf a.dxf b/a.dxf b/x.dxf c.dxf k.dxf z/z/z.dxf; positions 1 and 4.
  EXPECT_EQ(second, (std::vector<std::string>{"a.dxf", "c.dxf"}));
}

// Drawings of one file name write outputs of one name, so they share a worker in the order
// given; PDF mode 2 names outputs after attributes any drawing may share, so it stays serial.
TEST(WorkerPlan, DrawingsWhoseOutputsCanMeetShareAWorker) {
  std::vector<std::string> paths = {"a/s1.dxf", "b/s2.dxf", "c/S1.DXF", "d/s3.dxf",
                                    "e/s4.dxf", "f/s1.dxf", "g/s5.dxf"};
  auto plan = planWorkers(paths, 1, 3);
  ASSERT_EQ(plan.size(), 3u);
  std::vector<int> workerOf(paths.size(), -1);
  for (std::size_t w = 0; w < plan.size(); ++w) {
    EXPECT_TRUE(std::is_sorted(plan[w].begin(), plan[w].end()));
    for (std::size_t p : plan[w]) {
      EXPECT_EQ(workerOf[p], -1) << paths[p] << " twice";
      workerOf[p] = static_cast<int>(w);
    }
  }
  EXPECT_EQ(std::count(workerOf.begin(), workerOf.end(), -1), 0);
  EXPECT_EQ(workerOf[0], workerOf[2]);
  EXPECT_EQ(workerOf[0], workerOf[5]);
  // The group of three fills one worker; the four single drawings spread over the other two.
  EXPECT_EQ(plan[0].size() + plan[1].size() + plan[2].size(), 7u);
  for (const auto& share : plan) EXPECT_LE(share.size(), 3u);

  EXPECT_EQ(planWorkers(paths, 2, 3).size(), 1u);
  EXPECT_EQ(planWorkers(paths, 0, 1).size(), 1u);
  EXPECT_EQ(planWorkers({"a/x.dxf", "b/x.dxf"}, 0, 4).size(), 1u);
  EXPECT_TRUE(planWorkers({}, 0, 4).empty());
}

// Fields of any bytes come through whole, however the pipe cuts the stream.
TEST(WorkerRecords, RoundTripAnyBytesFedOneAtATime) {
  std::vector<WorkerRecord> sent = {
      {"done", {"7", "1", "", std::string("a.pdf\0b c.pdf\0", 14), "x\n12\n", "velora: 错误\n"}},
      {"progress", {"7", "500"}},
      {"run", {}},
  };
  std::string stream;
  for (const WorkerRecord& r : sent) stream += encodeRecord(r);
  WorkerRecordReader reader;
  std::vector<WorkerRecord> got;
  for (char c : stream) {
    reader.add(std::string_view(&c, 1));
    while (std::optional<WorkerRecord> r = reader.next()) got.push_back(*r);
  }
  EXPECT_FALSE(reader.partial());
  ASSERT_EQ(got.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(got[i].kind, sent[i].kind);
    EXPECT_EQ(got[i].fields, sent[i].fields);
  }

  WorkerRecordReader cut;
  cut.add(stream.substr(0, stream.size() - 3));
  cut.next();
  cut.next();
  EXPECT_FALSE(cut.next());
  EXPECT_TRUE(cut.partial());

  for (const char* garbage : {"hello world\n", "done x\n", "done 1\n-5\n", " 1\n"}) {
    WorkerRecordReader broken;
    broken.add(garbage);
    EXPECT_THROW(broken.next(), std::runtime_error) << garbage;
  }
}

}  // namespace
}  // namespace vel::app
