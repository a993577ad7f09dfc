// The thread that turns plot files into PDFs while the batch plot draws the next frame. One thread
// serves the whole process: the converter keeps one interpreter, which runs one job at a time
// and always on this thread.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <type_traits>

namespace vel::core {

// Runs `job` on the conversion thread after the jobs handed over before it; the future holds its
// result or its exception.
void runOnConversionThread(std::function<void()> job);

template <class Job>
auto convertInBackground(Job job) -> std::future<std::invoke_result_t<Job>> {
  auto task = std::make_shared<std::packaged_task<std::invoke_result_t<Job>()>>(std::move(job));
  auto result = task->get_future();
  runOnConversionThread([task] { (*task)(); });
  return result;
}

}  // namespace vel::core
