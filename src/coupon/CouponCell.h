#pragma once
// The coupon card row: face value, threshold, scope and validity on a frame picture in the
// colour of the coupon's scope. One class serves the member's three coupon tabs (with the
// see-goods text and arrow) and the checkout's two lists (a choose button on the usable one, the
// reason on the grey unusable one); the list sets the record's `cellType` before handing it over.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "coupon/CouponModel.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

class CouponCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "CouponCell";
  static constexpr const char* kUnusableCause = "此劵未达到使用时间";
  static constexpr const char* kLookText = "查看适用商品";
  static constexpr const char* kGreyFrame = "灰色框";
  static constexpr const char* kGreyArrow = "灰色箭头";
  static constexpr const char* kGreyColor = "C8C8CC";
  using StyleTable = std::array<std::string, 3>;

  CouponCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  // A parked card of the table, else a new one.
  static std::shared_ptr<CouponCell> cellWithTableView(ui::TableView& table);

  // Fills the card from the coupon and styles it by the coupon's `cellType`.
  void setModel(std::shared_ptr<CouponModel> model);
  const std::shared_ptr<CouponModel>& model() const { return model_; }
  // The coupon's index in its list, also the choose button's tag.
  void setCellTag(long tag);
  long cellTag() const { return cellTag_; }
  void setChooseCouponBlock(std::function<void(ui::Button&)> block) { chooseCouponBlock_ = std::move(block); }
  // The choose button's action: runs the block with the button.
  void BtnClick(ui::Button& button);

  // The validity date of a date-time text: its part before the first blank, "-" turned to ".".
  static std::string cutString(const std::string& text);
  // Picks `name`, `colorName` and `imageName` by the coupon's scope ("限品类" 0, "全场通用" 1,
  // "限产品" 2, anything else 0); tables not given leave their field as it was.
  void couponJudgeWithModel(const CouponModel& model, const StyleTable& nameArray, const StyleTable* colorArray,
                            const StyleTable* imageArray);
  // Scope index of a coupon's `category`.
  static std::size_t scopeIndex(const std::string& category);

  // The style tables, by scope index.
  static const StyleTable& names();
  static const StyleTable& lightNames();
  static const StyleTable& imageNames();
  static const StyleTable& lightImageNames();
  static const StyleTable& colorNames();

  // The dashed line across the card (the card layer's only shape).
  const ui::ShapeLayer& shapeLayer() const { return ContainerView->layer().sublayers.at(0); }

  std::shared_ptr<ui::Button> chooseBtn;
  std::shared_ptr<ui::View> ContainerView;
  std::shared_ptr<ui::ImageView> backGroundView, backGroundBoxView;
  std::shared_ptr<ui::Label> CouponMoney, CouponMoneySign, subLabel, dateLabel, couponName, lookLabel;
  std::shared_ptr<ui::ImageView> arrowImageView;
  std::shared_ptr<ui::Label> causeLabel;
  std::string name, colorName, imageName;

 private:
  void setupUI();
  void configConstraint();
  void creatDashLine();
  // Dashed line colour, at the given opacity.
  void styleDashLine(const std::string& hex, double opacity);
  // Sizes a label to its text at its placed left, top and height.
  static void fitWidth(ui::Label& label);

  std::shared_ptr<CouponModel> model_;
  long cellTag_ = 0;
  std::function<void(ui::Button&)> chooseCouponBlock_;
};

}  // namespace mall
