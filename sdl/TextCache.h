// Text pictures kept per Text component: laid out and rasterised only when what
// decides the glyphs changes (string, size, boldness, outline width, wrap width,
// alignment); recoloured (no new layout) only when the fill or outline colour does.
// A text that only fades keeps its picture and is faded as it is drawn.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ui.h"
#include "sdl/Fonts.h"
#include "sdl/PainterTarget.h"

namespace front {

// Everything that decides a text's pixels, in output pixels.
struct TextKey {
  std::string text;
  int pixelSize = 0;
  bool bold = false;
  int outline = 0;    // outline width, 0 = none
  int wrapWidth = 0;  // lines longer than this wrap at spaces; 0 = never
  eng::Align align = eng::Align::Center;
  friend bool operator==(const TextKey&, const TextKey&) = default;
};

// A laid-out text in its colours: the glyphs over their outline in one picture,
// `width` x `height` with a margin of the outline width all round.
struct TextImage {
  std::unique_ptr<Picture> picture;
  int width = 0;
  int height = 0;
  int margin = 0;
  // the alpha to draw the picture with: a fading text keeps its picture, coloured at
  // full strength, and fades as it is drawn
  uint8_t alpha = 255;
  [[nodiscard]] bool empty() const noexcept { return !picture; }
};

// Colours as the picture holds them: 8 bits a channel, R G B A.
using Rgba8 = uint32_t;
[[nodiscard]] Rgba8 toRgba8(const eng::Color& c) noexcept;

class TextCache {
 public:
  TextCache(PainterTarget& target, Fonts& fonts);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The picture of `owner`'s text with these settings and colours: the one already
  // made when they are those of its last call, or the same colours at another alpha
  // (drawn with TextImage::alpha); recoloured when the colours differ otherwise;
  // laid out afresh when the glyphs do. Without `layOut` (the frame has no time
  // left) a text whose glyphs changed keeps its old picture, or none, for a later
  // call to lay out; `postponed` then says so.
  const TextImage& get(const void* owner, const TextKey& key, Rgba8 fill, Rgba8 outline, bool layOut = true,
                       bool* postponed = nullptr);
  // Ends a frame: pictures no owner asked for during the last few seconds of frames
  // are freed (their texts were hidden or destroyed).
  void endFrame();
  void clear();

  // How many times a text was laid out and rasterised.
  [[nodiscard]] int renders() const noexcept { return renders_; }
  // How many times a picture was coloured in (after each layout and colour change;
  // not as a text fades).
  [[nodiscard]] int recolours() const noexcept { return recolours_; }
  [[nodiscard]] size_t size() const noexcept { return entries_.size(); }
  // The memory the pictures and their coverage masks take, in bytes.
  [[nodiscard]] size_t bytes() const noexcept;
  static constexpr uint64_t kIdleFrames = 180;

 private:
  struct Entry {
    TextKey key;
    TextImage image;
    std::vector<uint8_t> fillMask, outlineMask;  // coverage, width x height
    Rgba8 fill = 0, outline = 0;  // as last asked for
    Rgba8 paintedFill = 0, paintedOutline = 0;  // as the picture holds them
    uint64_t lastUsed = 0;
  };
  void build(Entry& e);
  void colour(Entry& e, Rgba8 fill, Rgba8 outline);
  // Shows `fill` and `outline` by the picture's colours at another alpha, when they
  // are those; false when the picture must be coloured anew.
  static bool fade(Entry& e, Rgba8 fill, Rgba8 outline);
  static void release(TextImage& image);

  PainterTarget& target_;
  Fonts& fonts_;
  std::unordered_map<const void*, Entry> entries_;
  uint64_t frame_ = 0;
  int renders_ = 0;
  int recolours_ = 0;
  std::vector<uint32_t> px_;  // a picture being coloured
};

// Splits `text` into lines at '\n' and, when `wrapWidth` > 0, greedily at spaces so
// that each line measures at most wrapWidth by `measure` (a word longer than that
// keeps a line of its own).
template <class Measure>
std::vector<std::string> wrapLines(const std::string& text, int wrapWidth, Measure&& measure);

}  // namespace front

namespace front {
template <class Measure>
std::vector<std::string> wrapLines(const std::string& text, int wrapWidth, Measure&& measure) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    if (wrapWidth <= 0 || measure(para) <= wrapWidth) {
      lines.push_back(std::move(para));
    } else {
      std::string line;
      size_t i = 0;
      while (i <= para.size()) {
        size_t sp = para.find(' ', i);
        if (sp == std::string::npos) sp = para.size();
        const std::string word = para.substr(i, sp - i);
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && measure(candidate) > wrapWidth) {
          lines.push_back(std::move(line));
          line = word;
        } else {
          line = std::move(candidate);
        }
        i = sp + 1;
      }
      lines.push_back(std::move(line));
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}
}  // namespace front
