#pragma once
// The pictures of the command buttons, drawn in code so the executable needs no files.
#include <wx/dc.h>

namespace vellumar {

enum class Picture {
  None,
  Subjects,  // three overlapping balls, red, green and blue, 16 x 16
  Titles,    // a blue arrow pointing down with a green plus sign, 16 x 16
  Search,    // a magnifying glass, 16 x 16
  Random,    // a blue die, 24 x 24
  Find,      // a text field with a caret and a small magnifier, 16 x 16 (find_picture.cpp)
  Back,      // a blue arrow pointing left, 16 x 16
  Forward,   // a blue arrow pointing right, 16 x 16
  Up,        // a blue arrow pointing up, 16 x 16 (previous match)
  Down,      // a blue arrow pointing down, 16 x 16 (next match)
};

// Draws `picture` centred on `area`; what falls outside `area` is clipped. A dimmed picture is drawn
// in greys, the look of a command that cannot run now.
void DrawPicture(wxDC& dc, Picture picture, const wxRect& area, bool dimmed = false);

}  // namespace vellumar
