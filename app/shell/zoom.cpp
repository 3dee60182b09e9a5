/*
 * Steps through the sorted zoom table to the nearest level above or below a given one, clamping at
 * either end.
 */
#include "app/shell/zoom.h"

namespace vellumar {

int NextZoom(int percent, int direction) {
  if (direction > 0) {
    for (const int step : kZoomSteps) {
      if (step > percent) return step;
    }
    return kZoomSteps[std::size(kZoomSteps) - 1];
  }
  // A zero or negative direction searches downward: 105 gives 100, and 40 gives 50.
  for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
    if (*it < percent) return *it;
  }
  return kZoomSteps[0];
}

}  // namespace vellumar
