/*
 * Checks how the main bundle reads its Info.plist values and finds resources and images by name.
 * Apart from the first test, which looks at the bundle built beside the executable, each test
 * fills a folder of its own under the test home and points the shared bundle at it through
 * writeInfo. Images are bare headers, enough for their pixel size to be read. The bundle outlives
 * a test, so the fixture resets it at the end.
 */
#include "foundation/bundle.h"
#include "foundation/plist.h"
#include "foundation/sandbox.h"
#include "support/app_test.h"

using fnd::Bundle;
using fnd::Sandbox;
using fnd::Value;

namespace {
// Builds the start of a PNG: signature, IHDR chunk head, then width and height as four big-endian
// bytes each, so 40 becomes 00 00 00 28. The explicit lengths 16 and 5 matter because the literals
// hold NUL bytes, where a plain C string would end. No checksum or pixel data follows, so this
// serves header reading but not decoding.
std::string pngHeader(unsigned w, unsigned h) {
  std::string b("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (unsigned v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<char>((v >> shift) & 0xFF));
  return b + std::string("\x08\x06\0\0\0", 5);
}

class BundleTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    root_ = home() / "bundle";
    Sandbox::createFolder(root_);
  }
  // The path and the overlaid values live in the shared bundle and would otherwise reach the next
  // test.
  void TearDown() override {
    Bundle::mainBundle().resetForTesting();
    AppTest::TearDown();
  }
  // The file is written before the bundle is pointed at the folder. A failed ASSERT leaves only
  // this helper, so the calling test would go on with the bundle's earlier path.
  void writeInfo(const Value& info) {
    ASSERT_TRUE(fnd::plist::writeFile(root_ / "Info.plist", info));
    Bundle::mainBundle().setResourcePath(root_);
  }
  std::filesystem::path root_;
};
}  // namespace

TEST_F(BundleTest, BuiltBundleSitsBesideTheExecutable) {
  Bundle& b = Bundle::mainBundle();
  EXPECT_TRUE(Sandbox::isFile(b.resourcePath() / "Info.plist")) << b.resourcePath();
  EXPECT_FALSE(b.shortVersionString().empty());
  EXPECT_FALSE(b.bundleVersion().empty());
  EXPECT_TRUE(b.pathForResource("Info", "plist").has_value());
  EXPECT_TRUE(b.plistForResource("Info").has_value());
}

TEST_F(BundleTest, VersionKeysAndOverlaidValues) {
  writeInfo({{"CFBundleShortVersionString", "2.3.1"}, {"CFBundleVersion", "45"}, {"Key", 1}});
  EXPECT_EQ(Bundle::mainBundle().shortVersionString(), "2.3.1");
  EXPECT_EQ(Bundle::mainBundle().bundleVersion(), "45");
  // The file holds the number 1 and the overlay the text "1", so the next check also shows that
  // the overlay wins with its own type.
  Bundle::mainBundle().setInfoValue("Key", "1");
  EXPECT_EQ(Bundle::mainBundle().objectForInfoDictionaryKey("Key"), "1");
  // A null overlay hides the file's "45" instead of falling back to it.
  Bundle::mainBundle().setInfoValue("CFBundleVersion", Value());
  EXPECT_EQ(Bundle::mainBundle().bundleVersion(), "");
}

TEST_F(BundleTest, NamedResourcesAndImages) {
  writeInfo(Value::object());
  Sandbox::writeFileAtomically(root_ / "html/about.html", "<p>关于</p>");
  Sandbox::writeFileAtomically(root_ / "icon.png", pngHeader(20, 10));
  Sandbox::writeFileAtomically(root_ / "icon@2x.png", pngHeader(40, 20));
  // A JPEG cut off after its frame size, which stores height before width: 01 2C is 300 and 02 80
  // is 640. A short segment stands before the frame header, so the reader has to step over it.
  Sandbox::writeFileAtomically(root_ / "images/banner.jpg",
                               std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08\x01\x2C\x02\x80", 17));
  Sandbox::writeFileAtomically(root_ / "broken.png", "not a picture");
  Bundle& b = Bundle::mainBundle();

  EXPECT_EQ(b.dataForResource("about", "html", "html"), "<p>关于</p>");
  EXPECT_EQ(b.dataForResource("html/about.html"), "<p>关于</p>") << "a folder in the name";
  // Without the folder argument, subfolders are not searched.
  EXPECT_FALSE(b.dataForResource("about", "html").has_value());
  EXPECT_FALSE(b.pathForResource("html").has_value()) << "a folder is no resource";
  // The path leads back to the Info.plist that does exist, so the refusal comes from the ".." and
  // not from a missing file.
  EXPECT_FALSE(b.dataForResource("../bundle/Info", "plist").has_value());
  EXPECT_FALSE(b.pathForResource((root_ / "Info").string(), "plist").has_value()) << "absolute names stay out";

  auto icon = b.imageNamed("icon");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->scale, 2);
  EXPECT_EQ(icon->pixelWidth, 40);
  EXPECT_EQ(icon->pixelHeight, 20);
  EXPECT_EQ(b.imageNamed("icon.png")->path, root_ / "icon@2x.png") << "with its extension, the scaled file first";
  for (const char* named : {"icon@2x.png", "icon@2x"}) {
    auto scaled = b.imageNamed(named);
    ASSERT_TRUE(scaled) << named;
    EXPECT_EQ(scaled->path, root_ / "icon@2x.png") << named << ": a name with its scale suffix";
    EXPECT_EQ(scaled->scale, 2) << named;
  }
  EXPECT_FALSE(b.imageNamed("icon@3x.png")) << "no such scale of it";
  auto banner = b.imageNamed("banner.jpg");
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->pixelWidth, 640);
  EXPECT_EQ(banner->pixelHeight, 300);
  // This file exists but has no readable image header, and gives the same empty result as a
  // missing one.
  EXPECT_FALSE(b.imageNamed("broken"));
  EXPECT_FALSE(b.imageNamed("missing"));
  Sandbox::writeFileAtomically(root_ / "tabs/home@3x.png", pngHeader(60, 60));
  Bundle::mainBundle().setResourcePath(root_);  // lists the folders again
  auto tab = b.imageNamed("tabs/home");
  ASSERT_TRUE(tab) << "a folder in the name";
  EXPECT_EQ(tab->path, root_ / "tabs/home@3x.png");
  EXPECT_EQ(tab->scale, 3);
  EXPECT_FALSE(b.imageNamed("../bundle/icon")) << "names stay inside the bundle";
}
