#pragma once
// The store's web pages as HTML: a page of a title and a body, and text escaped for it.
#include <string>

#include "sample_store.h"

namespace sample {

inline std::string escapedHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

inline Reply htmlPage(const std::string& title, const std::string& body) {
  Reply reply;
  reply.contentType = "text/html;charset=UTF-8";
  reply.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escapedHtml(title) +
               "</title></head><body>" + body + "</body></html>";
  return reply;
}

}  // namespace sample
