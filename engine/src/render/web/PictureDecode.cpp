// Picture decoding through stb_image, limited to the formats the app ships (PNG and JPEG).
// stb_image's own code is compiled here, once, with its warnings off (it is not ours).
#include "render/web/PictureDecode.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO_DEFAULTS
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

bool decodePictureFile(const std::string& fullPath, DecodedPicture* out, std::string* error) {
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load(fullPath.c_str(), &width, &height, &channels, 4);
  if (!pixels) {
    *error = stbi_failure_reason() ? stbi_failure_reason() : "unreadable";
    return false;
  }
  out->width = width;
  out->height = height;
  out->rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace engine
