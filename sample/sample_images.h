#pragma once
// The pictures of the sample: drawn here, pixel by pixel, and encoded as JPEG, so the sample needs
// no picture files from anywhere and comes out the same on every build.
#include <cstdint>
#include <string>
#include <vector>

#include "sample/foldoc.h"

namespace vellumar::sample {

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3, rows top to bottom

  Canvas(int w, int h, std::uint32_t background);
  void Set(int x, int y, std::uint32_t colour);
  // Mixes `colour` over the pixel with coverage 0..1.
  void Blend(int x, int y, std::uint32_t colour, double coverage);
  void Line(double x0, double y0, double x1, double y1, double thickness, std::uint32_t colour);
  void Disc(double cx, double cy, double radius, std::uint32_t colour);
  void Rect(int x, int y, int w, int h, std::uint32_t colour);
};

// Baseline JPEG of the canvas at the given quality. Throws std::runtime_error on failure.
std::string EncodeJpeg(const Canvas& canvas, int quality = 88);

// The pictures and the dictionary headwords whose articles show them.
std::vector<SampleImage> MakeSampleImages();

}  // namespace vellumar::sample
