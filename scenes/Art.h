// The game's pictures: a catalogue of procedural sprites (planets, avatars, bosses,
// projectiles, effects, backdrops, panels, icons) built once on first use and cached.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "combat/Tuning.h"
#include "engine/Animation.h"
#include "engine/Sprite.h"

namespace art {

// How many of each the catalogue holds. Indices outside a range are clamped into it,
// so an index read from a save record can never reach past the pictures.
inline constexpr int kPlanetKinds = 5;    // kinds 1..5
inline constexpr int kPlanetLooks = 4;    // 0 below 75 %, 1 below 50 %, 2 below 25 %, 3 intact
inline constexpr int kBulletSkins = 31;   // skins 0..30
inline constexpr int kAvatars = 31;       // avatars 0..30
inline constexpr int kAvatarFrames = 4;   // 0 idle, 1..3 attack
inline constexpr int kBosses = 30;        // bosses 0..29
inline constexpr int kMonsters = tuning::kMonsterGroups;  // stage monster groups 0..10 (10 is the last monster)
inline constexpr int kPets = tuning::kPets;               // pets 0..2 (pet 1, 2, 3)
inline constexpr int kPetBands = tuning::kPetBands;       // looks by level band 0..5
inline constexpr int kRelics = tuning::kRelics;           // relics 0..9
inline constexpr int kAuras = tuning::kAuras;             // auras 0..4 are aura numbers 1..5
inline constexpr int kHomePictures = 2;
inline constexpr int kBurns = 3;
inline constexpr int kIntroPages = 3;
inline constexpr int kTutorialPages = 4;
inline constexpr int kStoryPages = 3;
inline constexpr int kEndingPictures = 3;

// World sprites use 100 pixels per world unit; the view is 17.78 x 10 units.
inline constexpr float kWorldPixelsPerUnit = 100;

// --- backdrops: 1280 x 720 pixels at 72 pixels per unit, filling the whole view ---
enum Backdrop : int {
  kBackdropField = 0,         // planet field: deep blue-violet nebula
  kBackdropBoss = 1,          // boss dungeon: red and dark
  kBackdropStage = 2,         // stage: green-teal alien world
  kBackdropWardrobe = 3,      // wardrobe hangar
  kBackdropSplash = 4,        // splash and title
  kBackdropStageCleared = 5,  // stage once every stage is cleared (golden dawn)
};
inline constexpr int kBackdrops = 6;
[[nodiscard]] eng::Sprite background(int scene);

// --- planet field ---
// kind 1..5 (rocky moon, ice, ocean, gas giant, ringed crystal), look 0..3 as the
// planet's picture array: 0 below 75 %, 1 below 50 %, 2 below 25 %, 3 intact.
[[nodiscard]] eng::Sprite planet(int kind, int look);
// Radius of the planet's body in world units (for colliders): 0.35 .. 0.8.
[[nodiscard]] float planetRadius(int kind) noexcept;
// Seven frames of the explosion of a planet kind 1..5.
[[nodiscard]] const std::vector<eng::Sprite>& explosionFrames(int kind);
// The explosion played once; its last moment calls "OnSetActive" (back to the pool).
// A clip of `frames` shown in turn, `seconds` each, the first at `scale` and each
// next one `grow` larger, that fires `endEvent` as the last frame ends.
[[nodiscard]] eng::AnimClip frameClip(std::string name, const std::vector<eng::Sprite>& frames, float seconds,
                                      std::string endEvent, float scale = 1.0f, float grow = 0.0f);
[[nodiscard]] const eng::AnimClip& explosionClip(int kind);
// Five frames of the small spark a hit leaves.
[[nodiscard]] const std::vector<eng::Sprite>& hitSparkFrames();
// The spark played once, calling "OnSetActive" at its end.
[[nodiscard]] const eng::AnimClip& hitSparkClip();
// The home planet's two pictures (3.6 units across) and the three burn overlays
// shown together over it when a planet strikes it.
[[nodiscard]] eng::Sprite homePlanet(int picture);
[[nodiscard]] eng::Sprite burn(int i);
// Aura 0..4 (aura numbers 1..5), a halo worn around the home planet, coloured like
// planet kinds 1..5.
[[nodiscard]] eng::Sprite aura(int index);
// Radius in world units of the home planet's body; auras are drawn around it.
[[nodiscard]] float homePlanetRadius() noexcept;

// --- projectiles ---
// The whole projectile (glow and core together), as the wardrobe shows it.
[[nodiscard]] eng::Sprite bullet(int skin);
// The soft light that flies without turning.
[[nodiscard]] eng::Sprite bulletGlow(int skin);
// The solid part, drawn pointing up (the flight direction); the child that spins.
[[nodiscard]] eng::Sprite bulletCore(int skin);

// --- avatars ---
// frame 0 idle, 1 recoil with the big muzzle flash, 2 flash fading, 3 recovering.
// 184 x 144 px (1.84 x 1.44 world units), facing right; the feet stand 8 px above
// the bottom edge and the body is centred about 6 px left of the sprite's centre.
[[nodiscard]] eng::Sprite avatar(int index, int frame);
// Head-and-shoulders picture in a round frame for the UI (160 x 160 pixels).
[[nodiscard]] eng::Sprite avatarPortrait(int index);
// "attack": frames 1, 2, 3, then "idle". "idle": a looping gentle bob on frame 0.
[[nodiscard]] const eng::AnimClip& avatarAttackClip(int index);
[[nodiscard]] const eng::AnimClip& avatarIdleClip(int index);

// --- boss dungeon ---
// Thirty bosses, 3.2 to 4 world units across.
[[nodiscard]] eng::Sprite boss(int index);
// Pictures of the clear panel: which 0 the boss's framed portrait (300 x 300 px),
// which 1 its trophy badge (180 x 180 px).
[[nodiscard]] eng::Sprite bossClearPicture(int index, int which);
// Icon of the marker row (56 x 56 px): the boss's mark, or a dark locked slot.
[[nodiscard]] eng::Sprite bossMarker(int index, bool beaten);
// Frames of the boss's death burst (the sprites shown one after another).
[[nodiscard]] const std::vector<eng::Sprite>& bossBurstFrames();

// --- stage ---
// Monster group 0..10; 10 is the monster of the last stage. About 3 units across.
[[nodiscard]] eng::Sprite monster(int index);
// Pet 0..2 (pets 1, 2, 3) in the look of level band 0..5 (0 for levels up to 200,
// 5 for the highest level). 128 x 128 px at 150 px a unit (0.85 units in the world);
// the panel shows it at its native pixel size.
[[nodiscard]] eng::Sprite pet(int index, int band = 0);
// Relic 0..9 (96 x 96 px UI picture).
[[nodiscard]] eng::Sprite relic(int index);

// --- user interface (canvas pixels: a 1280 x 720 reference screen) ---
enum PanelStyle : int { kPanelDefault = 0, kPanelGold = 1, kPanelDanger = 2 };
enum ButtonStyle : int { kButtonBlue = 0, kButtonGreen = 1, kButtonGold = 2, kButtonRed = 3, kButtonGrey = 4 };
// Rounded glassy panel with a bright frame, w x h pixels (each clamped to 16..2048).
[[nodiscard]] eng::Sprite panel(int w, int h, int style);
// Glossy pill button, w x h pixels (each clamped to 16..2048).
[[nodiscard]] eng::Sprite button(int w, int h, int style);
// Wardrobe tab: selected or not (220 x 72 px).
[[nodiscard]] eng::Sprite tab(bool selected);
// Track and fill of a bar (w x h px); fill style follows the button styles.
[[nodiscard]] eng::Sprite barBack(int w, int h);
[[nodiscard]] eng::Sprite barFill(int w, int h, int style);
// A named icon, 96 x 96 px ("fire" is the big 200 x 200 fire button). An unknown
// name gives a question-mark icon rather than nothing.
[[nodiscard]] eng::Sprite icon(std::string_view name);
[[nodiscard]] bool hasIcon(std::string_view name) noexcept;
// Every icon name the catalogue draws, in a fixed order.
[[nodiscard]] const std::vector<std::string>& iconNames();
// Loading indicator (a ring of dots, 120 x 120 px); the scene spins it.
[[nodiscard]] eng::Sprite loadingSpinner();

// --- pictures of the splash, intro, tutorial, story and ending (no words on them:
// the scenes lay their Korean texts over the pictures) ---
[[nodiscard]] eng::Sprite splashLogo();        // 720 x 360 px title emblem
[[nodiscard]] eng::Sprite appIcon();           // 256 x 256 px, the emblem on a tile
[[nodiscard]] eng::Sprite introPage(int i);    // 0..2, 1280 x 720 px
[[nodiscard]] eng::Sprite tutorialPage(int i); // 0..3, 960 x 540 px
[[nodiscard]] eng::Sprite storyPage(int i);    // 0..2, 960 x 540 px
[[nodiscard]] eng::Sprite endingPicture(int i);// 0..2, 1280 x 720 px

// Every sprite of the catalogue once, for previews and checks (builds all of them).
[[nodiscard]] std::vector<eng::Sprite> everySprite();

}  // namespace art
