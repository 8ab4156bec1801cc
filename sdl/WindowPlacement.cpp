// Window placement: the first fit, the restore onto the displays there are, the file.
#include "sdl/WindowPlacement.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace front {
namespace {
// Any window or display larger than this is no real one.
constexpr int kLargest = 1 << 15;

bool sane(const ScreenRect& r) noexcept {
  return r.w > 0 && r.h > 0 && r.w <= kLargest && r.h <= kLargest && r.x > -kLargest && r.x < kLargest &&
         r.y > -kLargest && r.y < kLargest;
}
}  // namespace

ScreenRect fitWindow(const ScreenRect& usable, const Frame& frame) noexcept {
  const int roomW = std::max(kMinWindowWidth, usable.w - frame.left - frame.right);
  const int roomH = std::max(kMinWindowHeight, usable.h - frame.top - frame.bottom);
  // 16:9 by whole points: the width follows the height where the width has room
  int w = roomW, h = static_cast<int>(static_cast<int64_t>(roomW) * 9 / 16);
  if (h > roomH) {
    h = roomH;
    w = static_cast<int>(static_cast<int64_t>(roomH) * 16 / 9);
  }
  w = std::max(w, kMinWindowWidth);
  h = std::max(h, kMinWindowHeight);
  // the whole window, frame and all, centred
  const int outerW = w + frame.left + frame.right, outerH = h + frame.top + frame.bottom;
  return {usable.x + (usable.w - outerW) / 2 + frame.left, usable.y + (usable.h - outerH) / 2 + frame.top, w, h};
}

std::optional<WindowPlacement> restorePlacement(const WindowPlacement& saved, std::span<const ScreenRect> displays,
                                                const Frame& frame) noexcept {
  const ScreenRect& r = saved.rect;
  if (!sane(r) || r.w < kMinWindowWidth || r.h < kMinWindowHeight) return std::nullopt;
  // the display that holds most of its top edge (where the title bar is)
  const ScreenRect* best = nullptr;
  int bestOverlap = 0;
  for (const ScreenRect& d : displays) {
    if (!sane(d) || r.y < d.y - frame.top || r.y >= d.y + d.h) continue;
    const int overlap = std::min(r.x + r.w, d.x + d.w) - std::max(r.x, d.x);
    if (overlap > bestOverlap) {
      best = &d;
      bestOverlap = overlap;
    }
  }
  // enough of the title bar to take hold of
  if (!best || bestOverlap < std::min(64, r.w)) return std::nullopt;
  const ScreenRect& d = *best;
  WindowPlacement p = saved;
  const int roomW = d.w - frame.left - frame.right, roomH = d.h - frame.top - frame.bottom;
  if (r.w > roomW || r.h > roomH) {
    p.rect = fitWindow(d, frame);
    return p;
  }
  // wholly on the display, its frame included
  p.rect.x = std::clamp(r.x, d.x + frame.left, d.x + d.w - frame.right - r.w);
  p.rect.y = std::clamp(r.y, d.y + frame.top, d.y + d.h - frame.bottom - r.h);
  return p;
}

std::string formatPlacement(const WindowPlacement& p) {
  return "# where the window of Planet Idle was left\n"
         "x " + std::to_string(p.rect.x) + "\ny " + std::to_string(p.rect.y) + "\nwidth " + std::to_string(p.rect.w) +
         "\nheight " + std::to_string(p.rect.h) + "\nfullscreen " + (p.fullscreen ? "1" : "0") + "\n";
}

std::optional<WindowPlacement> parsePlacement(std::string_view text) {
  // "name number" lines, each of the five names once; '#' starts a comment line
  static constexpr std::array<std::string_view, 5> kNames{"x", "y", "width", "height", "fullscreen"};
  std::array<std::optional<int64_t>, 5> values{};
  while (!text.empty()) {
    const size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const size_t sp = line.find(' ');
    if (sp == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, sp), number = line.substr(sp + 1);
    const auto at = std::find(kNames.begin(), kNames.end(), name);
    if (at == kNames.end()) return std::nullopt;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    if (ec != std::errc() || end != number.data() + number.size() || number.empty()) return std::nullopt;
    auto& slot = values[static_cast<size_t>(at - kNames.begin())];
    if (slot) return std::nullopt;
    slot = v;
  }
  for (const auto& v : values)
    if (!v || *v <= -kLargest || *v >= kLargest) return std::nullopt;
  if (*values[4] != 0 && *values[4] != 1) return std::nullopt;
  WindowPlacement p;
  p.rect = {static_cast<int>(*values[0]), static_cast<int>(*values[1]), static_cast<int>(*values[2]),
            static_cast<int>(*values[3])};
  p.fullscreen = *values[4] == 1;
  if (!sane(p.rect)) return std::nullopt;
  return p;
}

}  // namespace front
