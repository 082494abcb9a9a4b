// Reading property lists: a dictionary of N keys in each form, which must cost time linear in N.
#include <string>

#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "foundation/plist.h"

namespace {

// Appended in place: the ordered object's operator[] searches its keys, which would make building
// the dictionary quadratic.
fnd::Value bigDict(std::int64_t keys) {
  fnd::Value dict = fnd::Value::object();
  auto& entries = dict.get_ref<fnd::Value::object_t&>();
  for (std::int64_t i = 0; i < keys; ++i) entries.emplace_back("goods_" + std::to_string(100000 + i), i);
  return dict;
}

void readDict(benchmark::State& state, int form) {
  const fnd::Value dict = bigDict(state.range(0));
  const std::string bytes = form == 2   ? *fnd::plist::writeText(dict)
                            : form == 1 ? *fnd::plist::write(dict, fnd::plist::Format::Binary)
                                        : *fnd::plist::write(dict, fnd::plist::Format::Xml);
  for (auto _ : state) {
    auto v = form == 2 ? fnd::plist::readText(bytes) : fnd::plist::read(bytes);
    if (!v || v->size() != dict.size()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlistReadXmlDict(benchmark::State& state) { readDict(state, 0); }
void BM_PlistReadBinaryDict(benchmark::State& state) { readDict(state, 1); }
void BM_PlistReadTextDict(benchmark::State& state) { readDict(state, 2); }
BENCHMARK(BM_PlistReadXmlDict)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlistReadBinaryDict)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlistReadTextDict)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
