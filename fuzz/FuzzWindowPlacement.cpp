// Fuzz target for the window's placement file (window.txt in the data folder): any
// bytes give a placement of sane size and position or nothing, never a crash. A
// placement read writes back to a text that reads back the same, and restored onto
// the displays of a few desks it opens at least as large as the smallest window,
// wholly on a display that has room for it, where restoring it again leaves it.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sdl/WindowPlacement.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}

using front::Frame;
using front::ScreenRect;
using front::WindowPlacement;

bool roomy(const ScreenRect& d, const Frame& f) {
  return d.w - f.left - f.right >= front::kMinWindowWidth && d.h - f.top - f.bottom >= front::kMinWindowHeight;
}

bool inside(const ScreenRect& r, const ScreenRect& d, const Frame& f) {
  return r.x - f.left >= d.x && r.x + r.w + f.right <= d.x + d.w && r.y - f.top >= d.y &&
         r.y + r.h + f.bottom <= d.y + d.h;
}

void restoreOnto(const WindowPlacement& saved, std::span<const ScreenRect> displays, const Frame& frame) {
  const std::optional<WindowPlacement> p = front::restorePlacement(saved, displays, frame);
  if (!p) return;
  check(p->fullscreen == saved.fullscreen);
  check(p->rect.w >= front::kMinWindowWidth && p->rect.h >= front::kMinWindowHeight);
  bool fits = false;
  for (const ScreenRect& d : displays) fits = fits || (roomy(d, frame) && inside(p->rect, d, frame));
  bool allRoomy = true;
  for (const ScreenRect& d : displays) allRoomy = allRoomy && roomy(d, frame);
  // on desks where every display has room for the smallest window it lands on one
  if (allRoomy) check(fits);
  if (fits) check(front::restorePlacement(*p, displays, frame) == p);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<WindowPlacement> p = front::parsePlacement(text);
  if (!p) return 0;
  const ScreenRect& r = p->rect;
  check(r.w > 0 && r.h > 0 && r.w <= 1 << 15 && r.h <= 1 << 15);
  check(r.x > -(1 << 15) && r.x < 1 << 15 && r.y > -(1 << 15) && r.y < 1 << 15);
  check(front::parsePlacement(front::formatPlacement(*p)) == p);

  // A laptop under a top panel, two screens side by side (the left one lower), a
  // small old screen, one smaller than the smallest window, and a display exactly
  // where the window was.
  static const std::vector<std::vector<ScreenRect>> desks{
      {{0, 27, 1920, 1053}},
      {{0, 200, 1280, 1024}, {1280, 0, 2560, 1440}},
      {{0, 0, 800, 600}},
      {{-300, -150, 300, 150}},
      {},
  };
  static constexpr std::array<Frame, 2> frames{Frame{}, Frame{37, 2, 2, 2}};
  for (const Frame& f : frames) {
    for (const auto& desk : desks) restoreOnto(*p, desk, f);
    // (a display reaching past the largest position would put windows where no
    // file can hold them: no desk has one)
    const std::array<ScreenRect, 1> own{r};
    if (r.x + r.w < 1 << 15 && r.y + r.h < 1 << 15) restoreOnto(*p, own, f);
  }
  return 0;
}
