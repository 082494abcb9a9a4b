#pragma once
// The general pasteboard: the text last copied by the app (none until something is copied).
#include <optional>
#include <string>
#include <utility>

namespace ui {

class Pasteboard {
 public:
  static Pasteboard& generalPasteboard();
  void setString(std::string text) { string_ = std::move(text); }
  const std::optional<std::string>& string() const { return string_; }

 private:
  std::optional<std::string> string_;
};

}  // namespace ui
