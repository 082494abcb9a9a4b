// The image loader: pictures by address through the asynchronous HTTP client into picture views,
// shared fetches, loads that end with their view, and the memory and disk caches.
#include "services/web_image.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "foundation/http_client.h"
#include "foundation/lifetime.h"
#include "foundation/sandbox.h"
#include "services/cycle_scroll_view.h"
#include "support/app_test.h"
#include "ui/controls.h"

namespace {

class WebImageTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    sdk::WebImageManager::installViewLoader();  // the harness's reset takes it out again
  }
  sdk::WebImageManager& manager() { return sdk::WebImageManager::sharedManager(); }

  // A grey PNG of w × h pixels as a reply.
  static StoreReply pictureReply(int w, int h) {
    auto png = ui::Image::withColor(ui::Color::grayColor(), {double(w), double(h)})->pngData();
    StoreReply reply;
    reply.body.assign(png.begin(), png.end());
    reply.contentType = "image/png";
    return reply;
  }
  // A PNG of w × h pixels at `path`, answered `delay` seconds late.
  std::string picture(const std::string& path, int w, int h, double delay = 0) {
    StoreReply reply = pictureReply(w, h);
    reply.delaySeconds = delay;
    store.reply("GET", path, reply);
    return reply.body;
  }
  // Loads `url` through the manager and waits for its answer.
  std::shared_ptr<ui::Image> load(const std::string& url) {
    std::optional<std::shared_ptr<ui::Image>> got;
    fnd::Subscription s = manager().loadImage(url, 0, [&](std::shared_ptr<ui::Image> image) { got = image; });
    EXPECT_TRUE(waitFor([&] { return got.has_value(); }));
    return got.value_or(nullptr);
  }
  static std::shared_ptr<ui::ImageView> view() { return ui::make<ui::ImageView>(ui::Rect(0, 0, 100, 100)); }
};

TEST_F(WebImageTest, AViewShowsItsPlaceholderThenThePictureOnTheMainLoop) {
  picture("/images/photo-1.png", 750, 750);
  auto placeholder = ui::Image::named("NoImage_horizontal_zaruro");
  auto v = view();
  std::optional<std::thread::id> doneOn;
  v->setImageWithURL(store.url("/images/photo-1.png"), placeholder,
                     [&](std::shared_ptr<ui::Image>) { doneOn = std::this_thread::get_id(); });
  EXPECT_EQ(v->image(), placeholder);
  EXPECT_EQ(v->renderText(), "NoImage_horizontal_zaruro");
  ASSERT_TRUE(waitFor([&] { return doneOn.has_value(); }));
  EXPECT_EQ(*doneOn, std::this_thread::get_id());
  ASSERT_TRUE(v->image());
  EXPECT_EQ(v->image()->size(), (ui::Size{750, 750}));
  EXPECT_EQ(v->renderText(), "photo-1.png 750×750");
  EXPECT_EQ(store.last().target(), "/images/photo-1.png");

  // A second view of the address takes it from memory at once; a picture set by hand is not it.
  auto again = view();
  again->setImageWithURL(store.url("/images/photo-1.png"));
  EXPECT_EQ(again->image(), v->image());
  again->setImage(ui::Image::withColor(ui::Color::redColor(), {2, 2}));
  EXPECT_EQ(again->renderText(), store.url("/images/photo-1.png"));
  EXPECT_EQ(store.count(), 1u);
  // The file name leaves out the query.
  again->setImageWithURL(store.url("/images/photo-1.png?v=2"));
  ASSERT_TRUE(waitFor([&] { return again->image() != nullptr; }));
  EXPECT_EQ(again->renderText(), "photo-1.png 750×750");
}

TEST_F(WebImageTest, AnAddressWithoutAPictureKeepsThePlaceholder) {
  store.reply("GET", "/p/broken.png", "not a picture");
  StoreReply huge;
  huge.body = std::string(fnd::kMaxPictureBytes + 1, '\x89');
  huge.contentType = "image/png";
  store.reply("GET", "/p/huge.png", huge);
  struct Case {
    const char* name;
    std::string url;
  } cases[] = {{"missing", store.url("/p/missing.png")}, {"not a picture", store.url("/p/broken.png")},
               {"too large", store.url("/p/huge.png")},  {"empty", ""},
               {"not on the web", "file:///etc/passwd"},  {"refused", "http://127.0.0.1:1/p.png"}};
  auto placeholder = ui::Image::named("squr.png");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = view();
    bool done = false;
    v->setImageWithURL(c.url, placeholder, [&](std::shared_ptr<ui::Image> image) {
      EXPECT_FALSE(image);
      done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }, 10));
    EXPECT_EQ(v->image(), placeholder);
    EXPECT_EQ(v->renderText(), "squr.png");
  }
  EXPECT_TRUE(console().contains("-> error -1103"));
  EXPECT_EQ(manager().loadsInFlight(), 0u);
}

// A banner whose pictures cannot be had fetches them again at every turn, for as long as the client
// runs: the record of fetches keeps only the latest.
TEST_F(WebImageTest, ABannerOfMissingPicturesKeepsOnlyTheLatestFetchesOnRecord) {
  auto banner = std::make_shared<sdk::CycleScrollView>(ui::Rect(0, 0, 375, 180));
  banner->setImageURLStringsGroup({store.url("/p/gone-1.png"), store.url("/p/gone-2.png")});
  banner->setAutoScrollTimeInterval(5);
  const std::size_t turns = sdk::WebImageManager::kFetchesKept + 100;
  for (std::size_t turn = 0; turn < turns; ++turn) {
    ASSERT_TRUE(waitFor([&] { return manager().loadsInFlight() == 0; })) << turn;
    advance(5);
  }
  const auto fetches = manager().fetches();
  EXPECT_LE(fetches.size(), sdk::WebImageManager::kFetchesKept);
  ASSERT_FALSE(fetches.empty());
  EXPECT_EQ(fetches.back().url, banner->imageURLStringsGroup()[static_cast<std::size_t>(banner->currentIndex())]);
}

// A view given another address, or gone, drops the picture it was waiting for, and a fetch that
// no view waits for any more stops.
TEST_F(WebImageTest, ALoadEndsWithItsViewOrItsNextAddress) {
  StoreReply slow = pictureReply(10, 10);
  slow.held = true;
  store.reply("GET", "/p/slow.png", slow);
  picture("/p/next.png", 20, 20);
  auto v = view();
  v->setImageWithURL(store.url("/p/slow.png"));
  // The slow one is on its way: the store has the request and holds its answer.
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  v->setImageWithURL(store.url("/p/next.png"));
  ASSERT_TRUE(waitFor([&] { return v->image() != nullptr; }));
  EXPECT_EQ(v->renderText(), "next.png 20×20");
  store.release();
  ASSERT_TRUE(pollFor([&] { return store.holding() == 0; }));
  waitFor([] { return false; }, 0.3);  // the slow reply, sent, is not taken in
  EXPECT_EQ(v->renderText(), "next.png 20×20");
  EXPECT_FALSE(manager().cachedImage(store.url("/p/slow.png")));
  EXPECT_EQ(fnd::HttpClient::shared().inFlight(), 0u);

  auto gone = view();
  gone->setImageWithURL(store.url("/p/slow.png"));
  ASSERT_TRUE(pollFor([&] { return store.count() == 3 && store.holding() == 1; }));
  EXPECT_EQ(manager().loadsInFlight(), 1u);
  gone.reset();
  EXPECT_EQ(manager().loadsInFlight(), 0u);
  EXPECT_EQ(fnd::HttpClient::shared().inFlight(), 0u);
  store.release();
  ASSERT_TRUE(pollFor([&] { return store.holding() == 0; }));
  waitFor([] { return false; }, 0.3);
  EXPECT_FALSE(manager().cachedImage(store.url("/p/slow.png")));
}

// Views asking for an address already on its way share its fetch; one of them leaving does not
// stop it for the others.
TEST_F(WebImageTest, ViewsOfOneAddressShareItsFetch) {
  picture("/p/shared.png", 30, 40, 0.3);
  auto first = view(), second = view(), leaving = view();
  for (auto& v : {first, second, leaving}) v->setImageWithURL(store.url("/p/shared.png"));
  bool pageTold = false;
  fnd::Subscription page =
      manager().loadImage(store.url("/p/shared.png"), 0, [&](std::shared_ptr<ui::Image> image) { pageTold = !!image; });
  EXPECT_EQ(manager().loadsInFlight(), 1u);
  leaving.reset();
  ASSERT_TRUE(waitFor([&] { return first->image() && second->image() && pageTold; }));
  EXPECT_EQ(first->image(), second->image());
  EXPECT_EQ(store.count(), 1u);
  EXPECT_EQ(manager().fetches().size(), 1u);

  // A view reused for the address it is loading keeps the fetch it has.
  auto reused = view();
  picture("/p/reused.png", 5, 5, 0.3);
  reused->setImageWithURL(store.url("/p/reused.png"));
  reused->setImageWithURL(store.url("/p/reused.png"));
  ASSERT_TRUE(waitFor([&] { return reused->image() != nullptr; }));
  EXPECT_EQ(store.count(), 2u);
}

// Fetched pictures are kept on disk (after their address) and answer a later run without the
// network; a picture that did not decode is not kept; the settings' clearing empties the folder.
TEST_F(WebImageTest, FetchedPicturesAreKeptOnDiskForALaterRunUntilCleared) {
  const auto folder = home() / "images";
  manager().setDiskCacheFolder(folder);
  const std::string png = picture("/p/a.png", 4, 3);
  store.reply("GET", "/p/broken.png", "not a picture");
  EXPECT_EQ(manager().diskCacheSize(), 0u);
  ASSERT_NE(load(store.url("/p/a.png")), nullptr);
  EXPECT_EQ(load(store.url("/p/broken.png")), nullptr);
  manager().waitForFiles();
  EXPECT_EQ(manager().diskCacheSize(), store.url("/p/a.png").size() + 1 + png.size())
      << "only the picture that decoded, after its address";

  // A new run: the manager starts afresh and the store has lost the picture; the file answers.
  fnd::runTestResets();
  sdk::WebImageManager::installViewLoader();
  manager().setDiskCacheFolder(folder);
  store.reply("GET", "/p/a.png", "", 404);
  const auto sent = store.count();
  auto v = view();
  v->setImageWithURL(store.url("/p/a.png"), ui::Image::named("squr.png"));
  ASSERT_TRUE(waitFor([&] { return v->image() && v->image()->name().empty(); }));
  EXPECT_EQ(v->image()->size(), (ui::Size{4, 3}));
  EXPECT_EQ(store.count(), sent);

  // A damaged file gives way to the network.
  manager().clearMemory();
  std::filesystem::resize_file(*std::filesystem::directory_iterator(folder), store.url("/p/a.png").size() + 1 + 10);
  picture("/p/a.png", 4, 3);
  ASSERT_NE(load(store.url("/p/a.png")), nullptr);
  EXPECT_EQ(store.count(), sent + 1);

  bool cleared = false;
  manager().clearDisk([&] { cleared = true; });
  manager().clearMemory();
  ASSERT_TRUE(waitFor([&] { return cleared; }));
  EXPECT_EQ(manager().diskCacheSize(), 0u);
  store.reply("GET", "/p/a.png", "", 404);
  EXPECT_EQ(load(store.url("/p/a.png")), nullptr);
}

// A cache file written more than a week ago has expired: the picture is fetched again and its
// file written afresh. A minute after the folder is set, the expired files are removed (a write
// a crash left half done too), the others kept.
TEST_F(WebImageTest, CacheFilesExpireAfterAWeek) {
  namespace fs = std::filesystem;
  const auto folder = home() / "images";
  manager().setDiskCacheFolder(folder);
  picture("/p/old.png", 4, 3);
  picture("/p/new.png", 2, 2);
  ASSERT_NE(load(store.url("/p/old.png")), nullptr);
  ASSERT_NE(load(store.url("/p/new.png")), nullptr);
  manager().waitForFiles();
  const auto fileOf = [&](const std::string& path) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::string first;
      std::getline(std::ifstream(entry.path()), first);
      if (first == store.url(path)) return entry.path();
    }
    return fs::path();
  };
  const auto now = fs::file_time_type::clock::now();
  const auto days = [&](int n) { return now - std::chrono::hours(24 * n); };
  fs::last_write_time(fileOf("/p/old.png"), days(8));

  manager().clearMemory();
  const auto sent = store.count();
  ASSERT_NE(load(store.url("/p/old.png")), nullptr);
  EXPECT_EQ(store.count(), sent + 1) << "expired: fetched again";
  manager().waitForFiles();
  EXPECT_GT(fs::last_write_time(fileOf("/p/old.png")), days(1)) << "written afresh";

  fs::last_write_time(fileOf("/p/new.png"), days(8));
  std::ofstream(folder / "half.img.tmp") << "x";
  fs::last_write_time(folder / "half.img.tmp", days(9));
  std::ofstream(folder / "young.img") << "x";
  fs::last_write_time(folder / "young.img", days(6));
  advance(61);
  manager().waitForFiles();
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{fileOf("/p/old.png").filename().string(), "young.img"}));
}

}  // namespace
