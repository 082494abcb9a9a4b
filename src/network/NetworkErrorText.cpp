/*
 * A plain switch picks a fixed text per code, with -1002 falling through to -1000 and unlisted
 * codes, positive ones included, taking the default.
 */
#include "network/NetworkErrorText.h"

namespace mall {

std::string networkErrorCodeDescription(std::int64_t code) {
  switch (code) {
    case -1009:
      return "连接网络失败,请检查网络";
    case -1005:
      return "网络连接丢失";
    case -1003:
      return "找不到服务器";
    case -1002:
    case -1000:
      return "服务器地址请求出错";
    case -1001:
      return "你的网速不给力呀";
    default:
      return "服务器请求出错";
  }
}

}  // namespace mall
