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
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hourly_counts.h"

namespace sample {

class HandlerPool {
 public:
  // How long a job submitted counts against its client's standing, unless the pool is made with
  // another window.
  static constexpr std::chrono::seconds kStandingWindow{1};

  HandlerPool(std::size_t threads, std::size_t line, std::chrono::milliseconds idle,
              std::chrono::milliseconds standingWindow = kStandingWindow);
  ~HandlerPool();
  HandlerPool(const HandlerPool&) = delete;
  HandlerPool& operator=(const HandlerPool&) = delete;

  // Runs `job` on a thread of the pool: a thread waiting for work, a new one while there are fewer
  // than the bound, else the first free one after the jobs in line before it. Jobs are submitted
  // for a `client` (its address), whose standing is its jobs in line, or those it submitted
  // within the standing window (whether taken or not) when they are more: with the line full, the
  // last job in line of the client that stands worst is dropped for this one (its `dropped`
  // called, after the pool's lock is left) when that client stands worse than this one's by more
  // than one, so that clients sending a flood of requests fill the line only among themselves,
  // however many they are and however quickly each is answered. False (the job dropped, not run,
  // `dropped` not called) when the line is full of no worse-standing client's jobs, when the job
  // needs a new thread and none can be started (the system's threads used up: logged, once until
  // one starts again), or the pool has stopped.
  bool submit(std::function<void()> job, const std::string& client = {}, std::function<void()> dropped = {});
  // The threads running now.
  std::size_t threads() const;
  // The jobs in line now (tests).
  std::size_t inLine() const;
  // Lets the jobs that run finish and ends every thread; the jobs in line are dropped.
  void stop();

 private:
  void work();
  // The client's jobs in line, or those it submitted lately when they are more. Call with mu_ held.
  std::size_t standing(const std::string& client, std::chrono::steady_clock::time_point now);

  const std::size_t maxThreads_;
  const std::size_t maxLine_;
  const std::chrono::milliseconds idle_;
  mutable std::mutex mu_;
  std::condition_variable wake_;
  struct Queued {
    std::function<void()> job;
    std::string client;
    std::function<void()> dropped;
  };
  std::deque<Queued> line_;
  std::map<std::string, std::size_t> inLine_;  // jobs in line per client
  HourlyCounts submitted_;                     // jobs submitted lately, by client
  std::list<std::thread> running_;
  std::vector<std::thread> ended_;  // threads that ended on their own, to be joined
  std::size_t waiting_ = 0;         // threads waiting for work
  bool cannotStart_ = false;        // the last thread asked for could not be started
  bool stopped_ = false;
};

}  // namespace sample
