/*
 * Shows the stored member's profile in a two-section table and lets the picture, nickname, gender
 * and birthday be changed. The picture goes through a camera flow and an upload, the birthday
 * through a sliding picker, and the other two through pushed pages. Each change starts from
 * MemberModel::memberToChange, alters one field and ends in MemberModel::updateMember. When that
 * succeeds, its notification makes the profile page read the stored row again and redraw, so the
 * edit pages never hand a value back directly.
 */
#include "account/PersonalChangeViewController.h"

#include "account/MemberModel.h"
#include "foundation/dates.h"
#include "foundation/notification_center.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "kit/ViewControllerProgressHUD.h"
#include "kit/WSAlertCenter.h"
#include "network/LoginModel.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/bar_item.h"
#include "ui/navigation.h"

namespace mall {

namespace {

double profileScreenWidth() { return ui::Screen::main().bounds().width(); }

bool isBlankProfileText(const std::string& text) { return text.empty() || text == "<null>"; }

// The 0.3 s here is matched by the delay in hiddenPicker; change the two together.
void pushTransition(ui::View& view, const char* subtype) {
  ui::Transition t("push", subtype, 0.3);
  t.timingFunction = "easeInEaseOut";
  ui::addTransition(view, t);
}

// Any code but "1" and "2", an empty one included, reads as "保密". GenderViewController maps the
// same codes both ways.
std::string genderText(const std::string& code) {
  if (code == "1") return "男";
  if (code == "2") return "女";
  return "保密";
}

}  // namespace

// ---- PersonalCellTableViewCell ----

PersonalCellTableViewCell::PersonalCellTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // Places the parts for a 44 high row. On a 320 wide screen the content label runs from 95 to 285
  // and the arrow starts at 297, so the two do not touch.
  const double w = profileScreenWidth();
  selectionStyle = ui::TableViewCellSelectionStyle::Gray;
  titleLabel = Tools::labelWithFrame(ui::Rect(15, 0, 80, 44), std::string(), ui::Color::blackColor(),
                                     ui::TextAlignment::Left, ui::Font::systemFont(14));
  contentLabel = Tools::labelWithFrame(ui::Rect(95, 0, w - 95 - 35, 44), std::string(), ui::Color::lightGrayColor(),
                                       ui::TextAlignment::Right, ui::Font::systemFont(14));
  // Placed for the 65 high picture row: (65 - 38) / 2 = 13.5 centres it. The corner radius of 19
  // is half its side, which makes the picture round.
  headImageView = ui::make<ui::ImageView>(ui::Rect(w - 76, 13.5, 38, 38));
  headImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
  headImageView->layer().cornerRadius = 19;
  headImageView->layer().masksToBounds = true;
  headImageView->setHidden(true);
  // Centred in a 44 high row: (44 - 12.5) / 2 = 15.75.
  arrowImageView = ui::make<ui::ImageView>(ui::Rect(w - 23, 15.75, 8, 12.5));
  arrowImageView->setImage(ui::Image::named("ic_arrow"));
  for (const auto& v :
       std::initializer_list<std::shared_ptr<ui::View>>{titleLabel, contentLabel, headImageView, arrowImageView})
    contentView().addSubview(v);
}

// A reused cell would otherwise show another row's text or picture until new content is set.
void PersonalCellTableViewCell::cleanObj() {
  titleLabel->setText("");
  contentLabel->setText("");
  headImageView->setImage(nullptr);
}

// Puts back everything adjustSubObj may have changed, so a cell that served the picture row can
// serve a plain one. Call it before filling in the content, which it clears, and before
// adjustSubObj, whose changes it would undo.
void PersonalCellTableViewCell::setPersonalInfo(const std::string& title) {
  cleanObj();
  titleLabel->setText(title);
  titleLabel->setHeight(44);
  contentLabel->setHidden(false);
  headImageView->setHidden(true);
  arrowImageView->setHidden(false);
  arrowImageView->setY(15.75);
}

// For the first section only. Row 0 gets the tall layout with a picture in place of text, its
// arrow centred at (65 - 12.5) / 2 = 26.25. The other rows lose their arrow because tapping them
// opens nothing.
void PersonalCellTableViewCell::adjustSubObj(ui::IndexPath path) {
  if (path.row == 0) {
    titleLabel->setHeight(65);
    contentLabel->setHidden(true);
    headImageView->setHidden(false);
    arrowImageView->setY(26.25);
  } else {
    arrowImageView->setHidden(true);
  }
}

// ---- BirthdayView ----

BirthdayView::BirthdayView(const std::string&, std::weak_ptr<BirthdayViewDelegate> delegate,
                           const std::string& defaultBirthday)
    : ui::View(ui::Rect(0, 0, profileScreenWidth(), kHeight)), delegate_(std::move(delegate)) {
  // createUI sets the picker from this text, so it has to be settled first. The unnamed first
  // parameter is not used.
  birthdayUser = defaultBirthday.empty() ? kDefaultBirthday : defaultBirthday;
  createUI();
}

void BirthdayView::createUI() {
  const double w = profileScreenWidth();
  toolbar = ui::make<ui::Toolbar>(ui::Rect(0, 0, w, 44));
  toolbar->barTintColor = colorWithHex("fafafa");
  // The bar items belong to this view's own toolbar, so they point back with a plain pointer; a
  // strong reference would make the view keep itself alive.
  auto* self = this;
  auto cancel = ui::BarButtonItem::withTitle(
      "取消", [self](ui::BarButtonItem&) { self->toolBarCanelClick(); }, ui::BarButtonItemStyle::Bordered);
  auto done = ui::BarButtonItem::withTitle(
      "完成", [self](ui::BarButtonItem&) { self->toolBarDoneClick(); }, ui::BarButtonItemStyle::Done);
  toolbar->setItems({cancel, ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace), done});
  addSubview(toolbar);
  locatePicker = ui::make<ui::DatePicker>(ui::Rect(0, 44, w, 245));
  locatePicker->datePickerMode = ui::DatePickerMode::Date;
  locatePicker->setBackgroundColor(ui::Color::whiteColor());
  locatePicker->locale = "zh_CN";
  // Today is the fallback: it stays when the birthday does not parse as "yyyy-MM-dd".
  locatePicker->setDate(fnd::RunLoop::main().wallNow());
  if (auto date = fnd::parseDate(birthdayUser, "yyyy-MM-dd")) locatePicker->setDate(*date);
  addSubview(locatePicker);
}

void BirthdayView::showInView(ui::View& view) {
  isShowP = true;
  // Undoes the alpha of 0 left by hiddenPicker; it also tells a removal still pending that the
  // picker is in use again.
  setAlpha(1);
  setY(ui::Screen::main().bounds().height() - kHeight);
  pushTransition(*this, "fromTop");
  view.addSubview(shared());
}

// Slides the picker out and reports `index` to the delegate. An index other than 0 and 3 also
// passes the picked date to the block, for example "1990-05-01". If the delegate has gone, neither
// is told.
void BirthdayView::hiddenPicker(int index) {
  isShowP = false;
  pushTransition(*this, "fromBottom");
  setAlpha(0);
  std::weak_ptr<ui::View> weak = shared();
  // Removal waits for the transition to end. A picker shown again within those 0.3 s has alpha 1
  // by then and stays in place.
  fnd::dispatch::after(0.3, [weak] {
    if (auto v = weak.lock(); v && v->alpha() == 0) v->removeFromSuperview();
  });
  if (auto delegate = delegate_.lock()) {
    delegate->actionSheet(*this, index);
    if (index != 0 && index != 3 && blockPViewBlock)
      blockPViewBlock(fnd::formatDate(locatePicker->date(), "yyyy-MM-dd"));
  }
}

// ---- PersonalChangeViewController ----

PersonalChangeViewController::~PersonalChangeViewController() {
  // The timer repeats, so without this it could go on firing after the page has gone.
  if (timer) timer->invalidate();
}

void PersonalChangeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("个人资料");
  view()->setBackgroundColor(colorWithHex("f2f2f2"));
  // The order of both title lists must match the row switches in cellForRowAtIndexPath and
  // didSelectRowAtIndexPath.
  group1Array = {"头像:", "账户", "手机", "邮箱"};
  group2Array = {"昵称", "性别", "出生日期"};
  // Loaded before loadUI, because the table's cells are filled from it.
  loginUser = LoginModel::getLoginUserInfoFromLocal();
  loadUI();
  std::weak_ptr<PersonalChangeViewController> weak = self<PersonalChangeViewController>();
  // Hears of updates made from the pushed pages as well as from this one. The handler holds the
  // page weakly, so the subscription does not keep it alive.
  keep(fnd::subscribe(kModifyUserInfoSuccess, [weak](const fnd::Notification&) {
    if (auto page = weak.lock()) page->modifyUserInfoSuccess();
  }));
}

void PersonalChangeViewController::modifyUserInfoSuccess() {
  // Takes the stored row, already rewritten when the notification is posted, instead of patching
  // the old copy.
  loginUser = LoginModel::getLoginUserInfoFromLocal();
  table->reloadData();
}

void PersonalChangeViewController::loadUI() {
  table = ui::make<ui::TableView>(ui::Rect(0, 0, profileScreenWidth(), ui::Screen::main().bounds().height() - 64),
                                  ui::TableViewStyle::Grouped);
  table->setDataSource(self<PersonalChangeViewController>());
  table->setDelegate(self<PersonalChangeViewController>());
  view()->addSubview(table);
}

std::shared_ptr<ui::TableViewCell> PersonalChangeViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                       ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<PersonalCellTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier("PersonalCellTableViewCell"));
  if (!cell) cell = ui::make<PersonalCellTableViewCell>(ui::TableViewCellStyle::Default, "PersonalCellTableViewCell");
  const auto row = static_cast<std::size_t>(path.row);
  // Stands in when nobody is logged in: the text rows are then blank and the gender reads "保密".
  const TZLoginUser empty;
  const TZLoginUser& user = loginUser ? *loginUser : empty;
  if (path.section == 0) {
    cell->setPersonalInfo(group1Array.at(row));
    switch (path.row) {
      case 0:
        // With a blank address the image stays empty, as setPersonalInfo has just cleared it.
        if (!isBlankProfileText(user.avatarImageFileId)) cell->headImageView->setImageWithURL(user.avatarImageFileId);
        break;
      case 1:
        cell->contentLabel->setText(user.userName);
        break;
      case 2:
        cell->contentLabel->setText(user.mobile);
        break;
      default:
        cell->contentLabel->setText(user.email);
        break;
    }
    // Has to follow setPersonalInfo, which resets the layout to that of a plain row.
    cell->adjustSubObj(path);
  } else {
    cell->setPersonalInfo(group2Array.at(row));
    switch (path.row) {
      case 0:
        cell->contentLabel->setText(user.nickName);
        break;
      case 1:
        cell->contentLabel->setText(genderText(user.gender));
        break;
      default:
        cell->contentLabel->setText(user.birthday);
        break;
    }
  }
  return cell;
}

// In the first section only the picture row reacts. In the second, nickname and gender need a
// navigation controller to push onto, while the birthday picker opens inside this page and works
// without one.
void PersonalChangeViewController::didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath path) {
  tableView.deselectRowAtIndexPath(path, false);
  auto* nav = navigationController();
  if (path.section == 0) {
    if (path.row == 0) chooseAvatar();
    return;
  }
  if (path.row == 0 && nav) {
    auto page = ui::make<NickNameViewController>();
    // Set before the push, since the page copies it into its text field when its view loads.
    page->nickName = loginUser ? loginUser->nickName : std::string();
    nav->pushViewController(page, true);
  } else if (path.row == 1 && nav) {
    auto page = ui::make<GenderViewController>();
    // Set before the push too: the gender page works out its checked row from it in viewDidLoad.
    page->sexID = loginUser ? loginUser->gender : std::string();
    nav->pushViewController(page, true);
  } else if (path.row == 2) {
    chooseBirthday();
  }
}

void PersonalChangeViewController::showLoading() {
  // Stopping first replaces an indicator that is already up instead of adding a second.
  stopLoading(*this);
  startLoading(*this);
}

// The page owns the camera controller while the flow runs, and the controller's blocks hold the
// page weakly, so leaving the page midway keeps neither alive.
void PersonalChangeViewController::chooseAvatar() {
  std::weak_ptr<PersonalChangeViewController> weak = self<PersonalChangeViewController>();
  cameraImageVC = CameraImageViewController::initWithViewController(self<PersonalChangeViewController>(), true);
  // The flow is over either way; the controller goes once its callback has returned.
  auto release = [](PersonalChangeViewController& page) {
    // The move empties the page's pointer at once, while the queued task holds the controller a
    // little longer. Resetting it directly could destroy the block that is running.
    fnd::dispatch::main([done = std::move(page.cameraImageVC)] {});
  };
  cameraImageVC->configureCameraImageCancleBlock([weak, release] {
    if (auto page = weak.lock()) {
      stopLoading(*page);
      release(*page);
    }
  });
  cameraImageVC->configureCameraImageSuccessBlock([weak, release](std::shared_ptr<ui::Image> image) {
    auto page = weak.lock();
    if (!page) return;
    release(*page);
    // Success without a picture is treated like a cancel: nothing is uploaded.
    if (!image) {
      stopLoading(*page);
      return;
    }
    page->uploadAvatar(image);
  });
}

// Works in two steps: the upload yields the picture's address, then a profile update saves that
// address into the member. The indicator covers both steps, and a timer takes it away if they last
// too long.
void PersonalChangeViewController::uploadAvatar(const std::shared_ptr<ui::Image>& image) {
  showLoading();
  std::weak_ptr<PersonalChangeViewController> weak = self<PersonalChangeViewController>();
  // Made once and reused: timerScheduleMethod only parks it, and setting the fire date below wakes
  // it for the next upload.
  if (!timer) {
    timer = fnd::Timer::scheduled(1, true, [weak](fnd::Timer&) {
      if (auto page = weak.lock()) page->timerScheduleMethod();
    });
  }
  // A tick at once, then one a second: the thirtieth, 29 s on, takes the indicator away.
  timerEnd = Deadline::in(29);
  timer->setFireDate(fnd::RunLoop::main().now());
  // The uploaded picture is saved into the member whatever became of this page meanwhile; only the
  // indicator is the page's. It is saved only while the member who uploaded it is logged in.
  MemberModel::uploadIcon(image, [weak, mid = LoginModel::storedMemberId()](bool success,
                                                                            std::shared_ptr<TZLoginUser> uploaded) {
    const std::string url = uploaded ? uploaded->avatarImageFileId : std::string();
    auto member = LoginModel::isStoredMember(mid) ? MemberModel::memberToChange() : nullptr;
    // Three cases end here: a failed upload, a member who is no longer logged in, and a reply
    // without an address. uploadIcon has already shown a text for the first, so the toast below is
    // kept for the last.
    if (!success || !member || isBlankProfileText(url)) {
      // A picture whose member has logged out meanwhile is not saved into anyone, and nobody is told.
      if (success && member) WSAlertCenter::defaultCenter().postAlertWithMessage("上传失败，稍后再试");
      if (auto page = weak.lock()) stopLoading(*page);
      return;
    }
    // Only the new picture's address is taken from the upload; the rest is the stored member.
    member->avatarImageFileId = url;
    // The indicator goes whether the update succeeded or not; the new picture appears through the
    // notification.
    MemberModel::updateMember(member, [weak](bool, auto) {
      if (auto p = weak.lock()) stopLoading(*p);
    });
  });
}

// Does nothing until the deadline has passed, then parks the timer and removes the indicator. The
// upload is not cancelled, and its reply is still handled.
void PersonalChangeViewController::timerScheduleMethod() {
  if (timerEnd.secondsLeft() > 0) return;
  timer->setFireDate(fnd::Timer::distantFuture);
  stopLoading(*this);
}

void PersonalChangeViewController::chooseBirthday() {
  if (!birthDayView) {
    // An all-zero birthday is no real date, so the picker starts from its default. This alters the
    // page's own copy, not the stored row.
    if (loginUser && loginUser->birthday == "0000-00-00") loginUser->birthday = BirthdayView::kDefaultBirthday;
    birthDayView = ui::make<BirthdayView>("", self<PersonalChangeViewController>(),
                                          loginUser ? loginUser->birthday : std::string());
  }
  // The picker is built once and shown again later; a tap while it is already up must not slide it
  // in a second time.
  if (!birthDayView->isShowP) birthDayView->showInView(*view());
  std::weak_ptr<PersonalChangeViewController> weak = self<PersonalChangeViewController>();
  birthDayView->configureBlockPickerBirthdayBlock([weak](const std::string& date) {
    auto page = weak.lock();
    // Picking the birthday already shown sends nothing.
    if (!page || (page->loginUser && date == page->loginUser->birthday)) return;
    // A fresh record, not loginUser: a nickname or picture sent a moment ago and still unanswered
    // is kept.
    auto member = MemberModel::memberToChange();
    if (!member) return;
    member->birthday = date;
    page->showLoading();
    MemberModel::updateMember(member, [weak](bool, auto) {
      if (auto p = weak.lock()) stopLoading(*p);
    });
  });
}

// ---- NickNameViewController ----

void NickNameViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("昵称");
  loadUI();
  createLeftButtonForNav();
}

void NickNameViewController::loadUI() {
  const double w = profileScreenWidth();
  view()->setBackgroundColor(colorWithHex("f2f2f2"));
  for (double y : {15.5, 59.5}) {
    auto line = ui::make<ui::View>(ui::Rect(0, y, w, 0.5));
    line->setBackgroundColor(ui::Color::lightGrayColor());
    view()->addSubview(line);
  }
  auto strip = ui::make<ui::View>(ui::Rect(0, 16, w, 44));
  strip->setBackgroundColor(ui::Color::whiteColor());
  nickNameField = ui::make<ui::TextField>(ui::Rect(10, 0, w - 10, 44));
  nickNameField->setBackgroundColor(ui::Color::whiteColor());
  nickNameField->textColor = ui::Color::grayColor();
  nickNameField->font = ui::Font::systemFont(14);
  nickNameField->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
  nickNameField->keyboardType = ui::KeyboardType::Default;
  nickNameField->returnKeyType = ui::ReturnKeyType::Done;
  nickNameField->setText(nickName);
  nickNameField->setDelegate(self<NickNameViewController>());
  strip->addSubview(nickNameField);
  view()->addSubview(strip);
}

void NickNameViewController::createLeftButtonForNav() {
  // Despite the method's name, the button goes on the right side of the navigation bar.
  auto save = Tools::customNavButton(navigationItem(), "right", "保存", std::nullopt, colorWithHex("5c6066"),
                                     ui::Color::clearColor());
  std::weak_ptr<NickNameViewController> weak = self<NickNameViewController>();
  save->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->saveClick();
      },
      ui::ControlEvent::TouchUpInside);
}

bool NickNameViewController::textFieldShouldReturn(ui::TextField& field) {
  // The Done key just closes the keyboard; saving takes a tap on "保存".
  field.resignFirstResponder();
  return true;
}

namespace {

// Saves the member with `change` applied, replacing any indicator; pops the page on success.
void saveMemberAndPop(ui::ViewController& page, const std::function<void(TZLoginUser&)>& change) {
  // With nobody logged in nothing happens: no indicator starts and the page stays.
  auto member = MemberModel::memberToChange();
  if (!member) return;
  // Runs before this function returns and is not kept, which is why the callers' lambdas may
  // capture their locals by reference.
  change(*member);
  stopLoading(page);
  startLoading(page);
  MemberModel::updateMember(member, fnd::weakly(page.self<ui::ViewController>(), [](auto p, bool success, auto) {
                              stopLoading(*p);
                              // After a failure the page stays open, so the member can try again.
                              if (success && p->navigationController())
                                p->navigationController()->popViewControllerAnimated(true);
                            }));
}

}  // namespace

void NickNameViewController::saveClick() {
  const std::string text = nickNameField->text();
  saveMemberAndPop(*this, [&](TZLoginUser& member) { member.nickName = text; });
}

// ---- GenderViewController ----

void GenderViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("性别");
  view()->setBackgroundColor(colorWithHex("f2f2f2"));
  dataArray = {"男", "女", "保密"};
  // Turns the stored code into a row of dataArray: "1" gives 0, "2" gives 1, and anything else
  // gives 2, "保密".
  index = sexID == "1" ? 0 : sexID == "2" ? 1 : 2;
  loadUI();
}

void GenderViewController::loadUI() {
  tableView = ui::make<ui::TableView>(view()->bounds(), ui::TableViewStyle::Grouped);
  tableView->setDataSource(self<GenderViewController>());
  tableView->setDelegate(self<GenderViewController>());
  view()->addSubview(tableView);
}

std::shared_ptr<ui::TableViewCell> GenderViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               ui::IndexPath path) {
  auto cell = table.dequeueReusableCellWithIdentifier("genderCell");
  if (!cell) cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "genderCell");
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  cell->textLabel()->setText(dataArray.at(static_cast<std::size_t>(path.row)));
  // Set both ways, because a reused cell may still carry the checkmark of the row it showed
  // before.
  cell->accessoryType =
      path.row == index ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None;
  return cell;
}

void GenderViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  // The checkmark moves at once, without waiting for the reply, and the tap itself saves; there is
  // no separate save button.
  index = path.row;
  table.reloadData();
  changeInfo();
}

void GenderViewController::changeInfo() {
  // The reverse of the mapping in viewDidLoad, in the order of dataArray: row 1, "女", gives "2".
  // An index outside 0 to 2 falls back to entry 2, "0".
  static const char* codes[] = {"1", "2", "0"};
  const std::string code = codes[index >= 0 && index < 3 ? index : 2];
  saveMemberAndPop(*this, [&](TZLoginUser& member) { member.gender = code; });
}

}  // namespace mall
