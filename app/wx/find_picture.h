#pragma once
// The find button's picture: a white text field with a blue caret and a small magnifier over its
// lower right corner, drawn in a 16 x 16 square.
#include <wx/graphics.h>

namespace vellumar {

void DrawFindPicture(wxGraphicsContext& gc);

}  // namespace vellumar
