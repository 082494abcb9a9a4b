#pragma once
// One object of type T per store (and kind), made by `make` on first use and owned by the store
// (Store::module): the stores and code sets that live beside Store without a member of their own.
#include <memory>

#include "sample_store.h"

namespace sample {

template <class T, class Make>
T& storeSlot(Store& store, Make make) {
  return store.module<T>(std::move(make));
}

// One object of type T per store and kind, made by T(kind) on first use.
template <class T, class Kind>
T& storeSlotOfKind(Store& store, Kind kind) {
  return store.module<T>([kind] { return std::make_unique<T>(kind); }, static_cast<int>(kind));
}

}  // namespace sample
