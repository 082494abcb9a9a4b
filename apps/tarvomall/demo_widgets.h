#pragma once
// Pages that show the shared widgets and the outside-service wrappers with sample content, and
// let a person answer the stand-ins of the outside components (the sharing client, the photo
// album, the camera and the cropper) as the shopper would in those apps.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/navigation.h"
#include "ui/view_controller.h"

namespace tarvomall {

// One row of a demo menu: its text, a detail on the right (may be empty) and what a tap does
// with the menu's navigation controller.
struct DemoMenuRow {
  std::string text, detail;
  std::function<void(ui::NavigationController&)> open;
};
// A titled list of rows, each opening something.
std::shared_ptr<ui::ViewController> makeDemoMenu(std::string title, std::vector<DemoMenuRow> rows);
// A menu row that pushes the screen `makeScreen` gives.
DemoMenuRow pushRow(std::string text, std::function<std::shared_ptr<ui::ViewController>()> makeScreen);

// The list of widget pages, one row each.
std::shared_ptr<ui::ViewController> makeWidgetDemoList();

// A line 345 wide at (15, y) whose text is read afresh each time the screen is shown.
void addLiveLine(ui::View& root, double y, std::function<std::string()> text);

// The address of the sample store's picture `n` (photo-1.png to photo-5.png): the store the
// client was given, or the development one.
std::string storePicture(int n);

}  // namespace tarvomall
