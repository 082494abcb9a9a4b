#pragma once
// Pieces the account pages share: the wide blue buttons, the input rows, the progress HUD over a
// page, the masked mobile number, the new-password rule and the SMS code countdown.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/run_loop.h"
#include "kit/SmsCountdown.h"
#include "kit/TextInputs.h"
#include "ui/controls.h"
#include "ui/table_view.h"
#include "ui/view_controller.h"

namespace mall {

inline constexpr const char* kAccountBlue = "32beff";

// The main screen's width and height, in points.
double accountScreenWidth();
double accountScreenHeight();

// The wide button of the account pages at `y`: 8 from the sides (12 on a 621-point screen).
ui::Rect wideButtonFrame(double y, double height = 44);
// White title on "32beff", corner radius 4, a clear border of width 1.
std::shared_ptr<ui::Button> makeBlueButton(const ui::Rect& frame, const std::string& title);
// A borderless button with a "32beff" title in the system font of 14, shifted right by the
// title insets (0, 0, 0, -40), running `action` on a tap ("忘记密码", "跳过").
std::shared_ptr<ui::Button> makeLinkButton(const ui::Rect& frame, const std::string& title,
                                           std::function<void(ui::Button&)> action);
// Corner radius 4 and a clear border of width 1, on `background`.
void styleRoundButton(ui::Button& button, const ui::Color& background);

// A white input row the width of the screen: the left image `width` × `height` 15 from the left,
// the text in the bold system font of 14, the placeholder, a clear button while editing; a right
// button only when `rightButton`. Drawn.
std::shared_ptr<Qev_CustomTextField> makeInputRow(const ui::Rect& frame, const std::string& image, float width,
                                                  float height, const std::string& placeholder, bool rightButton,
                                                  ui::KeyboardType keyboard);

// A grey label of the account pages at (10, y), the screen's width less 20, 20 high.
std::shared_ptr<ui::Label> makeNoteLabel(double y, const std::string& text, double fontSize,
                                         const ui::Color& color = ui::Color::grayColor());

// Every HUD over the page's view goes at once, then a new spinner shows.
void showAccountHud(ui::ViewController& page);
// Every HUD over the page's view fades out.
void hideAccountHud(ui::ViewController& page);

// Pushes `page` onto the navigation stack of `from`, animated (nothing without a stack).
void pushAccountPage(ui::ViewController& from, std::shared_ptr<ui::ViewController> page, bool hidesBottomBar);

// "" for an empty number, else its first three characters, "*****" and its last three.
std::string maskedPhone(const std::string& phone);
// 6 to 20 letters, digits or "_"; otherwise a toast ("密码不能为空", "密码不能少于6位",
// "密码不能多于20位", "密码不能包含特殊字符") and false.
bool checkNewPassword(const std::string& password);

// A form row of the login and binding forms: an icon (15, 10.25, 23, 23.5), a text field in
// grey system 14 with a clear button and the return key "Done", and a "c8c7cc" rule at the
// bottom. setRow gives row 0 (rule from x 52) or row 1 (rule across) its picture and placeholder.
class FormRowCell : public ui::TableViewCell {
 public:
  FormRowCell(ui::TableViewCellStyle style, std::string reuseIdentifier, const ui::Rect& fieldFrame);
  std::shared_ptr<ui::ImageView> icon;
  std::shared_ptr<ui::TextField> field;
  std::shared_ptr<ui::Label> lineLabel;

 protected:
  void setRow(int row, const std::string& image, const std::string& placeholder, bool secure);
};


}  // namespace mall
