#pragma once
// The address pages and the region tree view, which nothing in the tab root opens: "地址管理"
// (the sample member's address book under its two tabs), "我的地址" and "区域树" (the three region
// lists over the region file, preset to the current region; a chosen district shows below them).

#include <functional>
#include <memory>
#include <string>

#include "ui/view_controller.h"

namespace tarvomall {

// Opens a screen by class name for the sample member (logged in first when nobody is).
using OpenMemberScreen =
    std::function<void(const std::shared_ptr<ui::ViewController>& from, const std::string& className)>;

// The list of those pages; `prepareRegions` puts the region file in place before one opens.
std::shared_ptr<ui::ViewController> makeRegionDemoList(OpenMemberScreen openMemberScreen,
                                                       std::function<void()> prepareRegions);

}  // namespace tarvomall
