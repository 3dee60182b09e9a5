#pragma once
// A picture of any kind libvips reads (JPEG, PNG, GIF, WebP, SVG...) as the JPEG the database
// stores: scaled down to a width a page shows, transparency laid on white, colour in sRGB.
#include <cstdint>
#include <string>
#include <string_view>

namespace vellumar::import {

// The widest picture kept; wider ones are scaled down, narrower ones kept as they are.
inline constexpr int kPictureWidth = 800;
// Pictures that claim more pixels than this are refused before they are decoded.
inline constexpr std::uint64_t kPicturePixelLimit = std::uint64_t{100} << 20;

struct ConvertedPicture {
  bool ok = false;
  std::string jpeg;
  int width = 0;
  int height = 0;
  std::string reason;  // why not, when !ok: "claims 60000x60000 pixels", libvips' message...
};

// Never throws for bad bytes: the reason says what was wrong.
ConvertedPicture ConvertPicture(std::string_view bytes, int maxWidth = kPictureWidth);

// The MIME types ConvertPicture is given.
bool IsPictureType(std::string_view mimeType);

}  // namespace vellumar::import
