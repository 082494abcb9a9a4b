#pragma once
// Pages that show the shared widgets and the outside-service wrappers with sample content, and
// let a person answer the stand-ins of the outside components (the sharing client, the photo
// album, the camera and the cropper) as the shopper would in those apps.

#include <functional>
#include <memory>
#include <string>

#include "ui/view_controller.h"

namespace tarvomall {

// The list of widget pages, one row each.
std::shared_ptr<ui::ViewController> makeWidgetDemoList();

// A line 345 wide at (15, y) whose text is read afresh each time the screen is shown.
void addLiveLine(ui::View& root, double y, std::function<std::string()> text);

}  // namespace tarvomall
