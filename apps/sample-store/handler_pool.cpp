#include "handler_pool.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace sample {

HandlerPool::HandlerPool(std::size_t threads, std::size_t line, std::chrono::milliseconds idle)
    : maxThreads_(std::max<std::size_t>(1, threads)), maxLine_(line), idle_(idle) {}

HandlerPool::~HandlerPool() { stop(); }

bool HandlerPool::submit(std::function<void()> job, const std::string& client, std::function<void()> dropped) {
  Queued bumped;
  {
    std::lock_guard lock(mu_);
    if (stopped_) return false;
    // The jobs in line_ beyond those the waiting threads take wait for a thread to come free.
    const std::size_t unserved = line_.size() + 1 > waiting_ ? line_.size() + 1 - waiting_ : 0;
    const bool startThread = unserved > 0 && running_.size() < maxThreads_;
    if (unserved > maxLine_ && !startThread) {
      // The line is full: the client with the most in line gives up its last one, if it has more
      // in line than this client.
      const auto heaviest = std::max_element(inLine_.begin(), inLine_.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
      const auto own = inLine_.find(client);
      if (heaviest == inLine_.end() || heaviest->second <= (own == inLine_.end() ? 0 : own->second) + 1)
        return false;
      const auto last = std::find_if(line_.rbegin(), line_.rend(),
                                     [&](const Queued& q) { return q.client == heaviest->first; });
      bumped = std::move(*last);
      line_.erase(std::next(last).base());
      if (--heaviest->second == 0) inLine_.erase(heaviest);
    }
    ++inLine_[client];
    line_.push_back({std::move(job), client, std::move(dropped)});
    if (startThread) {
      // A thread that ended has left the lock for good: joining it holds nobody up.
      for (auto& t : ended_) t.join();
      ended_.clear();
      running_.emplace_back([this] { work(); });
    } else {
      wake_.notify_one();
    }
  }
  // What the bumped job holds goes, and its client is told, outside the lock.
  bumped.job = nullptr;
  if (bumped.dropped) bumped.dropped();
  return true;
}

std::size_t HandlerPool::threads() const {
  std::lock_guard lock(mu_);
  return running_.size();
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
