#pragma once
// The page zoom's steps, in per cent, as web browsers offer them.
#include <iterator>

namespace vellumar {

inline constexpr int kZoomSteps[] = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
inline constexpr int kDefaultZoom = 100;

// The step after `percent` towards larger (`direction` > 0) or smaller (< 0) pages; at either end
// the end itself. A level between two steps moves to the nearer step in the asked direction.
int NextZoom(int percent, int direction);

}  // namespace vellumar
