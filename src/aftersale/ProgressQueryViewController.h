#pragma once
// The after-sales progress: the list of the member's applications (service number, time,
// product, quantity, status) and the detail of one (status icon, copyable service number, the
// refund once finished, the reason and the reviewer's opinion in blocks that grow with their
// text, and a timeline of up to three steps, latest first).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "aftersale/AftermarketModel.h"
#include "kit/BaseViewController.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

class ProgressQueryCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "ProgressQueryCell";
  static constexpr double kRowHeight = 130;
  explicit ProgressQueryCell(std::string reuseIdentifier = kReuseIdentifier);

  std::shared_ptr<ui::Label> serviceNumLab, dateLabe, contentLabel, commodityNum, StatusLab;
  std::shared_ptr<ui::ImageView> image;
  std::shared_ptr<ScheduleTableModel> model;

  void setModel(std::shared_ptr<ScheduleTableModel> record);
};

class ProgressQueryViewController : public BaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
 public:
  static constexpr const char* kIdentifier = "ProgressQueryViewController";

  std::vector<std::shared_ptr<ScheduleTableModel>> mutableArr;
  std::shared_ptr<ui::TableView> tableView;
  bool butIsSelect = false;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void requestDatas();
  void SmileAction();
  void ellipsisAction();

  int numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int>(mutableArr.size()); }
  int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override {
    return ProgressQueryCell::kRowHeight;
  }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 10; }
  std::optional<double> heightForFooterInSection(ui::TableView&, int) override { return 1e-15; }
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  void scrollViewWillBeginDragging(ui::ScrollView&) override;
};

// A white block with a title and a text that wraps, and a line across its bottom.
class AdaptiveView : public ui::View {
 public:
  explicit AdaptiveView(ui::Rect frame);
  std::shared_ptr<ui::Label> titleLab, textLab;
  // Takes a new frame and lays the text and the line out for its height.
  void setBlockFrame(const ui::Rect& frame);

 private:
  std::shared_ptr<ui::View> line_;
};

class ProgressDetailsController : public BaseViewController {
 public:
  static constexpr const char* kIdentifier = "ProgressDetailsController";

  std::shared_ptr<ScheduleTableModel> TabModel;
  std::shared_ptr<ScheduleDetailsModel> model;
  int reasonHeight = 0, handleHeight = 0;
  std::shared_ptr<AdaptiveView> descriptionText, AuditText;

  // Outlets of the scene.
  std::shared_ptr<ui::ImageView> StatusImage;
  std::shared_ptr<ui::Label> StatusText, ServiceNum, ServiceNumLabel, Amount, timeLab;
  std::shared_ptr<ui::Button> button;
  std::shared_ptr<ui::View> normalProgress1, normalProgress2, normalProgress3, HighProgress1, HighProgress2,
      HighProgress3, wire1, wire2, bigView;
  std::shared_ptr<ui::Label> progress1Text, progress2Text, progress3Text, progress1Time, progress2Time, progress3Time;
  // The scene's content, made by its storyboard factory (buildScene) and added when the view loads.
  std::shared_ptr<ui::View> scene;
  void buildScene();

  void setTabModel(std::shared_ptr<ScheduleTableModel> record) { TabModel = std::move(record); }
  void setModel(std::shared_ptr<ScheduleDetailsModel> details) { model = std::move(details); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void initUI();
  void TimelineView1(const std::string& text, const std::string& time);
  void TimelineView2(const std::string& text, const std::string& time);
  void TimelineView3(const std::string& text, const std::string& time);
  void buttonCopyText();
  void SmileAction();

  // Whether the application was refused: the blocks then start higher, where the refund would be.
  bool isRefused() const;
  // y of the text blocks: 100 when refused, else 226.
  double blocksTop() const { return isRefused() ? 100 : 226; }

 private:
  void fillSlot(const std::shared_ptr<ui::Label>& text, const std::shared_ptr<ui::Label>& timeLabel,
                const std::string& step, const std::string& time, const ui::Color& color);
  // The captions of the refund amount and time, shown and hidden with their values.
  std::shared_ptr<ui::Label> amountCaption_, timeCaption_;
};

// The progress scenes of "PayAboutStoryboard".
void registerProgressScenes();

}  // namespace mall
