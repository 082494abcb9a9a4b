#pragma once
// The agreement row of the registration: a check box, a text ("我已阅读并同意") and a link to the
// agreement. A tap on the box flips it and reports the new state; a tap on the link reports it.
#include <functional>
#include <memory>
#include <string>

#include "kit/Qev_BaseView.h"
#include "ui/controls.h"

namespace mall {

class Qev_userProtocal : public Qev_BaseView {
 public:
  explicit Qev_userProtocal(ui::Rect frame = {}) : Qev_BaseView(frame) { initView(); }

  std::shared_ptr<ui::Button> but_choose, but_protocal;
  std::shared_ptr<ui::Label> lab_read;
  std::string choose_imageNameNor, choose_imageNameSel;  // images of the box, not chosen / chosen
  float imageWidth = 0, imageHeight = 0;                 // 0: the images' own size
  float choose_leftSpace = 0, read_leftSpace = 0, protocal_leftSpace = 0;
  bool isSelected = false;
  std::string read_text, protocal_text;
  ui::Font read_font = ui::Font::systemFont(14);
  ui::Font protocal_font = ui::Font::systemFont(14);
  std::function<void(bool)> selectBlock;
  std::function<void()> selectProtocal;

  // Not chosen, empty texts, system font 14 for both texts.
  void initView() override;
  // Builds the box, the text and the link from the fields; call once.
  void drawView() override;
  void didClickChoose(ui::Button& sender);
  void didClickProtocal(ui::Button& sender);
};

}  // namespace mall
