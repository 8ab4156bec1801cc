// Window placement: the first fit, the restore onto the displays there are, the file.
#include "sdl/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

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
  nlohmann::ordered_json j;
  j["x"] = p.rect.x;
  j["y"] = p.rect.y;
  j["width"] = p.rect.w;
  j["height"] = p.rect.h;
  j["fullscreen"] = p.fullscreen;
  return j.dump() + "\n";
}

std::optional<WindowPlacement> parsePlacement(std::string_view text) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto whole = [&](const char* key) -> std::optional<int> {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    const int64_t v = it->get<int64_t>();
    if (v <= -kLargest || v >= kLargest) return std::nullopt;
    return static_cast<int>(v);
  };
  const auto x = whole("x"), y = whole("y"), w = whole("width"), h = whole("height");
  const auto fs = j.find("fullscreen");
  if (!x || !y || !w || !h || fs == j.end() || !fs->is_boolean()) return std::nullopt;
  WindowPlacement p;
  p.rect = {*x, *y, *w, *h};
  p.fullscreen = fs->get<bool>();
  if (!sane(p.rect)) return std::nullopt;
  return p;
}

}  // namespace front
