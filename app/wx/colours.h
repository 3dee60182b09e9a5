#pragma once
// Colour tables of the top and bottom panels and of the toolbar buttons.
#include <wx/colour.h>

#include <cstdint>

namespace vellumar {

// From the usual 0xRRGGBB notation.
inline wxColour Rgb(std::uint32_t rgb) {
  return wxColour(static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                  static_cast<unsigned char>(rgb));
}

struct PanelColours {
  std::uint32_t face, gradient, light, dark;
};

// A panel whose face is dark (the night set) takes light caption text.
inline constexpr bool IsDarkPanel(const PanelColours& colours) {
  const std::uint32_t f = colours.face;
  return ((f >> 16 & 0xFF) * 299 + (f >> 8 & 0xFF) * 587 + (f & 0xFF) * 114) / 1000 < 128;
}
inline constexpr std::uint32_t kNightPanelText = 0xE8EDF3;

struct ButtonColours {
  std::uint32_t face, gradient, light, dark, border;
};

struct ButtonScheme {
  ButtonColours normal, hover, pressed;
};

// csSky: both panels.
inline constexpr PanelColours kSkyPanel{0xFFFFFF, 0xC1E0FF, 0x4D96F0, 0x0059B3};
// The panels on a desktop that prefers a dark appearance: the same gradient and edges, from a
// slate grey at the top to a night blue at the bottom.
inline constexpr PanelColours kNightPanel{0x4A5566, 0x1A2638, 0x6F89AD, 0x0B1320};

// csNeoGrass: the four command buttons.
inline constexpr ButtonScheme kNeoGrass{{0xE8F9DD, 0x8EDF5E, 0xDBF5CB, 0x5CB924, 0x376F15},
                                        {0xD2F2BF, 0x77D83D, 0xCBF0B5, 0x59B423, 0x3D7917},
                                        {0x83DC4E, 0xA6E680, 0x3E7D17, 0xACE789, 0x397416}};

// csNeoSun: minimize.
inline constexpr ButtonScheme kNeoSun{{0xFFFFF0, 0xF9D820, 0xFFFFF2, 0xBBBB00, 0x646400},
                                      {0xFFFCD5, 0xDCBC05, 0xFFFFCC, 0xA6A600, 0x646400},
                                      {0xF5D105, 0xFBF066, 0x848400, 0xFFF366, 0x646400}};

// csNeoSky: maximize / restore.
inline constexpr ButtonScheme kNeoSky{{0xDDEEFF, 0x6CB6FF, 0xD9ECFF, 0x51A8FF, 0x0059B3},
                                      {0xD7EBFF, 0x46A3FF, 0xCAE4FF, 0x3E9EFF, 0x0059B3},
                                      {0x66B3FF, 0x9DCEFF, 0x3E9EFF, 0xA8D3FF, 0x0059B3}};

// csNeoRose: close.
inline constexpr ButtonScheme kNeoRose{{0xFFE8E8, 0xFF9595, 0xFFDDDD, 0xFF8282, 0x9D0000},
                                       {0xFFDFDF, 0xFF7777, 0xFFD7D7, 0xFF6A6A, 0x9D0000},
                                       {0xFFA6A6, 0xFFB9B9, 0xFF5E5E, 0xFFCECE, 0x9D0000}};

}  // namespace vellumar
