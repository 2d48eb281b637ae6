// Where a script's `leave` line puts the pointer: the same rule in the test
// host, the renderer and the live window.
#include <gtest/gtest.h>

#include "eventscript/EventScript.h"

namespace selv::eventscript {
namespace {

TEST(LeavePoint, TheScreensCornerElseBesideTheWindowOnTheScreen) {
  struct Case {
    const char* name;
    int left, top, right, bottom;
    int x, y;
  };
  const Case cases[] = {
      {"a window away from the corner", 100, 100, 375, 216, 1023, 767},
      {"a window on the corner: left of it", 800, 700, 1075, 816, 750, 700},
      {"a window along the bottom edge: above it", 0, 700, 1024, 768, 0, 650},
      {"the corner's pixel is the window's last one", 749, 652, 1024, 768, 699, 652},
      {"the window ends just before the corner", 749, 652, 1023, 767, 1023, 767},
  };
  for (const Case& c : cases) {
    const PointerPlace p = LeavePoint(c.left, c.top, c.right, c.bottom, 1024, 768);
    EXPECT_EQ(p.x, c.x) << c.name;
    EXPECT_EQ(p.y, c.y) << c.name;
  }
}

}  // namespace
}  // namespace selv::eventscript
