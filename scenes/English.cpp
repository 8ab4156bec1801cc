// The English catalogue and the matcher that fills its pieces.
#include "scenes/English.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Ui.h"

namespace scenes {
namespace {

// Korean on the left as the game writes it, English on the right. Kept short: each
// English text has the room its Korean one has.
constexpr TextPair kCatalogue[] = {
    // --- the field ---
    {"강화", "Boost"},
    {"오라", "Aura"},
    {"업적", "Goals"},
    {"옷장", "Outfits"},
    {"이야기", "Story"},
    {"설정", "Settings"},
    {"보스던전", "Boss Fight"},
    {"행성던전", "Dungeon"},
    {"무한던전", "Endless"},
    {"차원이동", "Warp"},
    {"공격력", "Attack"},
    {"치명타 피해", "Crit Damage"},
    {"치명타 확률", "Crit Chance"},
    {"공격력 : {}", "Attack: {0}"},
    {"공격력 : {} ({}%)", "Attack: {0} ({1}%)"},
    {"치명타 피해 : {}%", "Crit Damage: {0}%"},
    {"치명타 확률 : {}%", "Crit Chance: {0}%"},
    {"공격력 +{}", "Attack +{0}"},
    {"공격력 MAX", "Attack MAX"},
    {"치명타 피해 +10%", "Crit Damage +10%"},
    {"치명타 피해 MAX", "Crit Damage MAX"},
    {"치명타 확률 +0.1%", "Crit Chance +0.1%"},
    {"치명타 확률 MAX", "Crit Chance MAX"},
    {"{}골드 소모", "{0} gold"},
    {"{}차원\n(골드 {}% 증가)", "Dimension {0}\n(gold +{1}%)"},
    {"{}차원 (골드 {}% 증가)", "Dimension {0} (gold +{1}%)"},
    {"더 이상 차원이동 할 수 없습니다.", "There is no further dimension."},
    {"버튼을 길게 누르면 연속으로 강화됩니다", "Hold a button to keep upgrading"},
    {"치명타 14% 확률\n피해 2배", "14% crit chance\n2x damage"},
    {"치명타 14% 확률\n피해 3배", "14% crit chance\n3x damage"},
    {"치명타 14% 확률\n피해 4배", "14% crit chance\n4x damage"},
    {"치명타 14% 확률\n피해 5배", "14% crit chance\n5x damage"},
    {"치명타 24% 확률\n피해 7배", "24% crit chance\n7x damage"},
    {"14% 확률 피해 2배", "14% chance, 2x damage"},
    {"14% 확률 피해 3배", "14% chance, 3x damage"},
    {"14% 확률 피해 4배", "14% chance, 4x damage"},
    {"14% 확률 피해 5배", "14% chance, 5x damage"},
    {"24% 확률 피해 7배", "24% chance, 7x damage"},
    {"행성을 많이 파괴하면 오라가 열립니다. 치명타가 더 강해집니다", "Destroy planets to open auras for stronger crits"},
    {"오라 {}", "Aura {0}"},
    {"{} 파괴", "Destroy {0}"},
    {"착용중", "Worn"},
    {"착 용", "Wear"},
    {"선택", "Choose"},
    {"업적 하나마다 공격력이 10% 올라갑니다", "Each goal reached raises attack by 10%"},
    {"공격력 +10%", "Attack +10%"},
    {"진행중", "Open"},
    {"달성", "Done"},
    {"다음 차원으로 이동하면\n행성을 파괴할 때 얻는 골드가 늘어납니다.",
     "In the next dimension, destroyed planets\npay more gold."},
    {"보스 30마리를 모두 쓰러뜨리면\n행성던전이 열립니다.", "Defeat all 30 bosses\nto open the Planet Dungeon."},
    {"발사 버튼을 누르고 있으면 계속 발사합니다.\n손을 떼도 3초마다 자동으로 발사합니다.",
     "Hold the fire button to keep firing.\nLet go and it still fires every 3 seconds."},
    {"행성을 부수면 골드를 얻습니다.\n같은 행성을 많이 부수면 더 큰 행성이 나타납니다.",
     "Destroyed planets pay gold.\nDestroy many of one kind and bigger ones come."},
    {"골드로 공격력, 치명타 피해, 치명타 확률을 강화하세요.\n버튼을 길게 누르면 연속으로 강화됩니다.",
     "Spend gold on attack, crit damage and crit chance.\nHold a button to keep upgrading."},
    {"차원이동으로 골드를 더 얻고, 보스를 쓰러뜨려\n행성던전의 문을 여세요.",
     "Shift dimensions for more gold, defeat the bosses\nand open the Planet Dungeon."},
    {"화면을 터치하세요", "Tap the screen"},
    {"화면을 클릭하세요", "Click the screen"},
    {"옷장으로 이동하는 중...", "Opening the wardrobe..."},
    {"불러오는 중...", "Loading..."},
    {"잠시만 기다려 주세요...", "Please wait..."},
    {"이동하는 중...", "Moving..."},
    {"관통", "Pierce"},
    {"터치프레스 + 관통\n(5분)", "Auto tap + pierce\n(5 min)"},
    {"공격력7배 + 골드7배\n(5분)", "7x attack + 7x gold\n(5 min)"},
    {"{} 초", "{0} s"},
    {"광고 {}초", "Ad {0}s"},
    {"닫기", "Close"},
    {"{}초", "{0}s"},
    // --- planets and goals ---
    {"암석 행성", "rock planets"},
    {"얼음 행성", "ice planets"},
    {"바다 행성", "ocean planets"},
    {"가스 행성", "gas planets"},
    {"수정 행성", "crystal planets"},
    {"{} {}개 파괴", "Destroy {1} {0}"},
    {"골드 {} 모으기", "Gather {0} gold"},
    {"발사 버튼 {}번 누르기", "Press fire {0} times"},
    {"차원이동 {}번", "Warp {0} times"},
    {"차원이동 1번", "Warp once"},
    {"모든 업적 달성", "Reach every goal"},
    {"보스 {}마리 처치", "Defeat {0} bosses"},
    {"보스 1마리 처치", "Defeat 1 boss"},
    {"업적 달성!", "Goal reached!"},
    {"{} · 공격력 +10%", "{0} · attack +10%"},
    {"유물 획득!", "Relic found!"},
    {"유물 {} · 공격력 +{}%", "Relic {0} · attack +{1}%"},
    {"새 아바타!", "New avatar!"},
    {"옷장에서 입을 수 있습니다", "Wear it from the wardrobe"},
    {"새 탄환!", "New bullet!"},
    {"옷장에서 고를 수 있습니다", "Choose it in the wardrobe"},
    {"보상 획득!", "Reward!"},
    {"강화석 +100", "Stones +100"},
    {"차원이동!", "Warp!"},
    {"행성을 부수고 보스를 쓰러뜨리세요!", "Destroy planets, defeat the bosses!"},
    // --- the splash and the story ---
    {"플래닛 아이들", "Planet Idle"},
    {"먼 우주, 작은 행성 하나에\n마지막 수호자가 서 있습니다.",
     "Far out in space, on one small planet,\nstands the last guardian."},
    {"끝없이 몰려오는 행성들을 부수고\n골드를 모아 더 강해지세요.",
     "Smash the endless planets,\ngather gold and grow stronger."},
    {"서른 보스를 쓰러뜨리면\n행성던전의 문이 열립니다.", "Defeat thirty bosses\nand the Planet Dungeon opens."},
    {"로그인에 실패했습니다.\n게임 서비스에 연결할 수 없습니다.", "Sign-in failed.\nThe games service cannot be reached."},
    {"게임 종료", "Quit Game"},
    {"차원의 틈이 열리고,\n길들지 않은 행성들이 쏟아져 나왔습니다.",
     "A rift between dimensions opened,\nand wild planets poured out."},
    {"행성들 너머에는 서른 보스의 함대가\n수호자를 기다리고 있습니다.",
     "Beyond the planets, a fleet of thirty bosses\nawaits the guardian."},
    {"수호자들이 힘을 모으면\n우주에 다시 평화가 찾아올 것입니다.",
     "If the guardians join their strength,\npeace will return to space."},
    {"다음", "Next"},
    // --- the boss dungeon ---
    {"남은 시간", "Time left"},
    {"보스 {} / 30", "Boss {0} / 30"},
    {"모든 보스 처치", "Every boss defeated"},
    {"아바타 {}", "Avatar {0}"},
    {"탄환 {}", "Bullet {0}"},
    {"보스 처치!", "Boss defeated!"},
    {"새 아바타", "New avatar"},
    {"새 탄환", "New bullet"},
    {"새 아바타와 탄환이 열렸습니다!", "A new avatar and bullet are open!"},
    {"확인", "OK"},
    {"시간 초과", "Time's up"},
    {"보스를 쓰러뜨리지 못했습니다.\n60초 뒤에 다시 도전할 수 있습니다.",
     "The boss was not defeated.\nTry again in 60 seconds."},
    {"돌아가기", "Back"},
    {"서른 보스를 모두 쓰러뜨렸습니다.\n행성던전에 도전하세요!",
     "All thirty bosses are defeated.\nTake on the Planet Dungeon!"},
    // --- the wardrobe ---
    {"{}단계 보스 클리어시 획득", "Defeat boss {0} to get"},
    {"보스를 쓰러뜨릴 때마다 새 아바타와 탄환이 열립니다", "Each boss defeated opens a new avatar and bullet"},
    {"아바타", "Avatars"},
    {"탄환", "Bullets"},
    {"기본 아바타", "First avatar"},
    {"기본 탄환", "First bullet"},
    // --- the stage ---
    {"스테이지", "Stage"},
    {"스테이지 {}", "Stage {0}"},
    {"펫", "Pets"},
    {"유물", "Relics"},
    {"전투 펫", "Battle pet"},
    {"사냥 펫", "Hunting pet"},
    {"수집 펫", "Gathering pet"},
    {"버튼을 길게 누르면 연속으로 구매합니다", "Hold a button to keep buying"},
    {"공격력\n{}% 증가", "Attack\n+{0}%"},
    {"몬스터 체력대비\n{}% 1회 공격", "One hit of {0}%\nof the monster's health"},
    {"가죽 획득량\n{}% 증가", "Leather\n+{0}%"},
    {"백 번째 스테이지를 처음 클리어할 때마다 유물을 얻습니다", "Every hundredth stage cleared the first time gives a relic"},
    {"유물 {}\n공격력 +{}%", "Relic {0}\nattack +{1}%"},
    {"{}\n 클리어 시 획득", "{0}\n clear to get"},
    {"환생", "Rebirth"},
    {"환생 완료", "Reborn"},
    {"환생 ({} 골드)", "Rebirth ({0} gold)"},
    {"(강화석 0개 지급)", "(0 stones)"},
    {"(강화석 {} 개 지급)", "({0} stones)"},
    {"{} 골드로 환생하시겠습니까?\n강화석 {}개를 받고\n스테이지 {}에서 스테이지 1로 돌아갑니다.",
     "Be reborn for {0} gold?\nYou get {1} stones and go\nfrom stage {2} back to stage 1."},
    {"강화석 {}개를 받았습니다.\n({} 골드, 스테이지 {}에서)", "You got {0} stones.\n({1} gold, from stage {2})"},
    {"행성던전에 들어왔습니다. 1001개의 스테이지마다 몬스터가 기다립니다.\n"
     "몬스터를 쓰러뜨려 가죽을 모으고, 펫을 키우고, 백 번째 스테이지마다 유물을 얻으세요.",
     "This is the Planet Dungeon: a monster waits on each of 1001 stages.\n"
     "Defeat them for leather, raise pets, and win a relic every hundredth stage."},
    {"마지막 몬스터를 쓰러뜨렸습니다!", "The last monster is defeated!"},
    {"1001개의 스테이지를 모두 클리어했습니다. 평화가 돌아왔습니다!", "All 1001 stages are cleared. Peace has returned!"},
    {"쓰러뜨린 보스 {}마리 · 모은 유물 {}개 · 부순 행성 {}개", "Bosses {0} · relics {1} · planets {2}"},
    {"작은 행성의 마지막 수호자, 당신의 이야기였습니다.", "The last guardian of a small planet: this was your story."},
    {"만든 이들: 플래닛 아이들 팀 · 음악과 그림은 모두 게임이 직접 빚었습니다.",
     "Made by the Planet Idle team · the game makes all its own music and pictures."},
    {"함께해 주셔서 감사합니다!", "Thank you for playing!"},
    {"강화석 500개 받기", "Take 500 stones"},
    // --- the shared panels ---
    {"클라우드 저장", "Cloud Save"},
    {"클라우드 불러오기", "Cloud Load"},
    {"클라우드", "Cloud"},
    {"저장이 완료되었습니다.", "Saved."},
    {"불러오기가 완료되었습니다.", "Loaded."},
    {"클라우드 저장 또는 불러오기에\n실패했습니다.", "The cloud save or load\nfailed."},
    {"지금 기록을 클라우드에\n저장하시겠습니까?", "Save your progress\nto the cloud?"},
    {"클라우드의 기록으로 바꾸시겠습니까?\n지금 기록은 사라집니다.",
     "Replace your progress with the cloud's?\nThis progress will be gone."},
    {"저장", "Save"},
    {"불러오기", "Load"},
    {"취소", "Cancel"},
    {"배경음악", "Music"},
    {"환생 전에 묻기", "Ask on rebirth"},
    {"켜기", "On"},
    {"끄기", "Off"},
    {"순위표", "Leaderboards"},
    {"홈페이지", "Website"},
    {"통계", "Statistics"},
    {"옵션", "Options"},
    {"보스 처치", "Bosses"},
    {"순위", "Rank"},
    {"이름", "Name"},
    {"기록", "Score"},
    {"아직 기록이 없습니다", "No scores yet"},
    {"게임을 종료하시겠습니까?", "Quit the game?"},
    {"종료", "Quit"},
    {"진행 상황을 저장할 수 없습니다", "Progress cannot be saved"},
    {"저장됨", "Saved"},
    // --- statistics, options, help ---
    {"플레이 시간", "Time played"},
    {"가장 긴 플레이", "Longest session"},
    {"부순 행성", "Planets destroyed"},
    {"행성 종류별", "By kind"},
    {"쓰러뜨린 보스", "Bosses defeated"},
    {"진 보스전", "Boss fights lost"},
    {"얻은 강화석", "Stones earned"},
    {"얻은 가죽", "Leather earned"},
    {"가장 큰 한 방", "Biggest hit"},
    {"{}시간 {}분", "{0} h {1} min"},
    {"{}분 {}초", "{0} min {1} s"},
    {"{}개", "{0}"},
    {"{}마리", "{0}"},
    {"{}번", "{0}"},
    {"효과음", "Sound effects"},
    {"효과음 크기", "Effects volume"},
    {"배경음악 크기", "Music volume"},
    {"짧은 숫자", "Short numbers"},
    {"켜면 123,456,789 대신 1.23억으로 보입니다", "On: 123M instead of 123,456,789"},
    {"언어", "Language"},
    {"도움말", "Help"},
    {"키보드", "Keyboard"},
    {"패널", "Panels"},
    {"스페이스", "Space"},
    {"누르는 동안 발사", "fire while held"},
    {"뒤로 · 닫기", "back · close"},
    {"전체 화면", "full screen"},
    {"골드로 공격력과 치명타를 올립니다", "raise attack and crits with gold"},
    {"행성을 부순 수만큼 열리는 힘을 고릅니다", "powers that open as planets fall"},
    {"목표를 이루면 보상을 받습니다", "rewards for goals reached"},
    {"모은 옷과 총알을 골라 입힙니다", "wear the suits and bullets you won"},
    {"제한 시간 안에 보스를 쓰러뜨립니다", "defeat a boss against the clock"},
    {"스테이지를 올라 가죽과 유물을 얻습니다", "climb stages for leather and relics"},
    {"펫 · 유물", "Pets · Relics"},
    {"행성던전에서 힘을 더해 줍니다", "extra power in the Planet Dungeon"},
    {"골드를 더 버는 다음 차원으로 갑니다", "on to a dimension paying more gold"},
    {"스테이지 1부터 다시, 강화석을 받습니다", "back to stage 1 for stones"},
    // --- the account on a games server ---
    {"기기 이전 코드", "Device transfer code"},
    {"코드 보기", "Show a code"},
    {"코드 입력", "Enter a code"},
    {"지우기", "Erase"},
    {"서버에 연결되어 있지 않습니다", "Not connected to a server"},
    {"로그인 중…", "Signing in…"},
    {"{} ({}) · 온라인", "{0} ({1}) · online"},
    {"{} ({}) · 오프라인", "{0} ({1}) · offline"},
    {"플레이어", "Player"},
    {"코드를 받는 중…", "Getting a code…"},
    {"{}분 동안 한 번 쓸 수 있습니다", "Usable once for {0} minutes"},
    {"다른 기기의 \"코드 입력\"에\n이 코드를 넣으세요", "Enter this code under\n\"Enter a code\" on the other device"},
    {"코드는 8글자입니다", "A code has 8 characters"},
    {"확인하는 중…", "Checking…"},
    {"이 기기가 같은 플레이어로\n로그인했습니다", "This device is now\nsigned in as the same player"},
    {"서버에 연결할 수 없습니다", "The server cannot be reached"},
    {"코드를 받지 못했습니다", "No code came back"},
    {"잠시 후 다시 시도해 주세요", "Please try again in a moment"},
    {"서버의 답이 올바르지 않습니다", "The server's answer is not valid"},
    {"코드가 맞지 않거나 만료되었습니다", "The code is wrong or has expired"},
    {"다른 창에서 게임이 실행 중입니다", "The game is running in another window"},
    {"그 게임을 닫으면 여기서 바로 시작합니다", "Close that game and it starts here"},
};

constexpr std::size_t kMaxDepth = 3;

// Splits a Korean key at its {} marks.
std::vector<std::string_view> piecesOf(std::string_view key) {
  std::vector<std::string_view> pieces;
  for (std::size_t at = 0;;) {
    const std::size_t slot = key.find("{}", at);
    pieces.push_back(key.substr(at, slot == std::string_view::npos ? std::string_view::npos : slot - at));
    if (slot == std::string_view::npos) return pieces;
    at = slot + 2;
  }
}

struct Pattern {
  std::vector<std::string_view> pieces;  // literal text around the slots
  std::string_view english;
};

const std::vector<Pattern>& patterns() {
  static const std::vector<Pattern> all = [] {
    std::vector<Pattern> p;
    for (const TextPair& t : kCatalogue)
      if (t.korean.find("{}") != std::string_view::npos) p.push_back({piecesOf(t.korean), t.english});
    // the most literal text first, so a general pattern never takes a text a closer
    // one describes
    std::stable_sort(p.begin(), p.end(), [](const Pattern& a, const Pattern& b) {
      std::size_t la = 0, lb = 0;
      for (auto s : a.pieces) la += s.size();
      for (auto s : b.pieces) lb += s.size();
      return la > lb;
    });
    return p;
  }();
  return all;
}

using Accept = std::function<bool(const std::vector<std::string_view>&)>;

// Fills `slots` with what stands between the pieces, shortest first, until `accept`
// takes them; false when no way of cutting `text` to this shape is accepted.
bool matchFrom(std::string_view text, const std::vector<std::string_view>& pieces, std::size_t i, std::size_t at,
               std::vector<std::string_view>& slots, const Accept& accept) {
  const std::string_view next = pieces[i];
  if (i + 1 == pieces.size()) {
    // the last slot takes all that stands before the closing piece
    if (text.size() < at + 1 + next.size() || text.substr(text.size() - next.size()) != next) return false;
    slots.push_back(text.substr(at, text.size() - next.size() - at));
    if (accept(slots)) return true;
    slots.pop_back();
    return false;
  }
  for (std::size_t end = text.find(next, at + 1); end != std::string_view::npos; end = text.find(next, end + 1)) {
    slots.push_back(text.substr(at, end - at));
    if (matchFrom(text, pieces, i + 1, end + next.size(), slots, accept)) return true;
    slots.pop_back();
  }
  return false;
}

bool match(std::string_view text, const std::vector<std::string_view>& pieces, std::vector<std::string_view>& slots,
           const Accept& accept) {
  if (text.substr(0, pieces[0].size()) != pieces[0]) return false;
  return matchFrom(text, pieces, 1, pieces[0].size(), slots, accept);
}

}  // namespace

std::span<const TextPair> englishCatalogue() noexcept { return kCatalogue; }

bool hasHangul(std::string_view s) noexcept {
  // Hangul syllables (U+AC00..U+D7A3) lead with 0xEA..0xED, Hangul letters
  // (U+1100..U+11FF, U+3130..U+318F) with 0xE1 0x84..0x87 and 0xE3 0x84..0x86
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0xEA && c <= 0xED) return true;
    if (i + 1 < s.size()) {
      const auto d = static_cast<unsigned char>(s[i + 1]);
      if (c == 0xE1 && d >= 0x84 && d <= 0x87) return true;
      if (c == 0xE3 && d >= 0x84 && d <= 0x86) return true;
    }
  }
  return false;
}

EnglishTexts::EnglishTexts() {
  for (const TextPair& t : kCatalogue)
    if (t.korean.find("{}") == std::string_view::npos) exact_.emplace(t.korean, t.english);
}

bool EnglishTexts::turn(std::string_view korean, std::string& out, int depth) const {
  if (!hasHangul(korean)) {
    out = korean;
    return true;
  }
  if (auto it = exact_.find(korean); it != exact_.end()) {
    out = it->second;
    return true;
  }
  if (depth >= static_cast<int>(kMaxDepth)) return false;
  std::vector<std::string_view> slots;
  std::vector<std::string> filled;
  for (const Pattern& p : patterns()) {
    slots.clear();
    // a cut is taken only when every piece it makes can be read in English
    const auto readable = [&](const std::vector<std::string_view>& cut) {
      filled.assign(cut.size(), {});
      for (std::size_t i = 0; i < cut.size(); ++i)
        if (!turn(cut[i], filled[i], depth + 1)) return false;
      return true;
    };
    if (!match(korean, p.pieces, slots, readable)) continue;
    out.clear();
    for (std::size_t i = 0; i < p.english.size(); ++i) {
      const char c = p.english[i];
      if (c == '{' && i + 2 < p.english.size() && p.english[i + 2] == '}' && p.english[i + 1] >= '0' &&
          p.english[i + 1] <= '9') {
        const auto k = static_cast<std::size_t>(p.english[i + 1] - '0');
        if (k < filled.size()) out += filled[k];
        i += 2;
      } else {
        out += c;
      }
    }
    return true;
  }
  return false;
}

const std::string& EnglishTexts::translate(const std::string& korean) {
  if (!hasHangul(korean)) return korean;
  if (auto it = cache_.find(korean); it != cache_.end()) return it->second;
  // a text a game writes anew each frame (a timer) would grow the memory without end
  if (cache_.size() >= 4096) cache_.clear();
  std::string out;
  if (!turn(korean, out, 0)) out = korean;
  return cache_.emplace(korean, std::move(out)).first->second;
}

bool EnglishTexts::knows(const std::string& korean) {
  std::string out;
  return turn(korean, out, 0) && !hasHangul(out);
}

void showInEnglish(eng::World& world, bool english) {
  auto& language = world.slot<eng::TextLanguage>();
  if (english && !language.translate) {
    auto texts = std::make_shared<EnglishTexts>();
    language.translate = [texts](const std::string& korean) -> const std::string& { return texts->translate(korean); };
  }
  language.other = english;
}

}  // namespace scenes
