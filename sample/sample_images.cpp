/*
 * Draws the sample's eight pictures into in-memory RGB canvases and encodes each one as JPEG
 * through libjpeg. Canvas keeps packed 8-bit RGB rows: Set writes one pixel and ignores any pixel
 * off the canvas, and Blend mixes a colour in by a coverage fraction. Line and Disc turn a pixel
 * centre's distance from the shape into coverage, so their edges are smoothed. Each picture
 * function draws, encodes and returns a headword, a caption, the size and the JPEG bytes, and
 * MakeSampleImages calls them in a fixed order.
 */
#include "sample/sample_images.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace vellumar::sample {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::uint32_t Rgb(int r, int g, int b) {
  // Each channel is clamped before packing into 0xRRGGBB, so Rgb(300, -5, 128) gives 0xFF0080.
  auto clamp = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  return (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}

// Hue is in degrees and is wrapped into 0..360 even when negative; saturation and value run from 0
// to 1. Example: Hsv(120, 1, 1) has c = 1 and x = 0, takes the third branch, and gives pure green,
// Rgb(0, 255, 0).
std::uint32_t Hsv(double h, double s, double v) {
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360.0;
  const double c = v * s;
  const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2.0) - 1));
  const double m = v - c;
  double r = 0, g = 0, b = 0;
  if (h < 60) {
    r = c;
    g = x;
  } else if (h < 120) {
    r = x;
    g = c;
  } else if (h < 180) {
    g = c;
    b = x;
  } else if (h < 240) {
    g = x;
    b = c;
  } else if (h < 300) {
    r = x;
    b = c;
  } else {
    r = c;
    b = x;
  }
  return Rgb(static_cast<int>(std::lround((r + m) * 255)), static_cast<int>(std::lround((g + m) * 255)),
             static_cast<int>(std::lround((b + m) * 255)));
}

// Installed as libjpeg's error_exit, so a library failure throws instead of ending the process.
// The guard in EncodeJpeg then destroys the compressor as the stack unwinds.
[[noreturn]] void ThrowJpegError(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX] = {};
  (*info->err->format_message)(info, message);
  throw std::runtime_error(std::string("libjpeg: ") + message);
}

struct CompressGuard {
  jpeg_compress_struct* info;
  ~CompressGuard() { jpeg_destroy_compress(info); }
};

struct FreeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};

SampleImage Mandelbrot() {
  Canvas c(320, 240, 0);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      // Pixels map to real parts -2.2..0.8 and imaginary parts -1.125..1.125, a 4:3 window
      // matching the 320 by 240 canvas.
      const double cr = -2.2 + 3.0 * x / c.width;
      const double ci = -1.125 + 2.25 * y / c.height;
      double zr = 0, zi = 0;
      int n = 0;
      constexpr int kMax = 200;
      while (n < kMax && zr * zr + zi * zi < 4.0) {
        const double t = zr * zr - zi * zi + cr;
        zi = 2 * zr * zi + ci;
        zr = t;
        ++n;
      }
      // Points still bounded after 200 steps are black. Points that escape get a hue rising 6
      // degrees per step and a brightness of 0.15 + n/24, which is full from n = 21 on; for
      // example, n = 3 gives hue 238 and value 0.275.
      c.Set(x, y, n == kMax ? 0 : Hsv(220.0 + 6.0 * n, 0.75, std::min(1.0, 0.15 + n / 24.0)));
    }
  }
  return {"mandelbrot set",
          "The Mandelbrot set in the Argand diagram, real part -2.2 to 0.8; points outside coloured by how "
          "quickly they escape.",
          c.width, c.height, EncodeJpeg(c)};
}

SampleImage Sierpinski() {
  Canvas c(256, 256, Rgb(250, 248, 240));
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Pascal's triangle modulo 2: a cell is set when its row has all bits of its column.
      const int row = y;
      // Shifts each row right by half its missing width, so the triangle is centred. Row 4 sets
      // only columns 0 and 4, matching 1 4 6 4 1 modulo two.
      const int col = x - (255 - row) / 2;
      if (col >= 0 && col <= row && (col & (row - col)) == 0) c.Set(x, y, Hsv(20.0 + row * 0.6, 0.8, 0.7));
    }
  }
  return {"fractal", "The Sierpinski triangle: Pascal's triangle modulo two, a self-similar fractal.",
          c.width, c.height, EncodeJpeg(c)};
}

SampleImage Life() {
  constexpr int kCells = 24;
  constexpr int kSize = 10;
  std::vector<int> grid(kCells * kCells, 0);
  // A glider, a blinker and a block, then a few generations.
  const int glider[][2] = {{1, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
  // Cells are stored row by row at y * 24 + x. The glider is placed two cells in from the corner,
  // the blinker on row 16 at columns 15 to 17, and the block at columns 17 and 18 of rows 5 and 6.
  for (const auto& g : glider) grid[(g[1] + 2) * kCells + g[0] + 2] = 1;
  for (int i = 0; i < 3; ++i) grid[16 * kCells + 15 + i] = 1;
  grid[5 * kCells + 17] = grid[5 * kCells + 18] = grid[6 * kCells + 17] = grid[6 * kCells + 18] = 1;
  for (int generation = 0; generation < 8; ++generation) {
    std::vector<int> nextGrid(grid.size(), 0);
    for (int y = 0; y < kCells; ++y) {
      for (int x = 0; x < kCells; ++x) {
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            // Neighbours wrap round at the edges, so the grid is a torus.
            const int xx = (x + dx + kCells) % kCells;
            const int yy = (y + dy + kCells) % kCells;
            n += grid[yy * kCells + xx];
          }
        }
        const int alive = grid[y * kCells + x];
        nextGrid[y * kCells + x] = (n == 3 || (alive != 0 && n == 2)) ? 1 : 0;
      }
    }
    grid = std::move(nextGrid);
  }
  // Ten-pixel cells are coloured in their nine inner pixels, leaving one-pixel grid lines; the
  // extra pixel closes the right and bottom edges, giving 241 by 241.
  Canvas c(kCells * kSize + 1, kCells * kSize + 1, Rgb(200, 200, 190));
  for (int y = 0; y < kCells; ++y) {
    for (int x = 0; x < kCells; ++x) {
      c.Rect(x * kSize + 1, y * kSize + 1, kSize - 1, kSize - 1,
             grid[y * kCells + x] != 0 ? Rgb(30, 90, 40) : Rgb(245, 245, 235));
    }
  }
  return {"life", "Life after eight generations: a glider on its way, a blinker and a block.", c.width,
          c.height, EncodeJpeg(c)};
}

SampleImage Dithering() {
  Canvas c(256, 160, 0);
  constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int level = x;
      if (y < 80) {
        c.Set(x, y, Rgb(level, level, level));
      } else {
        // Scaled up 2x so the pattern survives the JPEG encoding.
        const int threshold = kBayer[(y / 2) % 4][(x / 2) % 4] * 16 + 8;
        c.Set(x, y, level > threshold ? Rgb(255, 255, 255) : 0);
      }
    }
  }
  return {"dithering",
          "A grey ramp (top) and the same ramp with ordered dithering, black and white only (bottom).",
          c.width, c.height, EncodeJpeg(c)};
}

SampleImage HsvPlane() {
  Canvas c(360, 200, 0);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 360; ++x) {
      // At y = 0 saturation is 0, so the row is white all across. At y = 100 colours are full, and
      // at y = 199 value is 0.01, almost black.
      const double v = y < 100 ? 1.0 : 1.0 - (y - 100) / 100.0;
      const double s = y < 100 ? y / 100.0 : 1.0;
      c.Set(x, y, Hsv(x, s, v));
    }
  }
  return {"hsv",
          "Hue from 0 to 360 degrees across; saturation rising in the top half, value falling in the bottom "
          "half.",
          c.width, c.height, EncodeJpeg(c)};
}

SampleImage AntiAliasing() {
  constexpr int kZoom = 8;
  constexpr int kPixels = 24;
  // Two 24-cell grids zoomed eightfold, with a gap of one zoom width between them: 392 by 192
  // pixels.
  Canvas c(2 * kPixels * kZoom + kZoom, kPixels * kZoom, Rgb(255, 255, 255));
  // The same line at low resolution, sampled once per pixel (left) and by coverage (right).
  for (int side = 0; side < 2; ++side) {
    for (int py = 0; py < kPixels; ++py) {
      for (int px = 0; px < kPixels; ++px) {
        double coverage = 0;
        if (side == 0) {
          // The line is y = 2 + 0.45x with a band of half-width 0.75. The left side tests only the
          // pixel centre, so each cell is either fully set or empty.
          coverage = std::fabs(py + 0.5 - (2.0 + 0.45 * (px + 0.5))) < 0.75 ? 1.0 : 0.0;
        } else {
          int inside = 0;
          for (int sy = 0; sy < 4; ++sy) {
            for (int sx = 0; sx < 4; ++sx) {
              const double xx = px + (sx + 0.5) / 4, yy = py + (sy + 0.5) / 4;
              inside += std::fabs(yy - (2.0 + 0.45 * xx)) < 0.75 ? 1 : 0;
            }
          }
          // The right side counts how many of 4 by 4 samples fall inside the band; 12 of 16 gives
          // coverage 0.75 and grey lround(63.75) = 64.
          coverage = inside / 16.0;
        }
        const int grey = static_cast<int>(std::lround(255 * (1 - coverage)));
        // Each cell is drawn one pixel short of its zoom size, leaving white grid lines.
        c.Rect(side * (kPixels * kZoom + kZoom) + px * kZoom, py * kZoom, kZoom - 1, kZoom - 1,
               Rgb(grey, grey, grey));
      }
    }
  }
  return {"anti-aliasing",
          "One line drawn on a coarse grid: jagged with one sample per pixel (left), smoothed by coverage "
          "(right).",
          c.width, c.height, EncodeJpeg(c)};
}

SampleImage BinaryTree() {
  Canvas c(320, 200, Rgb(252, 250, 244));
  struct Node {
    double x, y;
  };
  std::vector<Node> nodes;
  for (int level = 0; level < 4; ++level) {
    const int count = 1 << level;
    for (int i = 0; i < count; ++i) nodes.push_back({320.0 * (i + 0.5) / count, 24.0 + level * 50.0});
  }
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    // Nodes are stored level by level in heap order, so node i's parent is (i - 1) / 2, and 15
    // nodes fill four levels.
    const Node& parent = nodes[(i - 1) / 2];
    c.Line(parent.x, parent.y, nodes[i].x, nodes[i].y, 2.0, Rgb(90, 80, 60));
  }
  // Discs are drawn after all edges so they cover the line ends. The 11-pixel dark disc under the
  // 9-pixel fill leaves a two-pixel rim, and the root gets a colour of its own.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    c.Disc(nodes[i].x, nodes[i].y, 11.0, Rgb(60, 50, 30));
    c.Disc(nodes[i].x, nodes[i].y, 9.0, i == 0 ? Rgb(201, 166, 74) : Rgb(120, 160, 200));
  }
  return {"binary tree", "A complete binary tree of depth three: every node has at most two children.",
          c.width, c.height, EncodeJpeg(c)};
}

SampleImage SineWave() {
  Canvas c(360, 180, Rgb(255, 255, 255));
  for (int x = 0; x <= 360; x += 45) c.Line(x, 0, x, 180, 1.0, Rgb(225, 225, 235));
  c.Line(0, 90, 360, 90, 1.5, Rgb(120, 120, 140));
  double px = 0, py = 90;
  for (int x = 1; x <= 360; ++x) {
    // A period of 180 pixels puts two periods across the 360-pixel width, with amplitude 70 around
    // the axis at y = 90. Each step joins the previous point with a short thick segment.
    const double y = 90 - 70 * std::sin(2 * kPi * x / 180.0);
    c.Line(px, py, x, y, 3.0, Rgb(27, 94, 158));
    px = x;
    py = y;
  }
  return {"sine wave", "Two periods of a sine wave; grid lines every 45 degrees.", c.width, c.height,
          EncodeJpeg(c)};
}

}  // namespace

Canvas::Canvas(int w, int h, std::uint32_t background)
    : width(w), height(h), rgb(static_cast<std::size_t>(w * h * 3)) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) Set(x, y, background);
  }
}

void Canvas::Set(int x, int y, std::uint32_t colour) {
  // Pixels off the canvas are ignored, which lets Line, Disc and Rect draw past the edges without
  // bounds checks of their own.
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  rgb[at] = static_cast<std::uint8_t>(colour >> 16);
  rgb[at + 1] = static_cast<std::uint8_t>(colour >> 8);
  rgb[at + 2] = static_cast<std::uint8_t>(colour);
}

void Canvas::Blend(int x, int y, std::uint32_t colour, double coverage) {
  if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) return;
  coverage = std::min(coverage, 1.0);
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  for (int k = 0; k < 3; ++k) {
    const double target = static_cast<double>((colour >> (16 - 8 * k)) & 0xFF);
    // Mixes each channel linearly: a channel at 255 blended toward 0 at coverage 0.25 becomes
    // lround(191.25) = 191.
    rgb[at + k] = static_cast<std::uint8_t>(std::lround(rgb[at + k] + (target - rgb[at + k]) * coverage));
  }
}

void Canvas::Line(double x0, double y0, double x1, double y1, double thickness, std::uint32_t colour) {
  const int minX = static_cast<int>(std::floor(std::min(x0, x1) - thickness));
  const int maxX = static_cast<int>(std::ceil(std::max(x0, x1) + thickness));
  const int minY = static_cast<int>(std::floor(std::min(y0, y1) - thickness));
  const int maxY = static_cast<int>(std::ceil(std::max(y0, y1) + thickness));
  const double dx = x1 - x0, dy = y1 - y0;
  const double length2 = dx * dx + dy * dy;
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      // Projects each pixel centre onto the segment, clamped to its ends, so the stroke has round
      // caps; a zero-length segment becomes a dot.
      double t = length2 > 0 ? ((cx - x0) * dx + (cy - y0) * dy) / length2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      const double ex = x0 + t * dx - cx, ey = y0 + t * dy - cy;
      const double distance = std::sqrt(ex * ex + ey * ey);
      // Coverage falls linearly across one pixel at the edge. With thickness 2, a centre 0.5 away
      // is fully covered and one 1.5 away is not covered at all.
      Blend(x, y, colour, thickness / 2 + 0.5 - distance);
    }
  }
}

void Canvas::Disc(double cx, double cy, double radius, std::uint32_t colour) {
  for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); ++y) {
    for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1); ++x) {
      const double ex = x + 0.5 - cx, ey = y + 0.5 - cy;
      Blend(x, y, colour, radius + 0.5 - std::sqrt(ex * ex + ey * ey));
    }
  }
}

void Canvas::Rect(int x, int y, int w, int h, std::uint32_t colour) {
  for (int yy = y; yy < y + h; ++yy) {
    // A zero or negative width or height draws nothing; parts off the canvas are clipped by Set.
    for (int xx = x; xx < x + w; ++xx) Set(xx, yy, colour);
  }
}

std::string EncodeJpeg(const Canvas& canvas, int quality) {
  if (canvas.width <= 0 || canvas.height <= 0) throw std::runtime_error("empty picture");
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error handler is set before jpeg_create_compress so that its failures throw too. The guard
  // is made right after, so any later throw destroys the compressor.
  info.err = jpeg_std_error(&errors);
  errors.error_exit = ThrowJpegError;
  jpeg_create_compress(&info);
  const CompressGuard guard{&info};
  unsigned char* raw = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &raw, &size);
  info.image_width = static_cast<JDIMENSION>(canvas.width);
  info.image_height = static_cast<JDIMENSION>(canvas.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the colour fields must be set first. Quality is
  // applied with baseline tables forced.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row =
        const_cast<JSAMPROW>(&canvas.rgb[static_cast<std::size_t>(info.next_scanline) * canvas.width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // raw and size are complete only after jpeg_finish_compress. The bytes are copied into the
  // result, and the buffer is released with std::free when `owned` goes out of scope.
  const std::unique_ptr<unsigned char, FreeDeleter> owned(raw);
  return std::string(reinterpret_cast<const char*>(raw), size);
}

std::vector<SampleImage> MakeSampleImages() {
  return {Mandelbrot(), Sierpinski(),   Life(),       Dithering(),
          HsvPlane(),   AntiAliasing(), BinaryTree(), SineWave()};
}

}  // namespace vellumar::sample
