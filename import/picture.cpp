/*
 * Turns picture bytes into the JPEG that the database stores, using libvips, which is started once
 * per process. ConvertPicture first reads only the header to check the claimed pixel count. It
 * then decodes a thumbnail bounded by maxWidth, lays any transparency on white, converts to sRGB,
 * casts to 8-bit samples and saves at quality 85 with metadata stripped. Each failing step returns
 * at once with the message libvips left, and the Image handles release every intermediate image on
 * those early returns.
 */
#include "import/picture.h"

#include <vips/vips.h>

#include <memory>
#include <mutex>

namespace vellumar::import {
namespace {

// The deleter that lets std::unique_ptr hold a VipsImage reference and drop it with
// g_object_unref.
struct Unref {
  void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

// call_once makes concurrent first calls initialise libvips only once. A failed start is
// remembered, and later calls return false without trying again.
bool StartVips() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    started = VIPS_INIT("vellumar") == 0;
    // Every picture is read once: caching operations would only hold memory.
    if (started) vips_cache_set_max(0);
  });
  return started;
}

// Clearing the buffer keeps one failure's text from running into the next. Trailing newlines and
// spaces are trimmed and only the first line is kept; an empty buffer gives a fixed message.
std::string TakeVipsError() {
  std::string message = vips_error_buffer();
  vips_error_clear();
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  const std::size_t line = message.find('\n');
  if (line != std::string::npos) message.resize(line);  // the first line says it
  return message.empty() ? "libvips cannot read it" : message;
}

}  // namespace

bool IsPictureType(std::string_view type) {
  return type == "image/jpeg" || type == "image/png" || type == "image/gif" || type == "image/webp" ||
         type == "image/svg+xml";
}

ConvertedPicture ConvertPicture(std::string_view bytes, int maxWidth) {
  ConvertedPicture result;
  if (!StartVips()) {
    result.reason = "libvips did not start";
    return result;
  }
  if (bytes.empty()) {
    result.reason = "empty";
    return result;
  }
  // The header alone first: a picture's claimed size is checked before any pixel is decoded.
  Image header(
      vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
  if (!header) {
    result.reason = TakeVipsError();
    return result;
  }
  // The product is taken in 64 bits so large sides cannot overflow: 60000x60000 is 3.6 billion,
  // above the limit of 104,857,600.
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(vips_image_get_width(header.get())) * vips_image_get_height(header.get());
  if (pixels > kPicturePixelLimit) {
    // The reason begins with "claims"; zim_source relies on that prefix to tell this refusal apart
    // from decoding failures.
    result.reason = "claims " + std::to_string(vips_image_get_width(header.get())) + "x" +
                    std::to_string(vips_image_get_height(header.get())) + " pixels";
    return result;
  }
  // The header image is released before the full decode starts.
  header.reset();

  VipsImage* made = nullptr;
  // The height bound is VIPS_MAX_COORD, so only the width limits the result, and VIPS_SIZE_DOWN
  // never enlarges: 1600x1200 becomes 800x600 at maxWidth 800, while 400x300 stays the same.
  if (vips_thumbnail_buffer(const_cast<char*>(bytes.data()), bytes.size(), &made, maxWidth, "height",
                            VIPS_MAX_COORD, "size", VIPS_SIZE_DOWN, nullptr) != 0) {
    result.reason = TakeVipsError();
    return result;
  }
  Image image(made);
  if (vips_image_hasalpha(image.get())) {
    VipsArrayDouble* white = vips_array_double_newv(3, 255.0, 255.0, 255.0);
    // On failure `made` is not taken over, and `image` still owns the previous picture.
    const int failed = vips_flatten(image.get(), &made, "background", white, nullptr);
    // The background array is released whether or not the flatten succeeded.
    vips_area_unref(VIPS_AREA(white));
    if (failed != 0) {
      result.reason = TakeVipsError();
      return result;
    }
    image.reset(made);
  }
  if (vips_colourspace(image.get(), &made, VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
    result.reason = TakeVipsError();
    return result;
  }
  image.reset(made);
  // Pictures with wider samples, such as 16-bit PNGs, are cast to 8 bits before the JPEG is saved.
  if (vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
    if (vips_cast_uchar(image.get(), &made, nullptr) != 0) {
      result.reason = TakeVipsError();
      return result;
    }
    image.reset(made);
  }
  void* buffer = nullptr;
  std::size_t length = 0;
  if (vips_jpegsave_buffer(image.get(), &buffer, &length, "Q", 85, "strip", TRUE, nullptr) != 0) {
    result.reason = TakeVipsError();
    return result;
  }
  // The bytes are copied into the result, and the buffer libvips allocated is then freed with
  // g_free.
  result.jpeg.assign(static_cast<const char*>(buffer), length);
  g_free(buffer);
  // The size reported is that of the final, scaled image.
  result.width = vips_image_get_width(image.get());
  result.height = vips_image_get_height(image.get());
  result.ok = true;
  return result;
}

}  // namespace vellumar::import
