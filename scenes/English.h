// The game's texts in English, for players who do not read Korean. Korean stays the
// game's language: every text is written in Korean, and a player who chose English
// sees each one as this catalogue turns it while it is drawn. The catalogue is keyed
// by the Korean text itself (with {} where a number or a name goes), so the Korean
// texts come out exactly as they are written whatever is in here.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/World.h"

namespace scenes {

// One text in both languages. In `korean` each {} stands for a piece the game puts in
// (a number, a name); in `english` {0}, {1}, ... stand for those pieces in order, each
// turned into English itself where it is Korean.
struct TextPair {
  std::string_view korean;
  std::string_view english;
};
[[nodiscard]] std::span<const TextPair> englishCatalogue() noexcept;

// True when `s` holds a Hangul syllable or letter (a text an English player could not read).
[[nodiscard]] bool hasHangul(std::string_view s) noexcept;

// Texts turned into English, remembered: each frame asks again for the same texts.
class EnglishTexts {
 public:
  EnglishTexts();
  // `korean` in English; a text the catalogue has no entry for is left as it is.
  [[nodiscard]] const std::string& translate(const std::string& korean);
  // Whether `korean` has an English form (a text without Hangul needs none).
  [[nodiscard]] bool knows(const std::string& korean);

 private:
  [[nodiscard]] bool turn(std::string_view korean, std::string& out, int depth) const;
  std::unordered_map<std::string_view, std::string_view> exact_;
  std::unordered_map<std::string, std::string> cache_;
};

// The language the world's texts are shown in: English when `english` (an English
// catalogue is installed for the world the first time), Korean otherwise.
void showInEnglish(eng::World& world, bool english);

}  // namespace scenes
