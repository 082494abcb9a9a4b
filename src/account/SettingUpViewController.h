#pragma once
// "设置", pushed from the Mine tab: feedback, rating the app, the about page ("推荐给好友"), the
// image-cache size with its clearing, and "退出登录", whose page leaves 1.8 s after the tap
// whatever the server answers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/BaseTableCtr.h"
#include "kit/ShellSingletons.h"
#include "ui/alert.h"
#include "ui/controls.h"

namespace mall {

// A settings row: the title, a right-hand subtitle (the cache size) and the arrow.
class SettingCell : public TableViewCellWithLine {
 public:
  static constexpr const char* kReuseIdentifier = "settingCell";
  SettingCell();
  std::shared_ptr<ui::Label> lab_title, lab_subtitle;
  std::shared_ptr<ui::ImageView> img_arrow;
};

class SettingUpViewController : public BaseTableCtr, public ui::AlertViewDelegate {
 public:
  // Seconds from the logout tap to the page leaving.
  static constexpr double kPopDelay = 1.8;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  std::shared_ptr<ui::TableView> genTable() override;
  void loadUI() override;

  // The logout button's action.
  void clickOutLogin();
  // A login elsewhere brings the logout button back.
  void loginSuccess();
  // The image loader's disk cache in megabytes, counted off the main loop: `done` gets it on the
  // main loop.
  static void getCache(std::function<void(float megabytes)> done);
  // "缓存数据大小为 %.2f M,确定清除缓存？" with the size.
  static std::string clearingMessage(float megabytes);

  int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int numberOfRowsInSection(ui::TableView&, int section) override { return section == 0 ? 3 : 1; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override { return section == 0 ? 0 : 15; }
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  void didDismissWithButtonIndex(ui::AlertView&, int buttonIndex) override;

  std::vector<std::string> titleArray;
  float cacheSize = 0;  // as last counted; the cache row shows it
  std::shared_ptr<ui::Button> but_exit;

 private:
  void reloadCacheRow();
  // Counts the cache again and shows the size in its row.
  void countCache();
};

}  // namespace mall
