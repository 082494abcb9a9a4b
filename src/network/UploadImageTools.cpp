/*
 * Builds a photo upload as one multipart request, sends it through SessionEnd::send and passes the
 * outcome to one of two callbacks. Each picture is encoded while the request is being built,
 * before startMultiPartUpload returns, so the caller waits for that work and the encoders are not
 * needed afterwards. Only the reply is handled later.
 */
#include "network/UploadImageTools.h"

#include <utility>
#include <variant>

#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/run_loop.h"
#include "foundation/value.h"
#include "network/SessionSerializer.h"
#include "network/SessionEnd.h"

namespace mall {

namespace {
double kilobytes(const std::vector<std::uint8_t>& bytes) { return static_cast<double>(bytes.size()) / 1024.0; }
}  // namespace

std::vector<std::uint8_t> UploadImageTools::compressedJpeg(const JpegEncoder& image, double quality) {
  std::vector<std::uint8_t> jpeg = image(quality);
  // From quality 0.5 this tries at most 0.5, 0.25, 0.125, 0.0625, 0.03125 and 0.015625; the next
  // half, about 0.008, is below the floor. Exactly 250 KB (256000 bytes) passes, and an empty
  // result ends the loop at once.
  for (double q = quality / 2; kilobytes(jpeg) > kMaxKilobytes && q > 0.01; q /= 2) jpeg = image(q);
  return jpeg;
}

fnd::HttpRequest UploadImageTools::uploadRequest(const std::string& url, const std::vector<JpegEncoder>& images,
                                                 const std::string& parameterOfimages, const fnd::Value& parametersDict,
                                                 double compressionRatio) {
  fnd::HttpRequest request("POST", url);
  const RequestSerializer serializer = customHeader();
  for (const auto& [name, value] : serializer.headers) request.addHeader(name, value);
  request.timeoutSeconds = kTimeoutSeconds;
  request.form = formPairs(parametersDict);
  // Multipart also without pictures: the text fields alone are parts of their own.
  request.multipart = true;
  if (!images.empty()) {
    // Read once before the encoding, so names within one upload differ by index alone, however
    // long the pictures take.
    const std::string time = fnd::formatDate(fnd::RunLoop::main().wallNow(), "yyyyMMddHHmmss");
    for (std::size_t i = 0; i < images.size(); ++i) {
      std::vector<std::uint8_t> jpeg = compressedJpeg(images[i], compressionRatio);
      fnd::log("photo " + std::to_string(i) + ": " + fnd::numberText(kilobytes(jpeg)) + " KB");
      request.addFile(parameterOfimages, time + std::to_string(i) + ".jpeg", "image/jpeg",
                      std::string(jpeg.begin(), jpeg.end()));
    }
  }
  return request;
}

fnd::HttpClient::Handle UploadImageTools::startMultiPartUpload(
    const std::string& url, const std::vector<JpegEncoder>& images, const std::string& parameterOfimages,
    const fnd::Value& parametersDict, double compressionRatio, Succeed succeedBlock, Failed failedBlock, Progress) {
  return SessionEnd::send(
      uploadRequest(url, images, parameterOfimages, parametersDict, compressionRatio),
      [succeed = std::move(succeedBlock), failed = std::move(failedBlock)](fnd::HttpResponse response) {
        // No decode step was given to send, so the body is still here to read. An empty 2xx body
        // reaches succeed as null. A 2xx JSON reply in which the store reports a failure also goes
        // to succeed, so that callback has to look inside.
        auto reply = readJsonReply(response);
        if (auto* error = std::get_if<fnd::Error>(&reply)) {
          fnd::log("上传失败" + error->localizedDescription);
          if (failed) failed(*error);
          return;
        }
        if (succeed) succeed(std::get<fnd::Value>(reply));
      });
}

}  // namespace mall
