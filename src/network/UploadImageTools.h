#pragma once
// The photo upload of the review pages: one multipart POST (60 s, the bearer header) with the
// parameters as form fields and each picture as a JPEG file part named "yyyyMMddHHmmss" (the
// device's time, once per upload) + its index + ".jpeg". A picture whose JPEG is above 250 KB is
// encoded again at half the quality, and again, while the quality stays above 0.01.
// The completions run on the main loop; nothing is shown.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "foundation/value.h"
#include "network/NetWorkTools.h"

namespace mall {

class UploadImageTools {
 public:
  using Succeed = std::function<void(const fnd::Value& reply)>;
  using Failed = std::function<void(const fnd::Error& error)>;
  using Progress = std::function<void(double fraction)>;  // not reported
  // A picture's JPEG at a quality from 0 to 1.
  using JpegEncoder = std::function<std::vector<std::uint8_t>(double quality)>;

  static constexpr double kTimeoutSeconds = 60;
  static constexpr double kMaxKilobytes = 250;

  // Any picture type with jpegData(quality) (the platform's images).
  template <class Image>
  static fnd::HttpClient::Handle startMultiPartUploadTaskWithURL(
      const std::string& url, const std::vector<std::shared_ptr<Image>>& imagesArray,
      const std::string& parameterOfimages, const fnd::Value& parametersDict, double compressionRatio,
      Succeed succeedBlock, Failed failedBlock, Progress uploadProgressBlock = {}) {
    std::vector<JpegEncoder> encoders;
    encoders.reserve(imagesArray.size());
    for (const auto& image : imagesArray)
      encoders.push_back(
          [image](double quality) { return image ? image->jpegData(quality) : std::vector<std::uint8_t>{}; });
    return startMultiPartUpload(url, encoders, parameterOfimages, parametersDict, compressionRatio,
                                std::move(succeedBlock), std::move(failedBlock), std::move(uploadProgressBlock));
  }
  static fnd::HttpClient::Handle startMultiPartUpload(const std::string& url, const std::vector<JpegEncoder>& images,
                                                      const std::string& parameterOfimages,
                                                      const fnd::Value& parametersDict, double compressionRatio,
                                                      Succeed succeedBlock, Failed failedBlock,
                                                      Progress uploadProgressBlock = {});

  // The multipart request startMultiPartUpload sends.
  static fnd::HttpRequest uploadRequest(const std::string& url, const std::vector<JpegEncoder>& images,
                                        const std::string& parameterOfimages, const fnd::Value& parametersDict,
                                        double compressionRatio);
  // A fresh serializer with the bearer value (as NetWorkTools::customHeader).
  static RequestSerializer customHeader() { return NetWorkTools::customHeader(); }
  // The JPEG sent for one picture: the first encoding at or under 250 KB, else the last one tried.
  static std::vector<std::uint8_t> compressedJpeg(const JpegEncoder& image, double quality);
};

}  // namespace mall
