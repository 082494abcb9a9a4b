// Region look-ups as every product and stock request makes them: by province and city id through
// the region file, and by the three names through the platform copy, over the national tree.
// Reading the files' current content must cost little next to the same walks over a tree in
// memory.
#include <array>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_home.h"
#include "region/AreaAddresses.h"
#include "bench_main.h"

#include "core/AreaModel.h"
#include "foundation/bundle.h"
#include "foundation/plist.h"
#include "foundation/run_loop.h"
#include "region/HomePageModel.h"
#include "region/RegionLookups.h"
#include "storage/LocalResourceModel.h"

namespace {

struct Lookups {
  fnd::Value tree;
  std::vector<std::shared_ptr<mall::AreaModel>> areas;
  std::vector<std::pair<int, int>> ids;
  std::vector<std::array<std::string, 3>> names;
};

// The national tree in the region file and in the platform copy; 500 id pairs and 500 name triples.
const Lookups& setUp() {
  static const Lookups lookups = [] {
    Lookups l;
    makeBenchHome("bench_regions");
    mall::LocalResourceModel::sharedLocalResourceModel().initWithCommonFile();
    if (!mall::HomePageModel::seedRegionsFromBundleIfNeeded()) std::abort();
    l.tree = *mall::HomePageModel::getRegionsFromLocal();
    l.areas = *mall::arrayOfModelsFromDictionaries<mall::AreaModel>(l.tree);
    mall::AreaAddresses::saveAreaAddressData(l.areas);
    while (fnd::dispatch::pendingBackground() != 0) fnd::RunLoop::main().waitUntil([] { return false; }, 0.01);
    for (const auto& p : l.tree)
      for (const auto& c : p["childs"]) {
        if (l.ids.size() < 500) l.ids.emplace_back(fnd::intValue(p["id"]), fnd::intValue(c["id"]));
        if (l.names.size() < 500 && !c["childs"].empty())
          l.names.push_back({p["regionName"].get<std::string>() + "省", c["regionName"].get<std::string>(),
                             c["childs"].back()["regionName"].get<std::string>()});
      }
    return l;
  }();
  return lookups;
}

void BM_RegionLookupsThroughTheFiles(benchmark::State& state) {
  const auto& l = setUp();
  for (auto _ : state) {
    for (const auto& [p, c] : l.ids) benchmark::DoNotOptimize(mall::HomePageModel::obtainAreaInfoWithProvince(p, c));
    for (const auto& n : l.names) benchmark::DoNotOptimize(mall::AreaAddresses::getAreaAddressInfoByProvinceName(n[0], n[1], n[2]));
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_RegionLookupsInMemory(benchmark::State& state) {
  const auto& l = setUp();
  for (auto _ : state) {
    for (const auto& [p, c] : l.ids) benchmark::DoNotOptimize(mall::HomePageModel::areaInfoInTree(l.tree, p, c));
    for (const auto& n : l.names) benchmark::DoNotOptimize(mall::areaByNames(l.areas, n[0], n[1], n[2]));
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(BM_RegionLookupsThroughTheFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionLookupsInMemory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
