#pragma once
// The threads that run the store's handlers for the server: started as requests come, up to a
// bound, each ending once it has waited a while with nothing to do; the requests that find every
// thread busy wait in a line of bounded length, past which a request is refused at once.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace sample {

class HandlerPool {
 public:
  HandlerPool(std::size_t threads, std::size_t line, std::chrono::milliseconds idle);
  ~HandlerPool();
  HandlerPool(const HandlerPool&) = delete;
  HandlerPool& operator=(const HandlerPool&) = delete;

  // Runs `job` on a thread of the pool: a thread waiting for work, a new one while there are fewer
  // than the bound, else the first free one after the jobs in line before it. False (the job
  // dropped, not run) when the line is full or the pool has stopped.
  bool submit(std::function<void()> job);
  // The threads running now.
  std::size_t threads() const;
  // Lets the jobs that run finish and ends every thread; the jobs in line are dropped.
  void stop();

 private:
  void work();

  const std::size_t maxThreads_;
  const std::size_t maxLine_;
  const std::chrono::milliseconds idle_;
  mutable std::mutex mu_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> line_;
  std::list<std::thread> running_;
  std::vector<std::thread> ended_;  // threads that ended on their own, to be joined
  std::size_t waiting_ = 0;         // threads waiting for work
  bool stopped_ = false;
};

}  // namespace sample
