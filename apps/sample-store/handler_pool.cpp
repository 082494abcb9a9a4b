#include "handler_pool.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <utility>

#include "foundation/log.h"

namespace sample {

HandlerPool::HandlerPool(std::size_t threads, std::size_t line, std::chrono::milliseconds idle,
                         std::chrono::milliseconds standingWindow)
    : maxThreads_(std::max<std::size_t>(1, threads)), maxLine_(line), idle_(idle), submitted_(standingWindow) {}

HandlerPool::~HandlerPool() { stop(); }

bool HandlerPool::submit(std::function<void()> job, const std::string& client, std::function<void()> dropped) {
  Queued bumped;
  bool taken = true;
  std::string failure;  // why no thread could be started for the job, when it is to be logged
  {
    std::lock_guard lock(mu_);
    if (stopped_) return false;
    const auto now = std::chrono::steady_clock::now();
    const std::size_t ownStanding = standing(client, now);
    submitted_.add(client, now);
    // The jobs in line_ beyond those the waiting threads take wait for a thread to come free.
    const std::size_t unserved = line_.size() + 1 > waiting_ ? line_.size() + 1 - waiting_ : 0;
    const bool startThread = unserved > 0 && running_.size() < maxThreads_;
    if (unserved > maxLine_ && !startThread) {
      // The line is full: the client that stands worst gives up its last one, if it stands worse
      // than this client by more than one.
      auto worst = inLine_.end();
      std::size_t worstStanding = ownStanding + 1;
      for (auto it = inLine_.begin(); it != inLine_.end(); ++it)
        if (const std::size_t s = standing(it->first, now); s > worstStanding) worst = it, worstStanding = s;
      if (worst == inLine_.end()) return false;
      const auto last =
          std::find_if(line_.rbegin(), line_.rend(), [&](const Queued& q) { return q.client == worst->first; });
      bumped = std::move(*last);
      line_.erase(std::next(last).base());
      if (--worst->second == 0) inLine_.erase(worst);
    }
    if (startThread) {
      // A thread that ended has left the lock for good: joining it holds nobody up.
      for (auto& t : ended_) t.join();
      ended_.clear();
      // The thread waits for the lock before it looks at the line.
      try {
        running_.emplace_back([this] { work(); });
        cannotStart_ = false;
      } catch (const std::system_error& e) {
        // The job is not taken (its caller answers it busy); said once, not for each job that meets it.
        taken = false;
        if (!std::exchange(cannotStart_, true)) failure = e.what();
      }
    }
    if (taken) {
      ++inLine_[client];
      line_.push_back({std::move(job), client, std::move(dropped)});
      if (!startThread) wake_.notify_one();
    }
  }
  if (!taken) {
    if (!failure.empty())
      fnd::log("sample-store: a handler thread cannot be started (" + failure +
               "): requests finding no free handler are answered 503 until one can");
    return false;
  }
  // What the bumped job holds goes, and its client is told, outside the lock.
  bumped.job = nullptr;
  if (bumped.dropped) bumped.dropped();
  return true;
}

std::size_t HandlerPool::standing(const std::string& client, std::chrono::steady_clock::time_point now) {
  const auto in = inLine_.find(client);
  return std::max(in == inLine_.end() ? 0 : in->second, submitted_.count(client, now));
}

std::size_t HandlerPool::threads() const {
  std::lock_guard lock(mu_);
  return running_.size();
}

std::size_t HandlerPool::inLine() const {
  std::lock_guard lock(mu_);
  return line_.size();
}

void HandlerPool::work() {
  std::unique_lock lock(mu_);
  while (!stopped_) {
    if (line_.empty()) {
      ++waiting_;
      const bool woken = wake_.wait_for(lock, idle_, [&] { return stopped_ || !line_.empty(); });
      --waiting_;
      if (!woken) break;  // idle for long enough: the thread ends
      continue;
    }
    auto job = std::move(line_.front().job);
    if (auto it = inLine_.find(line_.front().client); it != inLine_.end() && --it->second == 0) inLine_.erase(it);
    line_.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // what it holds goes before the lock is taken again
    lock.lock();
  }
  // Ending on its own: the handle goes to those joined later. (Stopping, stop() joins it.)
  const auto self = std::find_if(running_.begin(), running_.end(),
                                 [](const std::thread& t) { return t.get_id() == std::this_thread::get_id(); });
  if (self != running_.end()) {
    ended_.push_back(std::move(*self));
    running_.erase(self);
  }
}

void HandlerPool::stop() {
  std::deque<Queued> dropped;
  std::list<std::thread> running;
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(mu_);
    stopped_ = true;
    dropped.swap(line_);
    inLine_.clear();
    running.swap(running_);
    ended.swap(ended_);
  }
  wake_.notify_all();
  for (auto& t : running) t.get_id() == std::this_thread::get_id() ? t.detach() : t.join();
  for (auto& t : ended) t.join();
}

}  // namespace sample
