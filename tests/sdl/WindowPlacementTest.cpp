// Where the window opens: the largest 16:9 window the display's usable area holds,
// centred, frame and all; a remembered place kept, fitted or dropped by the displays
// there are now; the file's text read back, and anything else refused.
#ifdef PI_HAVE_SDL
#include "sdl/WindowPlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using front::Frame;
using front::ScreenRect;
using front::WindowPlacement;

// The expected sizes are worked by hand: the frame is taken off the usable area, the tighter side
// sets the scale, and the other side is rounded down. Under the 27-point panel, height 1053 gives
// width 1872, and half of the 48 points left over gives x = 24.
TEST(WindowPlacement, TheFirstWindowIsTheLargest16By9ThatFitsCentred) {
  struct Case {
    const char* what;
    ScreenRect usable;
    // The first number is the top edge. With {30, 2, 2, 2}, 800 x 600 leaves 796 x 568; 796 * 9 /
    // 16 rounds down to 447, and y is 30 + 121 / 2, rounded down to 90.
    Frame frame;
    // The picture's own area without the frame. It may start at negative coordinates, because the
    // smallest size, 320 x 180, is kept even where the display cannot hold it.
    ScreenRect window;
  } cases[] = {
      {"800 x 600", {0, 0, 800, 600}, {}, {0, 75, 800, 450}},
      {"1280 x 720", {0, 0, 1280, 720}, {}, {0, 0, 1280, 720}},
      {"1920 x 1080", {0, 0, 1920, 1080}, {}, {0, 0, 1920, 1080}},
      {"1920 x 1080 under a 27-point panel", {0, 27, 1920, 1053}, {}, {24, 27, 1872, 1053}},
      {"800 x 600 with a title bar", {0, 0, 800, 600}, {30, 2, 2, 2}, {2, 90, 796, 447}},
      {"1366 x 768 with a title bar and a panel", {0, 32, 1366, 736}, {37, 0, 0, 0}, {62, 69, 1242, 699}},
      {"a second display to the right", {1920, 0, 1280, 1024}, {}, {1920, 152, 1280, 720}},
      {"a display smaller than the smallest window", {0, 0, 200, 100}, {}, {-60, -40, 320, 180}},
  };
  for (const Case& c : cases) {
    const ScreenRect w = front::fitWindow(c.usable, c.frame);
    EXPECT_EQ(w, c.window) << c.what << ": " << w.x << "," << w.y << " " << w.w << "x" << w.h;
    // 16:9 to the point
    EXPECT_LE(std::abs(w.w * 9 - w.h * 16), 16) << c.what;
  }
}

TEST(WindowPlacement, ARememberedPlaceIsKeptFittedMovedBackOrDropped) {
  const std::vector<ScreenRect> one{{0, 0, 1920, 1080}};
  // The second display begins where the first ends, so a window at x = 2000 lies on the second
  // alone and has no place once that is gone.
  const std::vector<ScreenRect> two{{0, 0, 1920, 1080}, {1920, 0, 1280, 720}};
  const std::vector<ScreenRect> small{{0, 0, 800, 600}};
  struct Case {
    const char* what;
    WindowPlacement saved;
    std::vector<ScreenRect> displays;
    // Empty when the saved place is dropped. A window past the right edge keeps its size and
    // moves: 1920 - 640 gives x = 1280. One too large is fitted and centred anew, but one below
    // the smallest size is dropped, not enlarged.
    std::optional<WindowPlacement> placed;
  } cases[] = {
      {"as it was", {{100, 80, 1280, 720}, false}, one, WindowPlacement{{100, 80, 1280, 720}, false}},
      {"full screen stays full screen", {{100, 80, 1280, 720}, true}, one, WindowPlacement{{100, 80, 1280, 720}, true}},
      {"on the second display", {{2000, 50, 960, 540}, false}, two, WindowPlacement{{2000, 50, 960, 540}, false}},
      {"the second display is gone", {{2000, 50, 960, 540}, false}, one, std::nullopt},
      {"larger than the display now", {{0, 0, 1920, 1080}, false}, small, WindowPlacement{{0, 75, 800, 450}, false}},
      {"hanging off the right edge", {{1500, 100, 640, 360}, false}, one, WindowPlacement{{1280, 100, 640, 360}, false}},
      {"smaller than the smallest window", {{10, 10, 100, 50}, false}, one, std::nullopt},
      {"no display", {{10, 10, 640, 360}, false}, {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(front::restorePlacement(c.saved, c.displays), c.placed) << c.what;
}

TEST(WindowPlacement, TheFileReadsBackAndAnythingElseIsRefused) {
  const WindowPlacement p{{-40, 27, 1872, 1053}, true};
  EXPECT_EQ(front::parsePlacement(front::formatPlacement(p)), p);
  // Carriage returns, blank lines, notes and a missing last newline are all accepted.
  EXPECT_EQ(front::parsePlacement("x 1\r\ny 2\n\n# a note\nwidth 640\nheight 360\nfullscreen 0"),
            (WindowPlacement{{1, 2, 640, 360}, false}));
  // Every key must appear exactly once, so even a repeated equal value is refused. The x of
  // -99999999 would fit a 32-bit int, so this case needs a range check beyond overflow.
  for (const char* bad : {"", "# nothing", "x 1\ny 2\nwidth 640\nheight 360",
                          "x 1\ny 2\nwidth 640\nheight 360\nfullscreen yes",
                          "x 1\ny 2\nwidth 640\nheight 360\nfullscreen 2",
                          "x 1.5\ny 2\nwidth 640\nheight 360\nfullscreen 0",
                          "x 1\nx 1\ny 2\nwidth 640\nheight 360\nfullscreen 0",
                          "x 1\ny 2\nwidth 640\nheight 360\nfullscreen 0\ndepth 3",
                          "x 1\ny 2\nwidth 0\nheight 360\nfullscreen 0",
                          "x 1\ny 2\nwidth 99999999999\nheight 360\nfullscreen 0",
                          "x -99999999\ny 2\nwidth 640\nheight 360\nfullscreen 0",
                          "x  1\ny 2\nwidth 640\nheight 360\nfullscreen 0", "{\"x\":1}"})
    EXPECT_FALSE(front::parsePlacement(bad).has_value()) << bad;
}

}  // namespace
#endif
