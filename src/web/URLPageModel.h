#pragma once
// The store's known page kinds: one row per kind, found by a fragment of the page's address,
// with its native title, bar buttons and the scripts they run, refresh, back and prompt rules and
// its tab group. A flag is set when its text is "1".
#include <optional>
#include <string>
#include <vector>

namespace mall {

struct URLPageNavBarItem {
  std::string text;      // a text button's title; empty for an image button
  std::string imageUrl;  // the bundle image of an image button
  std::string script;    // evaluated in the page when the button is tapped
};

struct URLPageModel {
  std::string urlPath;  // matched without regard to case as a part of the address
  std::string title;
  std::string tabGroupFlag;
  std::string script;
  std::vector<URLPageNavBarItem> navBarItems;
  std::string isFullScreen, isHideBackButton, backIsToRootAction, refrensh, promptFlag, promptMessage, backFlag;

  bool operator==(const URLPageModel&) const = default;
};

// The table in matching order (the community base of the current environment goes into the
// scripts that open community pages).
std::vector<URLPageModel> configCustomH5PageArray();

// The first row whose urlPath the address contains, or none.
std::optional<URLPageModel> getDefinePageModel(const std::vector<URLPageModel>& table, const std::string& url);
// The row's urlPath is part of the address.
bool isSameWebPage(const std::optional<URLPageModel>& row, const std::optional<std::string>& url);
// Both rows have the same, non-empty tab group.
bool isSameTabWebPage(const std::optional<URLPageModel>& a, const std::optional<URLPageModel>& b);
// A story's save or delete operation ("story/saveStory", "story/deleteStory").
bool isCycleStoryOperationRequest(const std::string& url);
inline bool isPOSTOperationRequest(const std::string& url) { return isCycleStoryOperationRequest(url); }

}  // namespace mall
