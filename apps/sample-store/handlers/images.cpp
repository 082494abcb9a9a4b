// The sample pictures of the products and brands (data/images/).
#include <fstream>
#include <sstream>

#include "handlers/envelope.h"

namespace sample {

namespace {
Reply picture(Store& store, const char* name) {
  std::ifstream in(store.dataDir() / "images" / name, std::ios::binary);
  if (!in) return Reply::failure("图片不存在", 404);
  std::stringstream bytes;
  bytes << in.rdbuf();
  Reply reply;
  reply.body = bytes.str();
  reply.contentType = "image/png";
  return reply;
}
}  // namespace

SAMPLE_ROUTE("GET", "/images/photo-1.png", [](Store& store, const Request&) { return picture(store, "photo-1.png"); });
SAMPLE_ROUTE("GET", "/images/photo-2.png", [](Store& store, const Request&) { return picture(store, "photo-2.png"); });
SAMPLE_ROUTE("GET", "/images/photo-3.png", [](Store& store, const Request&) { return picture(store, "photo-3.png"); });
SAMPLE_ROUTE("GET", "/images/photo-4.png", [](Store& store, const Request&) { return picture(store, "photo-4.png"); });
SAMPLE_ROUTE("GET", "/images/photo-5.png", [](Store& store, const Request&) { return picture(store, "photo-5.png"); });

}  // namespace sample
