#include "foundation/notification_center.h"

#include <algorithm>

namespace fnd {

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* center = new NotificationCenter();  // lives for the whole process
  return *center;
}

std::uint64_t NotificationCenter::addObserver(const void* observer, const std::string& name, Block block,
                                              const void* sender) {
  std::lock_guard lock(mu_);
  auto e = std::make_shared<Entry>(Entry{next_++, observer, name, sender, std::move(block)});
  entries_.push_back(e);
  return e->token;
}

void NotificationCenter::removeObserver(const void* observer) {
  std::lock_guard lock(mu_);
  std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
    if (e->observer != observer) return false;
    e->removed = true;
    return true;
  });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
  std::lock_guard lock(mu_);
  std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
    if (e->observer != observer || e->name != name) return false;
    e->removed = true;
    return true;
  });
}

void NotificationCenter::removeToken(std::uint64_t token) {
  std::lock_guard lock(mu_);
  std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
    if (e->token != token) return false;
    e->removed = true;
    return true;
  });
}

void NotificationCenter::post(const std::string& name, std::any object, AnyMap userInfo, const void* sender) {
  Notification n{name, std::move(object), sender, std::move(userInfo)};
  std::vector<std::shared_ptr<Entry>> snapshot;
  {
    std::lock_guard lock(mu_);
    for (auto& e : entries_)
      if ((e->name.empty() || e->name == name) && (!e->sender || e->sender == sender)) snapshot.push_back(e);
  }
  for (auto& e : snapshot) {
    bool removed;
    {
      std::lock_guard lock(mu_);
      removed = e->removed;
    }
    // An observer removed by an earlier observer of this post is not called.
    if (!removed) e->block(n);
  }
}

std::size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

void NotificationCenter::removeAll() {
  std::vector<std::shared_ptr<Entry>> old;
  {
    std::lock_guard lock(mu_);
    for (auto& e : entries_) e->removed = true;
    old.swap(entries_);
  }
}

NotificationRecorder::NotificationRecorder(NotificationCenter& center) : center_(center) {
  center_.addObserver(this, "", [this](const Notification& n) { seen_.push_back(n); });
}

NotificationRecorder::~NotificationRecorder() { center_.removeObserver(this); }

std::vector<Notification> NotificationRecorder::named(const std::string& name) const {
  std::vector<Notification> out;
  for (auto& n : seen_)
    if (n.name == name) out.push_back(n);
  return out;
}

std::vector<std::string> NotificationRecorder::names() const {
  std::vector<std::string> out;
  for (auto& n : seen_) out.push_back(n.name);
  return out;
}

}  // namespace fnd
