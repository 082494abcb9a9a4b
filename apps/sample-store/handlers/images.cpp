// The sample pictures of the products and brands (data/images/).
#include <fstream>
#include <sstream>

#include "handlers/envelope.h"

namespace sample {

namespace {
// Serves five fixed PNG files from the "images" folder of the store's data directory. Each route
// has its own handler, which passes a literal file name to this function, so no part of the
// request enters the path. The file is read whole on every request, in binary mode so that no byte
// is translated, and one that cannot be opened gives a 404 failure.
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

static Reply getImagesPhoto1(Store& store, const Request&) { return picture(store, "photo-1.png"); }
static Reply getImagesPhoto2(Store& store, const Request&) { return picture(store, "photo-2.png"); }
static Reply getImagesPhoto3(Store& store, const Request&) { return picture(store, "photo-3.png"); }
static Reply getImagesPhoto4(Store& store, const Request&) { return picture(store, "photo-4.png"); }
static Reply getImagesPhoto5(Store& store, const Request&) { return picture(store, "photo-5.png"); }

// Another picture needs both a handler above and a route here.
void addImagesRoutes(Routes& routes) {
  routes.add("GET", "/images/photo-1.png", getImagesPhoto1);
  routes.add("GET", "/images/photo-2.png", getImagesPhoto2);
  routes.add("GET", "/images/photo-3.png", getImagesPhoto3);
  routes.add("GET", "/images/photo-4.png", getImagesPhoto4);
  routes.add("GET", "/images/photo-5.png", getImagesPhoto5);
}

}  // namespace sample
