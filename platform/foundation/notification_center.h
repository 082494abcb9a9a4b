#pragma once
// Named notifications delivered synchronously to observers in registration order.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/lifetime.h"
#include "foundation/value.h"

namespace fnd {

struct Notification {
  std::string name;
  std::any object;               // what the poster attached (a text, a record, a screen, ...)
  const void* sender = nullptr;  // identity of the posting object, for observers of one sender
  AnyMap userInfo;
};

class NotificationCenter {
 public:
  using Block = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  // Adds an observer block for `name` (empty: every name), from any sender or only from
  // `sender`. `observer` identifies the owner for removal. Returns a token that also removes it.
  std::uint64_t addObserver(const void* observer, const std::string& name, Block block, const void* sender = nullptr);
  void removeObserver(const void* observer);
  void removeObserver(const void* observer, const std::string& name);
  void removeToken(std::uint64_t token);

  void post(const std::string& name, std::any object = {}, AnyMap userInfo = {}, const void* sender = nullptr);
  // Posts with a shared object, which also identifies the sender.
  template <class T>
  void postFrom(const std::string& name, const std::shared_ptr<T>& object, AnyMap userInfo = {}) {
    post(name, std::any(object), std::move(userInfo), object.get());
  }

  std::size_t observerCount() const;
  // Drops every observer (test tidy-up).
  void removeAll();

 private:
  // An observer; it is in two chains in registration order: its name's and its observer's.
  struct Entry : std::enable_shared_from_this<Entry> {
    Entry(std::uint64_t t, const void* o, std::string n, const void* s, Block b)
        : token(t), observer(o), name(std::move(n)), sender(s), block(std::move(b)) {}
    std::uint64_t token;
    const void* observer;
    std::string name;
    const void* sender;
    Block block;
    bool removed = false;
    Entry *prevOfName = nullptr, *nextOfName = nullptr;
    Entry *prevOfObserver = nullptr, *nextOfObserver = nullptr;
  };
  struct Chain {
    Entry* first = nullptr;
    Entry* last = nullptr;
  };
  // Marks the entry removed, drops it from every index and hands it to `gone`.
  void eraseLocked(Entry& e, std::vector<std::shared_ptr<Entry>>& gone);

  mutable std::mutex mu_;
  std::unordered_map<std::uint64_t, std::shared_ptr<Entry>> byToken_;  // owns the entries
  std::unordered_map<std::string, Chain> byName_;                      // "" holds the observers of every name
  std::unordered_map<const void*, Chain> byObserver_;
  std::uint64_t next_ = 1;
};

// Records every notification posted on a centre while it lives (tests).
class NotificationRecorder {
 public:
  explicit NotificationRecorder(NotificationCenter& center = NotificationCenter::defaultCenter());
  ~NotificationRecorder();
  NotificationRecorder(const NotificationRecorder&) = delete;
  NotificationRecorder& operator=(const NotificationRecorder&) = delete;

  const std::vector<Notification>& all() const { return seen_; }
  std::vector<Notification> named(const std::string& name) const;
  std::vector<std::string> names() const;
  void clear() { seen_.clear(); }

 private:
  NotificationCenter& center_;
  std::vector<Notification> seen_;
};

// Observes `name` in the default centre until the returned subscription ends.
[[nodiscard]] inline Subscription subscribe(const std::string& name, NotificationCenter::Block block,
                                            const void* sender = nullptr) {
  auto& center = NotificationCenter::defaultCenter();
  const auto token = center.addObserver(nullptr, name, std::move(block), sender);
  return Subscription([token] { NotificationCenter::defaultCenter().removeToken(token); });
}

}  // namespace fnd
