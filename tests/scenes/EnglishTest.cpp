// English beside Korean: the catalogue is whole, Korean texts come out exactly as the
// game writes them, and a player who chose English meets no Korean text in any scene
// the scenarios walk through.
#include "scenes/English.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/Ui.h"
#include "headless/Scenario.h"
#include "host/GameHost.h"

namespace {

// Texts that stay as they are in English: a language's own name, and the test games
// service's player (a player's name is theirs, in whatever letters).
const std::set<std::string> kKeptInKorean = {"한국어", "테스트"};

TEST(EnglishCatalogue, EveryEntryHasBothLanguagesAndItsPieces) {
  std::set<std::string_view> keys;
  for (const scenes::TextPair& t : scenes::englishCatalogue()) {
    SCOPED_TRACE(std::string(t.korean));
    EXPECT_TRUE(keys.insert(t.korean).second) << "twice in the catalogue";
    EXPECT_TRUE(scenes::hasHangul(t.korean));
    EXPECT_FALSE(t.english.empty());
    EXPECT_FALSE(scenes::hasHangul(t.english));
    // each {k} of the English names a piece the Korean has
    std::size_t pieces = 0;
    for (std::size_t at = t.korean.find("{}"); at != std::string_view::npos; at = t.korean.find("{}", at + 2)) ++pieces;
    std::set<std::size_t> used;
    for (std::size_t i = 0; i + 2 < t.english.size(); ++i)
      if (t.english[i] == '{' && t.english[i + 2] == '}') used.insert(static_cast<std::size_t>(t.english[i + 1] - '0'));
    EXPECT_EQ(used.size(), pieces) << "a piece is lost or one is made up";
    if (!used.empty()) {
      EXPECT_EQ(*used.rbegin(), pieces - 1);
    }
  }
}

TEST(EnglishTexts, PiecesAreFilledAndTurnedThemselves) {
  scenes::EnglishTexts en;
  const struct {
    const char* korean;
    const char* english;
  } cases[] = {
      {"강화", "Boost"},
      {"12,345골드 소모", "12,345 gold"},
      {"암석 행성 100개 파괴", "Destroy 100 rock planets"},
      {"암석 행성 100개 파괴 · 공격력 +10%", "Destroy 100 rock planets · attack +10%"},
      {"강화석 2개를 받았습니다.\n(10,000,000 골드, 스테이지 26에서)", "You got 2 stones.\n(10,000,000 gold, from stage 26)"},
      {"3차원\n(골드 30% 증가)", "Dimension 3\n(gold +30%)"},
      {"12,345", "12,345"},
      {"아무도 모르는 말", "아무도 모르는 말"},  // no entry: left as it is
  };
  for (const auto& c : cases) EXPECT_EQ(en.translate(c.korean), c.english) << c.korean;
}

// With Korean chosen nothing is turned; with English every shown text is.
TEST(EnglishTexts, KoreanComesOutExactlyAsWrittenAndEnglishOnlyWhenChosen) {
  eng::World world;
  eng::GameObject* o = world.createObject("label");
  auto* t = o->addComponent<eng::Text>();
  t->text = "설정";
  scenes::showInEnglish(world, false);
  EXPECT_EQ(&eng::shownText(*t), &t->text);
  scenes::showInEnglish(world, true);
  EXPECT_EQ(eng::shownText(*t), "Settings");
  EXPECT_EQ(t->text, "설정") << "the game's own text changed";
  scenes::showInEnglish(world, false);
  EXPECT_EQ(eng::shownText(*t), "설정");
}

// Every scenario played in English: at its end, every text of every object in the
// world (shown or waiting to be) reads in English.
TEST(EnglishTexts, EveryTextTheScenariosMeetReadsInEnglish) {
  std::set<std::string> korean;
  int scenarios = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PI_SOURCE_DIR "/scenarios")) {
    if (entry.path().extension() != ".txt") continue;
    ++scenarios;
    HostOptions o;
    o.memoryStore = true;
    o.fakeGames = true;
    o.logFile = false;
    o.english = true;
    GameHost host(o);
    host.boot();
    std::ifstream in(entry.path());
    std::ostringstream out, err;
    scenario::Runner runner(host, 60, out, err);
    (void)runner.run(in, entry.path().filename().string());
    for (const eng::GameObject* g : host.world().objects()) {
      const auto* t = g->getComponent<eng::Text>();
      if (!t) continue;
      const std::string& shown = eng::shownText(*t);
      if (scenes::hasHangul(shown) && !kKeptInKorean.count(shown))
        korean.insert(shown + "   (" + entry.path().filename().string() + ")");
    }
  }
  EXPECT_GE(scenarios, 20);
  std::string list;
  for (const auto& k : korean) list += "\n  " + k;
  EXPECT_TRUE(korean.empty()) << korean.size() << " texts still in Korean:" << list;
}

}  // namespace
