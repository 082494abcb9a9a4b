#pragma once
// One object of type T per data folder, made by `make` on first use and kept for the program's
// life: the stores and code sets that live beside Store without a member of their own.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "sample_store.h"

namespace sample {

template <class T, class Make>
T& storeSlot(Store& store, Make make) {
  static std::mutex mu;
  static std::map<std::filesystem::path, std::unique_ptr<T>> slots;
  std::lock_guard lock(mu);
  auto& slot = slots[store.dataDir()];
  if (!slot) slot = make();
  return *slot;
}

// One object of type T per data folder and kind, made by T(kind) on first use.
template <class T, class Kind>
T& storeSlotOfKind(Store& store, Kind kind) {
  struct Kinds {
    std::mutex mu;
    std::map<Kind, std::unique_ptr<T>> made;
  };
  auto& kinds = storeSlot<Kinds>(store, [] { return std::make_unique<Kinds>(); });
  std::lock_guard lock(kinds.mu);
  auto& slot = kinds.made[kind];
  if (!slot) slot = std::make_unique<T>(kind);
  return *slot;
}

}  // namespace sample
