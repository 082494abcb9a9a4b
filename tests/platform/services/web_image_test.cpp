// The image loader's disk cache: a fetched picture is kept as a file and read back from it.
#include "services/web_image.h"

#include "foundation/sandbox.h"

#include "support/app_test.h"

namespace {

class WebImageTest : public AppTest {};

TEST_F(WebImageTest, FetchedPicturesAreKeptOnDiskUntilCleared) {
  auto& manager = sdk::WebImageManager::sharedManager();
  manager.setDiskCacheFolder(home() / "images");
  auto png = ui::Image::withColor(ui::Color::grayColor(), {4, 3})->pngData();
  StoreReply picture;
  picture.body.assign(png.begin(), png.end());
  picture.contentType = "image/png";
  store.reply("GET", "/p/a.png", picture);
  store.reply("GET", "/p/broken.png", "not a picture");
  EXPECT_EQ(manager.diskCacheSize(), 0u);
  ASSERT_NE(manager.loadImageSync(store.url("/p/a.png")), nullptr);
  EXPECT_EQ(manager.loadImageSync(store.url("/p/broken.png")), nullptr);
  EXPECT_EQ(manager.diskCacheSize(), store.url("/p/a.png").size() + 1 + png.size())
      << "only the picture that decoded, after its address";

  // Another run: the memory is empty and the store has lost the picture; the file answers.
  manager.clearMemory();
  store.reply("GET", "/p/a.png", "", 404);
  const auto sent = store.count();
  auto again = manager.loadImageSync(store.url("/p/a.png"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->size(), (ui::Size{4, 3}));
  EXPECT_EQ(store.count(), sent);

  manager.clearDisk();
  manager.clearMemory();
  EXPECT_EQ(manager.diskCacheSize(), 0u);
  EXPECT_EQ(manager.loadImageSync(store.url("/p/a.png")), nullptr);
}

}  // namespace
