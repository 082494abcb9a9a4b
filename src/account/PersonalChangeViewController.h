#pragma once
// "个人资料": the member's avatar, account, mobile and e-mail (read-only) and nickname, gender
// and birthday (editable). Every change is saved at once through MemberModel; the page reloads
// from the stored member row on "Modify_User_Info_Success".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/run_loop.h"
#include "kit/BaseViewController.h"
#include "kit/CameraImageViewController.h"
#include "kit/Deadline.h"
#include "network/TZLoginUser.h"
#include "ui/controls.h"
#include "ui/picker.h"
#include "ui/table_view.h"

namespace mall {

class PersonalCellTableViewCell : public ui::TableViewCell {
 public:
  PersonalCellTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::shared_ptr<ui::Label> titleLabel, contentLabel;
  std::shared_ptr<ui::ImageView> headImageView, arrowImageView;
  void cleanObj();
  // Empties the row, then shows the title with the value and arrow of a section-2 row.
  void setPersonalInfo(const std::string& title);
  // The layouts of the first section's rows: avatar row, or a read-only row.
  void adjustSubObj(ui::IndexPath path);
};

class BirthdayView;

// Tells the opener how the date panel closed: 0 cancel, 1 done, 3 closed without a choice.
class BirthdayViewDelegate {
 public:
  virtual ~BirthdayViewDelegate() = default;
  virtual void actionSheet(BirthdayView&, int /*clickedButtonAtIndex*/) {}
};

// The bottom date panel: "取消" and "完成" over a zh_CN date picker.
class BirthdayView : public ui::View {
 public:
  static constexpr double kHeight = 289;
  static constexpr const char* kDefaultBirthday = "1984-09-20";
  BirthdayView(const std::string& title, std::weak_ptr<BirthdayViewDelegate> delegate,
               const std::string& defaultBirthday);
  std::string birthdayUser;
  std::shared_ptr<ui::DatePicker> locatePicker;
  std::shared_ptr<ui::Toolbar> toolbar;
  bool isShowP = false;
  void configureBlockPickerBirthdayBlock(std::function<void(const std::string&)> block) {
    blockPViewBlock = std::move(block);
  }
  void showInView(ui::View& view);
  void toolBarCanelClick() { hiddenPicker(0); }
  void toolBarDoneClick() { hiddenPicker(1); }
  void hiddenInView() { hiddenPicker(0); }
  void noSelectedHiddenView() { hiddenPicker(3); }
  void hiddenPicker(int index);

 private:
  void createUI();
  std::weak_ptr<BirthdayViewDelegate> delegate_;
  std::function<void(const std::string&)> blockPViewBlock;
};

class PersonalChangeViewController : public BaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public BirthdayViewDelegate {
 public:
  ~PersonalChangeViewController() override;
  void viewDidLoad() override;
  void modifyUserInfoSuccess();
  void loadUI();
  void timerScheduleMethod();

  int numberOfSectionsInTableView(ui::TableView&) override { return 2; }
  int numberOfRowsInSection(ui::TableView&, int section) override { return section == 0 ? 4 : 3; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override {
    return path.section == 0 && path.row == 0 ? 65 : 44;
  }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override {
    return section == 0 ? 0.5 : 9.9;
  }
  std::optional<double> heightForFooterInSection(ui::TableView&, int) override { return 0.1; }
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;

  std::shared_ptr<ui::TableView> table;
  std::vector<std::string> group1Array, group2Array;
  std::shared_ptr<TZLoginUser> loginUser;
  std::shared_ptr<BirthdayView> birthDayView;
  std::shared_ptr<CameraImageViewController> cameraImageVC;
  std::shared_ptr<fnd::Timer> timer;
  Deadline timerEnd;  // the upload indicator's guard: it goes at the first tick from then on

 private:
  void chooseAvatar();
  void uploadAvatar(const std::shared_ptr<ui::Image>& image);
  void chooseBirthday();
  void showLoading();
};

class NickNameViewController : public BaseViewController, public ui::TextFieldDelegate {
 public:
  void viewDidLoad() override;
  void loadUI();
  void createLeftButtonForNav();
  void saveClick();
  bool textFieldShouldReturn(ui::TextField& field) override;
  std::string nickName;
  std::shared_ptr<ui::TextField> nickNameField;
};

class GenderViewController : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  void viewDidLoad() override;
  void loadUI();
  void changeInfo();
  int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 10; }
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::string sexID;
  std::vector<std::string> dataArray;
  std::int32_t index = 2;
  std::shared_ptr<ui::TableView> tableView;
};

}  // namespace mall
