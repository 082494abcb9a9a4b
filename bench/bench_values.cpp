// Parsing a large reply into a value, and the text readings screens make of it.
#include <string>

#include <benchmark/benchmark.h>

#include "foundation/value.h"

namespace {

// About 1 MB of a product-list-like reply.
std::string bigReply() {
  std::string s = R"({"success":1,"message":"","data":{"totalCount":"5000","list":[)";
  for (int i = 0; s.size() < 1'000'000; ++i) {
    if (i) s += ',';
    s += R"({"productId":")" + std::to_string(100000 + i) + R"(","productName":"塔沃空调 KFR-35GW 一级能效 )" +
         std::to_string(i) + R"(","price":")" + std::to_string(1999 + i % 300) + R"(.50","stock":)" +
         std::to_string(i % 17) + R"(,"rate":0.98,"flags":[1,2,3],"isGift":false,"remark":null})";
  }
  s += "]}}";
  return s;
}

void BM_ParseReply(benchmark::State& state) {
  const std::string text = bigReply();
  for (auto _ : state) {
    auto v = fnd::parseJson(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ParseReply)->Unit(benchmark::kMillisecond);

void BM_TextFormAndIntValue10k(benchmark::State& state) {
  auto v = *fnd::parseJson(bigReply());
  const auto& list = v["data"]["list"];
  for (auto _ : state) {
    std::int64_t sum = 0;
    std::size_t n = 0;
    for (const auto& item : list) {
      if (n++ == 5000) break;  // 5,000 items x (textForm + intValue) = 10,000 calls
      sum += std::int64_t(fnd::textForm(item, "productName").size());
      sum += fnd::intValue(item["price"]);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TextFormAndIntValue10k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
