/*
 * Keeps observers in a token map that owns them and in two linked chains per entry, one by name
 * and one by observer, so removing an observer walks only its own entries. Posting copies the
 * matching entries under the mutex, then runs their blocks with the mutex released, which lets a
 * block add, remove or post again. Entries are destroyed after unlocking too. The recorder at the
 * end is an ordinary observer registered under the empty name.
 */
#include "foundation/notification_center.h"

#include <algorithm>

namespace fnd {

// The heap object is never deleted, so destructors of other static objects can still remove their
// observers at exit.
NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* center = new NotificationCenter();  // lives for the whole process
  return *center;
}

namespace {

// Appends to and unlinks from a chain threaded through the entries' Prev and Next members.
template <auto Prev, auto Next, class Chain, class Entry>
void append(Chain& chain, Entry* e) {
  e->*Prev = chain.last;
  e->*Next = nullptr;
  (chain.last ? chain.last->*Next : chain.first) = e;
  // Must follow the line above, which links the new entry from the old tail, or from `first` when
  // the chain was empty.
  chain.last = e;
}

template <auto Prev, auto Next, class Chain, class Entry>
void unlink(Chain& chain, Entry* e) {
  (e->*Prev ? e->*Prev->*Next : chain.first) = e->*Next;
  (e->*Next ? e->*Next->*Prev : chain.last) = e->*Prev;
  e->*Prev = e->*Next = nullptr;
}

}  // namespace

std::uint64_t NotificationCenter::addObserver(const void* observer, const std::string& name, Block block,
                                              const void* sender) {
  std::lock_guard lock(mu_);
  // The token is drawn under the lock and the entry goes to the tail of both chains, so tokens
  // ascend along each chain. The merge in `post` depends on this.
  auto e = std::make_shared<Entry>(next_++, observer, name, sender, std::move(block));
  append<&Entry::prevOfName, &Entry::nextOfName>(byName_[name], e.get());
  append<&Entry::prevOfObserver, &Entry::nextOfObserver>(byObserver_[observer], e.get());
  // The map takes the owning pointer; the chains hold raw pointers, valid only while the entry is
  // unlinked before it is released.
  return byToken_.emplace(e->token, std::move(e)).first->first;
}

// Needs `mu_` held. `e` stays valid after it leaves the map because `gone` takes over ownership.
void NotificationCenter::eraseLocked(Entry& e, std::vector<std::shared_ptr<Entry>>& gone) {
  e.removed = true;
  if (auto it = byName_.find(e.name); it != byName_.end()) {
    unlink<&Entry::prevOfName, &Entry::nextOfName>(it->second, &e);
    // An empty chain is dropped, so the map does not grow with names no longer observed.
    if (!it->second.first) byName_.erase(it);
  }
  if (auto it = byObserver_.find(e.observer); it != byObserver_.end()) {
    unlink<&Entry::prevOfObserver, &Entry::nextOfObserver>(it->second, &e);
    if (!it->second.first) byObserver_.erase(it);
  }
  // The caller drops the entry after unlocking, so a block's captures are not destroyed under the lock.
  auto owner = byToken_.find(e.token);
  gone.push_back(std::move(owner->second));
  byToken_.erase(owner);
}

void NotificationCenter::removeObserver(const void* observer) {
  // Declared before the lock, so it is destroyed after the unlock. A captured object whose
  // destructor calls this centre would otherwise block on the non-recursive mutex.
  std::vector<std::shared_ptr<Entry>> gone;
  std::lock_guard lock(mu_);
  auto it = byObserver_.find(observer);
  if (it == byObserver_.end()) return;
  for (Entry* e = it->second.first; e;) {
    // Read first, because erasing clears the links. Erasing the last entry also erases the chain
    // itself, so `it` is not used again inside the loop.
    Entry* next = e->nextOfObserver;
    eraseLocked(*e, gone);
    e = next;
  }
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
  std::vector<std::shared_ptr<Entry>> gone;
  std::lock_guard lock(mu_);
  auto it = byObserver_.find(observer);
  if (it == byObserver_.end()) return;
  for (Entry* e = it->second.first; e;) {
    Entry* next = e->nextOfObserver;
    if (e->name == name) eraseLocked(*e, gone);
    e = next;
  }
}

void NotificationCenter::removeToken(std::uint64_t token) {
  std::vector<std::shared_ptr<Entry>> gone;
  std::lock_guard lock(mu_);
  if (auto it = byToken_.find(token); it != byToken_.end()) eraseLocked(*it->second, gone);
}

void NotificationCenter::post(const std::string& name, std::any object, AnyMap userInfo, const void* sender) {
  Notification n{name, std::move(object), sender, std::move(userInfo)};
  std::vector<std::shared_ptr<Entry>> snapshot;
  {
    std::lock_guard lock(mu_);
    // The observers of this name and those of every name, merged in registration order.
    auto named = byName_.find(name);
    // A post with an empty name already finds the "" chain as `named`; looking it up again would
    // deliver to each observer twice.
    auto every = name.empty() ? byName_.end() : byName_.find("");
    const Entry* a = named == byName_.end() ? nullptr : named->second.first;
    const Entry* b = every == byName_.end() ? nullptr : every->second.first;
    while (a || b) {
      // `e` is a reference to `a` or `b`, so assigning to it below advances the chosen chain.
      // Tokens 1 and 4 under the name and 2 under "" give 1, 2, 4.
      const Entry*& e = !b || (a && a->token < b->token) ? a : b;
      // The shared pointer keeps the entry and its block alive even if it is removed during the
      // post.
      if (!e->sender || e->sender == sender) snapshot.push_back(std::const_pointer_cast<Entry>(e->shared_from_this()));
      e = e->nextOfName;
    }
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
  return byToken_.size();
}

void NotificationCenter::removeAll() {
  std::unordered_map<std::uint64_t, std::shared_ptr<Entry>> old;
  {
    std::lock_guard lock(mu_);
    // Posts in progress hold their own snapshot, and this flag is what stops them calling the
    // entries that remain.
    for (auto& [token, e] : byToken_) e->removed = true;
    old.swap(byToken_);
    byName_.clear();
    byObserver_.clear();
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
