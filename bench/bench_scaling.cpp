// How the platform's costs grow with the work: each mechanism at N and 10N, then the ratio
// time(10N)/time(N) per mechanism (about 10 where the work is linear, about 1 where it is flat).
//   collection and table: scroll from top to bottom over N items, 100 points a step, finding the
//     item at the middle of the screen at each step
//   notification centre: add N observers and remove them one by one; one post among N observers
//   user defaults: load a file of N keys; one get among N keys
//   screen renderer: render a screen of N elements
//   database facade: N rows inserted one call each, against one array call
//   product list: a keyword list loaded page by page (ten rows a reply) up to N rows, then
//     scrolled from top to bottom with its product rows laid out
//   cart page: N local cart rows loaded into the page, "全选", one quantity step in edit mode and
//     the totals recomputed
//   order list: N orders (one goods line each) paged in ten a reply on the all-orders tab, then
//     scrolled from top to bottom with their headers, rows and footers laid out
// Runs three repetitions and compares medians unless other flags are given.
// GCC 12 at -O2 reports a bogus overlap in inlined std::string copies here (a known false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_home.h"
#include "bench_main.h"
#include "cart/ShoppingCartViewController.h"
#include "cart/TZProductSelectStatus.h"
#include "cart/TZShoppingCartProduct.h"
#include "order/OrderListCtr.h"
#include "foundation/notification_center.h"
#include "foundation/plist.h"
#include "foundation/user_defaults.h"
#include "network/ResponseModel.h"
#include "search/ProductListViewController.h"
#include "storage/VTDAOBase.h"
#include "ui/application.h"
#include "ui/collection_view.h"
#include "ui/controls.h"
#include "ui/render.h"
#include "ui/table_view.h"

namespace {

namespace fs = std::filesystem;

fs::path benchHome() { return makeBenchHome("bench_scaling"); }

// Scrolls a scroll view from its top to its bottom, laying it out and finding what lies at the
// middle of the screen (`hit`) at every step.
template <class Hit>
void scrollThrough(ui::ScrollView& view, Hit hit) {
  const double end = view.contentSize().height - view.bounds().height();
  for (double y = 0; y <= end; y += 100) {
    view.setContentOffset({0, y});
    view.layoutIfNeeded();
    benchmark::DoNotOptimize(hit(ui::Point{view.bounds().midX(), view.bounds().midY()}));
  }
  view.setContentOffset({0, 0});
  view.layoutIfNeeded();
}

// --- Collection view and table view ---

class Products : public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  int count = 0;
  int numberOfItemsInSection(ui::CollectionView&, int) override { return count; }
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& c, ui::IndexPath p) override {
    return c.dequeueReusableCellWithReuseIdentifier("product", p);
  }
};

void BM_CollectionScroll(benchmark::State& state) {
  auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
  layout->itemSize = {180, 240};  // two a line, as a product grid
  auto products = std::make_shared<Products>();
  products->count = static_cast<int>(state.range(0));
  auto grid = ui::make<ui::CollectionView>(ui::Rect(0, 0, 375, 667), layout);
  grid->registerClass<ui::CollectionViewCell>("product");
  grid->setDataSource(products);
  grid->setDelegate(products);
  grid->layoutIfNeeded();
  for (auto _ : state) scrollThrough(*grid, [&](ui::Point p) { return grid->indexPathForItemAtPoint(p); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CollectionScroll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  int count = 0;
  int numberOfRowsInSection(ui::TableView&, int) override { return count; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, ui::IndexPath) override {
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    return cell ? cell : ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
  }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 88; }
};

void BM_TableScroll(benchmark::State& state) {
  auto rows = std::make_shared<Rows>();
  rows->count = static_cast<int>(state.range(0));
  auto table = ui::make<ui::TableView>(ui::Rect(0, 0, 375, 667));
  table->setDataSource(rows);
  table->setDelegate(rows);
  table->layoutIfNeeded();
  for (auto _ : state) scrollThrough(*table, [&](ui::Point p) { return table->indexPathForRowAtPoint(p); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TableScroll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// --- Notification centre ---

void BM_NotificationAddRemove(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<int> observers(n);
  fnd::NotificationCenter center;  // lives on, as the app's does
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i)
      center.addObserver(&observers[i], "screen." + std::to_string(i % 50), [](const fnd::Notification&) {});
    for (std::size_t i = 0; i < n; ++i) center.removeObserver(&observers[i]);
    benchmark::DoNotOptimize(center.observerCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NotificationAddRemove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_NotificationPost(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<int> observers(n);
  fnd::NotificationCenter center;
  for (std::size_t i = 0; i < n; ++i)
    center.addObserver(&observers[i], "other." + std::to_string(i), [](const fnd::Notification&) {});
  int target = 0, calls = 0;
  center.addObserver(&target, "BROADCAST_LGOIN_SUCCESS", [&](const fnd::Notification&) { ++calls; });
  for (auto _ : state) center.post("BROADCAST_LGOIN_SUCCESS");
  if (calls != static_cast<int>(state.iterations())) state.SkipWithError("observer not called");
}
BENCHMARK(BM_NotificationPost)->Arg(1000)->Arg(10000)->Unit(benchmark::kNanosecond);

// --- User defaults ---

fs::path defaultsFile(std::size_t n) {
  const fs::path file = benchHome() / ("defaults_" + std::to_string(n) + ".plist");
  if (!fs::exists(file)) {
    fnd::Value dict = fnd::Value::object();
    auto& entries = dict.get_ref<fnd::Value::object_t&>();
    for (std::size_t i = 0; i < n; ++i) entries.emplace_back("key_" + std::to_string(i), "value " + std::to_string(i));
    if (!fnd::plist::writeFile(file, dict)) std::abort();
  }
  return file;
}

void BM_UserDefaultsLoad(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const fs::path file = defaultsFile(n);
  for (auto _ : state) {
    fnd::UserDefaults defaults(file);
    benchmark::DoNotOptimize(defaults.objectForKey("key_0"));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UserDefaultsLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_UserDefaultsGet(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  fnd::UserDefaults defaults(defaultsFile(n));
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < 64; ++i) keys.push_back("key_" + std::to_string(n * i / 64));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(defaults.stringForKey(keys[i++ % keys.size()]));
}
BENCHMARK(BM_UserDefaultsGet)->Arg(1000)->Arg(10000)->Unit(benchmark::kNanosecond);

// --- Screen renderer ---

// A screen of about N elements in a grid: cards with a white background holding a label and a
// button, and plain labels between them, under a sheet that covers the bottom of the screen.
void BM_Render(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  auto window = ui::make<ui::Window>(ui::Rect(0, 0, 375, 667));
  auto root = ui::make<ui::View>(window->bounds());
  window->addSubview(root);
  const std::size_t places = n / 2;
  const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(places))));
  const double w = 375.0 / static_cast<double>(side), h = 667.0 / static_cast<double>(side);
  for (std::size_t i = 0; i < places; ++i) {
    const ui::Rect place(static_cast<double>(i % side) * w, static_cast<double>(i / side) * h, w * 0.9, h * 0.9);
    if (i % 2 == 0) {
      auto card = ui::make<ui::View>(place);
      card->setBackgroundColor(ui::Color::whiteColor());
      auto name = ui::make<ui::Label>(ui::Rect(0, 0, place.width(), place.height() / 2));
      name->setText("商品 " + std::to_string(i));
      card->addSubview(name);
      const ui::Rect lower(0, place.height() / 2, place.width(), place.height() / 2);
      auto buy = ui::make<ui::Button>(ui::ButtonType::Custom, lower);
      buy->setTitle("购买", ui::ControlState::Normal);
      card->addSubview(buy);
      root->addSubview(card);
    } else {
      auto note = ui::make<ui::Label>(place);
      note->setText("说明 " + std::to_string(i));
      root->addSubview(note);
    }
  }
  auto sheet = ui::make<ui::View>(ui::Rect(0, 500, 375, 167));
  sheet->setBackgroundColor(ui::Color::whiteColor());
  root->addSubview(sheet);
  std::size_t numbered = 0;
  for (auto _ : state) {
    auto shown = ui::renderTree(*window);
    numbered = shown.tappable.size();
    benchmark::DoNotOptimize(shown.text.data());
  }
  if (numbered == 0) state.SkipWithError("nothing rendered");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Render)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// --- Database facade: single inserts against one array insert ---

mall::RecordArray cartRows(std::size_t n) {
  mall::RecordArray rows;
  for (std::size_t i = 0; i < n; ++i) {
    auto p = std::make_shared<mall::TZShoppingCartProduct>();
    p->id = std::to_string(i);
    p->productId = "P" + std::to_string(100000 + i);
    p->productName = "塔沃空调 KFR-35GW 一级能效 " + std::to_string(i);
    p->price = "1999.50";
    p->number = "1";
    rows.push_back(std::move(p));
  }
  return rows;
}

mall::VTDAOBase& cartDatabase() {
  mall::VTDAOBase::setDatabasePath((benchHome() / "Documents" / "T_Z_1_0_0" / "TarvoMall.db").string());
  return mall::VTDAOBase::shardVTDAOBase();
}

// Inserts N cart rows into an emptied table, one call a row or all in one array call.
void insertRows(benchmark::State& state, bool oneByOne) {
  mall::VTDAOBase& db = cartDatabase();
  const auto rows = cartRows(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    db.clearTableData(mall::TZShoppingCartProduct());
    state.ResumeTiming();
    bool ok = true;
    const auto done = [&](bool r) { ok = ok && r; };
    if (oneByOne)
      for (const auto& row : rows) db.insertToDB(row, done);
    else db.insertToDBFromArray(rows, done);
    if (!ok) state.SkipWithError("insert failed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DatabaseSingleInserts(benchmark::State& state) { insertRows(state, true); }
BENCHMARK(BM_DatabaseSingleInserts)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
void BM_DatabaseArrayInsert(benchmark::State& state) { insertRows(state, false); }
BENCHMARK(BM_DatabaseArrayInsert)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// --- Product list ---

// Pages of ten keyword-list products, as the list's replies bring them.
std::vector<std::vector<std::shared_ptr<mall::ProductInfoModel>>> productPages(long count) {
  std::vector<std::vector<std::shared_ptr<mall::ProductInfoModel>>> pages;
  for (long i = 0; i < count; ++i) {
    if (i % 10 == 0) pages.emplace_back();
    auto item = std::make_shared<mall::ProductInfoModel>();
    item->productId = static_cast<int>(i);
    item->price = 1999;
    item->title = "澜川 冰箱 BCD-216 三门 " + std::to_string(i);
    item->stockFlag = "有货";
    item->totalCommentCount = "12";
    pages.back().push_back(std::move(item));
  }
  return pages;
}

void BM_ProductListLoadAndScroll(benchmark::State& state) {
  benchHome();
  const auto pages = productPages(state.range(0));
  for (auto _ : state) {
    auto list = ui::make<mall::ProductListViewController>();
    list->searchKey = "冰箱";
    list->view()->layoutIfNeeded();
    // Each reply is laid out before the next arrives, as on the main loop.
    for (const auto& page : pages) {
      list->listPageArrived(list->currentGeneration(), true, mall::InterfaceData::records(page), std::nullopt);
      list->tableView->layoutIfNeeded();
    }
    if (list->tableView->numberOfRowsInSection(0) != state.range(0)) {
      state.SkipWithError("the list did not load every page");
      return;
    }
    scrollThrough(*list->tableView, [&](ui::Point p) { return list->tableView->indexPathForRowAtPoint(p); });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProductListLoadAndScroll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// --- Cart page ---

void BM_CartPage(benchmark::State& state) {
  mall::VTDAOBase& db = cartDatabase();
  db.clearTableData(mall::TZShoppingCartProduct());
  db.insertToDBFromArray(cartRows(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    state.PauseTiming();
    mall::TZProductSelectStatus::removeProductSelectedInfoFromDataBase();
    auto page = ui::make<mall::ShoppingCartViewController>();
    page->view()->layoutIfNeeded();
    page->loadUI();
    state.ResumeTiming();
    page->updateProductCartFromLocal();
    page->reloadTableCart();
    page->tableView->layoutIfNeeded();
    page->clickSelectAllBtn();
    page->editStatusClick();
    page->clickPlusButton(0);
    page->reloadTableCart();
    page->tableView->layoutIfNeeded();
    if (page->cartListArray.size() != static_cast<std::size_t>(state.range(0)) || !page->isAllSelectedStatus) {
      state.SkipWithError("the cart page did not list and choose every row");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CartPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// --- Order list ---

// Pages of ten orders as the order list's replies bring them, each order with one goods line to
// review (the row with buttons) and a completed footer.
std::vector<mall::OrderList> orderPages(long count) {
  std::vector<mall::OrderList> pages;
  for (long i = 0; i < count; ++i) {
    if (i % 10 == 0) pages.emplace_back();
    auto order = std::make_shared<mall::OrderData>();
    order->orderSn = "TM" + std::to_string(100000 + i);
    order->orderStatus = "203";
    order->paymentStatus = "101";
    order->orderAmount = "1999.50";
    order->productList = fnd::Value::array({{{"productId", "5001"},
                                             {"productName", "澜川 冰箱 BCD-216 三门"},
                                             {"price", "2199"},
                                             {"number", "1"},
                                             {"orderProductStatus", 4},
                                             {"cOrderSn", order->orderSn + "01"}}});
    pages.back().push_back(std::move(order));
  }
  return pages;
}

void BM_OrderListPagesAndScroll(benchmark::State& state) {
  benchHome();
  const auto pages = orderPages(state.range(0));
  for (auto _ : state) {
    auto list = ui::make<mall::OrderListCtr>();
    list->view()->layoutIfNeeded();
    // Each reply is laid out before the next arrives, as on the main loop.
    for (std::size_t i = 0; i < pages.size(); ++i) {
      auto reply = std::make_shared<mall::OrderListData>();
      reply->data = pages[i];
      list->pageNum = static_cast<int>(i) + 1;
      list->applyPage(0, list->pageNum, true, std::move(reply));
      list->aTableView->layoutIfNeeded();
    }
    if (list->aTableView->numberOfSections() != state.range(0)) {
      state.SkipWithError("the list did not load every page");
      return;
    }
    scrollThrough(*list->aTableView, [&](ui::Point p) { return list->aTableView->indexPathForRowAtPoint(p); });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OrderListPagesAndScroll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// --- Ratios ---

// A time with a unit that suits it.
std::string timeText(double seconds) {
  char text[32];
  if (seconds >= 1) std::snprintf(text, sizeof text, "%.2f s", seconds);
  else if (seconds >= 1e-3) std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
  else if (seconds >= 1e-6) std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
  else std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
  return text;
}

// The console report, keeping each run's time by family and N (medians when repeated).
class RatioReporter : public bench::QuietConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    QuietConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      auto& into = run.run_type == Run::RT_Iteration ? singles_ : run.aggregate_name == "median" ? medians_ : other_;
      into[run.run_name.function_name][std::strtol(run.run_name.args.c_str(), nullptr, 10)] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }

  void printRatios() const {
    std::map<std::string, std::map<long, double>> seconds = singles_;
    for (const auto& [name, byN] : medians_) seconds[name] = byN;
    std::printf("\n%-28s %8s %12s %12s %8s\n", "time(10N)/time(N)", "N", "time(N)", "time(10N)", "ratio");
    for (const auto& [name, byN] : seconds)
      for (const auto& [n, t] : byN)
        if (auto ten = byN.find(n * 10); ten != byN.end())
          std::printf("%-28s %8ld %12s %12s %8.2f\n", name.c_str(), n, timeText(t).c_str(),
                      timeText(ten->second).c_str(), ten->second / t);
    auto single = seconds.find("BM_DatabaseSingleInserts"), array = seconds.find("BM_DatabaseArrayInsert");
    if (single != seconds.end() && array != seconds.end())
      for (const auto& [n, t] : single->second)
        if (auto a = array->second.find(n); a != array->second.end())
          std::printf("%ld rows: %.1f us a row one call each, %.2f us a row in one array call (%.0f times)\n", n,
                      t * 1e6 / static_cast<double>(n), a->second * 1e6 / static_cast<double>(n), t / a->second);
  }

 private:
  std::map<std::string, std::map<long, double>> singles_, medians_, other_;
};

}  // namespace

int main(int argc, char** argv) {
  // Medians of three runs unless the caller says otherwise (a later flag wins).
  std::vector<char*> args{argv[0]};
  std::string repetitions = "--benchmark_repetitions=3", aggregates = "--benchmark_report_aggregates_only=true";
  args.push_back(repetitions.data());
  args.push_back(aggregates.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return reporter.finish();
}
