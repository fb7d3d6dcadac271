// Decodes a PNG or JPEG file into RGBA pixels (stb_image, from Debian's libstb-dev), for the back
// ends that upload pixels themselves.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct DecodedPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // width x height x 4 bytes, rows top first, not premultiplied
};

// False with `error` saying why when the file cannot be read or decoded.
bool decodePictureFile(const std::string& fullPath, DecodedPicture* out, std::string* error);

}  // namespace engine
