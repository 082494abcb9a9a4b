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

}  // namespace sample
