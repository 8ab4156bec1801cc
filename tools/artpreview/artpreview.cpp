// Lays the whole picture catalogue out in labelled grids and saves them as PNG
// contact sheets, painted by the window front end's own sprite painter.
//   artpreview OUTDIR           every sheet
//   artpreview OUTDIR PREFIX    one sheet (focus.png) of the sprites whose key starts with PREFIX, full size
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scenes/Art.h"
#include "sdl/Png.h"
#include "sdl/Raster.h"

namespace {

// Sprites are painted to pixmaps by the front end's painter, composited in floating point onto a
// background-coloured sheet and written out as eight-bit PNGs. A grid sizes its sheet from the
// sprite count and centres each picture in a cell, while the field mock places pictures by world
// coordinates on a sheet of 1280 by 720. The entry point either gathers the sprites matching a key
// prefix into one sheet, or refills one vector group by group for a grid. Later drawing covers or
// brightens earlier drawing, so the order of calls is the order of layers.
struct Sheet {
  int w, h;
  // Three floats a pixel, rows from the top: pixel (x, y) starts at (y * w + x) * 3. No alpha is
  // kept, as nothing drawn here leaves a pixel see-through.
  std::vector<float> rgb;  // opaque background
  Sheet(int width, int height, float r, float g, float b) : w(width), h(height), rgb(static_cast<size_t>(width * height) * 3) {
    for (size_t i = 0; i < rgb.size(); i += 3) {
      rgb[i] = r;
      rgb[i + 1] = g;
      rgb[i + 2] = b;
    }
  }
  // Draws a painted sprite scaled by s (box filter when shrinking) with its top
  // left at (x, y); additive sprites add their light.
  void blit(const front::Pixmap& p, int x, int y, float s, bool additive) {
    // At least one pixel each way, so a tiny scale still leaves a dot: 10 pixels at 0.04 round to
    // 0 and become 1.
    const int dw = std::max(1, static_cast<int>(std::lround(p.width * s)));
    const int dh = std::max(1, static_cast<int>(std::lround(p.height * s)));
    for (int dy = 0; dy < dh; ++dy) {
      const int ty = y + dy;
      // Clipping comes before the index into rgb is formed, so a picture may hang over an edge or
      // start at a negative position.
      if (ty < 0 || ty >= h) continue;
      for (int dx = 0; dx < dw; ++dx) {
        const int tx = x + dx;
        if (tx < 0 || tx >= w) continue;
        // The source pixels under one sheet pixel: at s = 0.5, dx = 3 covers columns 6 and 7. When
        // enlarging, the range could be empty, so it is widened to one column, which repeats the
        // nearest pixel.
        const int sx0 = static_cast<int>(dx / s), sx1 = std::max(sx0 + 1, static_cast<int>((dx + 1) / s));
        const int sy0 = static_cast<int>(dy / s), sy1 = std::max(sy0 + 1, static_cast<int>((dy + 1) / s));
        float r = 0, g = 0, b = 0, a = 0;
        int n = 0;
        for (int sy = sy0; sy < std::min(sy1, p.height); ++sy)
          for (int sx = sx0; sx < std::min(sx1, p.width); ++sx) {
            const auto px = p.at(sx, sy);
            // Colour is weighted by alpha before averaging, or the hidden colour of clear pixels
            // would bleed into the edges. An opaque red and a clear pixel give r = 0.5, a = 0.5.
            const float al = px[3] / 255.0f;
            r += px[0] / 255.0f * al;
            g += px[1] / 255.0f * al;
            b += px[2] / 255.0f * al;
            a += al;
            ++n;
          }
        // An empty picture yields no source pixels, and the averages below would divide by zero.
        if (n == 0) continue;
        r /= n, g /= n, b /= n, a /= n;
        float* d = &rgb[(static_cast<size_t>(ty) * w + tx) * 3];
        // Light is added and capped at 1; alpha has already dimmed it and does not darken what
        // lies beneath.
        if (additive) {
          d[0] = std::min(1.0f, d[0] + r);
          d[1] = std::min(1.0f, d[1] + g);
          d[2] = std::min(1.0f, d[2] + b);
        } else {
          // The colour already carries its alpha, so only the background is scaled: r = 0.5, a =
          // 0.5 over 0.1 gives 0.55. Multiplying r by a again would darken soft edges.
          d[0] = r + d[0] * (1 - a);
          d[1] = g + d[1] * (1 - a);
          d[2] = b + d[2] * (1 - a);
        }
      }
    }
  }
  void rect(int x, int y, int rw, int rh, float r, float g, float b) {
    // The loop bounds are cut to the sheet, and a rectangle wholly outside draws nothing.
    for (int j = std::max(0, y); j < std::min(h, y + rh); ++j)
      for (int i = std::max(0, x); i < std::min(w, x + rw); ++i) {
        float* d = &rgb[(static_cast<size_t>(j) * w + i) * 3];
        d[0] = r, d[1] = g, d[2] = b;
      }
  }
  bool save(const std::string& path) const {
    std::vector<uint8_t> bytes(rgb.size());
    // Adding 0.5 makes the cast round to nearest, so 0.5 becomes 128; the clamp keeps the value
    // within a byte.
    for (size_t i = 0; i < rgb.size(); ++i) bytes[i] = static_cast<uint8_t>(std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    return front::writePng(path, w, h, 3, bytes.data(), static_cast<size_t>(w) * 3);
  }
};

// A grid of sprites, each shrunk into a cell of `cell` pixels.
void grid(const std::string& path, const std::vector<eng::Sprite>& sprites, int cols, int cell, float bg = 0.1f) {
  // Rounds up so a part-filled last row still gets space: 13 sprites in 4 columns make 4 rows.
  // cols must not be 0.
  const int rows = (static_cast<int>(sprites.size()) + cols - 1) / cols;
  Sheet sheet(cols * cell, rows * cell, bg, bg, bg * 1.6f);
  for (size_t i = 0; i < sprites.size(); ++i) {
    const int cx = static_cast<int>(i) % cols, cy = static_cast<int>(i) / cols;
    // Every second cell is lighter, as on a chessboard, which shows where cells end even under
    // transparent pictures.
    if ((cx + cy) % 2) sheet.rect(cx * cell, cy * cell, cell, cell, bg * 1.25f, bg * 1.25f, bg * 1.9f);
    const front::Pixmap p = front::paintSprite(*sprites[i]);
    // Leaves about 3 pixels free on each side and does not enlarge: in a cell of 200, a picture
    // 388 wide is drawn at 194 / 388 = 0.5.
    const float s = std::min(1.0f, static_cast<float>(cell - 6) / static_cast<float>(std::max(p.width, p.height)));
    const int dw = static_cast<int>(p.width * s), dh = static_cast<int>(p.height * s);
    sheet.blit(p, cx * cell + (cell - dw) / 2, cy * cell + (cell - dh) / 2, s, front::isAdditive(*sprites[i]));
  }
  if (!sheet.save(path)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  std::printf("%s: %zu sprites\n", path.c_str(), sprites.size());
}

// A mock of the planet field at the screen's scale: backdrop, home planet, avatar,
// planets, shots and effects where the game puts them (72 screen pixels a unit).
void fieldMock(const std::string& path, int backdrop, bool bossScene) {
  Sheet sheet(1280, 720, 0, 0, 0);
  const float unit = 72.0f;
  auto put = [&](const eng::Sprite& sp, float wx, float wy) {
    const front::Pixmap p = front::paintSprite(*sp);
    // A sprite's own density is converted to the mock's, so one with 144 pixels a unit is drawn at
    // half size.
    const float s = unit / sp->pixelsPerUnit;
    const int dw = static_cast<int>(p.width * s), dh = static_cast<int>(p.height * s);
    // World (0, 0) is the middle of the sheet and world y grows upwards, hence the minus. The home
    // planet at (-6.95, -4.6) is centred near pixel (139, 691), by the lower left corner.
    const int x = static_cast<int>(640 + wx * unit) - dw / 2, y = static_cast<int>(360 - wy * unit) - dh / 2;
    sheet.blit(p, x, y, s, front::isAdditive(*sp));
  };
  // The backdrop has to come first, because it would cover anything put before it.
  put(art::background(backdrop), 0, 0);
  put(art::aura(4), -6.95f, -4.6f);
  put(art::homePlanet(1), -6.95f, -4.6f);
  put(art::avatar(3, 1), -5.6f, -2.2f);
  if (bossScene) {
    put(art::boss(7), 4.0f, 0.3f);
  } else {
    // The second argument runs 3, 0, 1, 2, 3, so all four values appear, and the heights step
    // through 1.9, 1.0 and 2.8.
    for (int k = 1; k <= 5; ++k) put(art::planet(k, (k + 2) % 4), -3.0f + 1.9f * k, 2.8f - 0.9f * (k % 3));
    put(art::explosionFrames(3)[2], 1.5f, -1.0f);
  }
  for (int i = 0; i < 5; ++i) {
    // Glow and core share a centre; the core goes second to lie on top.
    put(art::bulletGlow(1), -4.6f + 1.6f * i, -1.8f + 0.8f * i);
    put(art::bulletCore(1), -4.6f + 1.6f * i, -1.8f + 0.8f * i);
  }
  put(art::hitSparkFrames()[1], 3.0f, 1.6f);
  // a few pieces of the interface at canvas scale
  auto ui = [&](const eng::Sprite& sp, float cx, float cy) {
    const front::Pixmap p = front::paintSprite(*sp);
    // Offsets here are pixels from the middle rather than world units, and pictures keep their own
    // size.
    sheet.blit(p, static_cast<int>(640 + cx) - p.width / 2, static_cast<int>(360 - cy) - p.height / 2, 1.0f, false);
  };
  ui(art::panel(300, 70, 0), -480, 315);
  ui(art::icon("gold"), -590, 315);
  ui(art::button(170, 64, 2), 520, -300);
  ui(art::icon("fire"), 500, -160);
  ui(art::avatarPortrait(3), 560, 270);
  if (!sheet.save(path)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  std::printf("%s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "artpreview-out";
  using namespace art;
  std::vector<eng::Sprite> v;
  if (argc > 2) {
    const std::string prefix = argv[2];
    int cell = 64;
    for (const eng::Sprite& s : everySprite())
      if (s->key.rfind(prefix, 0) == 0) {
        v.push_back(s);
        // The margin of 8 exceeds the 6 that grid takes off, so the largest match keeps scale 1.
        cell = std::max(cell, std::max(s->width, s->height) + 8);
      }
    // Aims at a sheet about 2400 pixels wide: cells of 208 allow 11 columns. The lower bound of 1
    // protects the division in grid when nothing matches or a cell is wider than 2400.
    grid(out + "/focus.png", v, std::max(1, std::min(static_cast<int>(v.size()), 2400 / cell)), cell);
    return 0;
  }

  // Four pictures for each kind and four columns give each kind its own row, starting with 3.
  for (int k = 1; k <= kPlanetKinds; ++k)
    for (int l : {3, 0, 1, 2}) v.push_back(planet(k, l));
  grid(out + "/planets.png", v, 4, 200);
  v.clear();
  for (int k = 1; k <= kPlanetKinds; ++k)
    for (const auto& s : explosionFrames(k)) v.push_back(s);
  for (const auto& s : hitSparkFrames()) v.push_back(s);
  for (const auto& s : bossBurstFrames()) v.push_back(s);
  grid(out + "/effects.png", v, 7, 150);
  v.clear();
  for (int i = 0; i < kBulletSkins; ++i) v.push_back(bullet(i));
  grid(out + "/bullets.png", v, 8, 110, 0.05f);
  v.clear();
  for (int i = 0; i < kAvatars; ++i) v.push_back(avatar(i, 0));
  grid(out + "/avatars.png", v, 8, 150);
  v.clear();
  for (int i = 0; i < 8; ++i)
    for (int f = 0; f < kAvatarFrames; ++f) v.push_back(avatar(i, f));
  grid(out + "/avatar_frames.png", v, 8, 150);
  v.clear();
  for (int i = 0; i < kAvatars; ++i) v.push_back(avatarPortrait(i));
  grid(out + "/portraits.png", v, 8, 164);
  v.clear();
  for (int i = 0; i < kBosses; ++i) v.push_back(boss(i));
  grid(out + "/bosses.png", v, 6, 220);
  v.clear();
  // Four pictures a boss in eight columns put two bosses on each row; changing either number
  // breaks that alignment.
  for (int i = 0; i < kBosses; ++i) {
    v.push_back(bossClearPicture(i, 0));
    v.push_back(bossClearPicture(i, 1));
    v.push_back(bossMarker(i, true));
    v.push_back(bossMarker(i, false));
  }
  grid(out + "/boss_clear.png", v, 8, 150);
  v.clear();
  for (int i = 0; i < kMonsters; ++i) v.push_back(monster(i));
  for (int i = 0; i < kRelics; ++i) v.push_back(relic(i));
  grid(out + "/monsters_relics.png", v, 7, 200);
  v.clear();
  for (int p = 0; p < kPets; ++p)
    for (int b = 0; b < kPetBands; ++b) v.push_back(pet(p, b));
  for (int i = 0; i < kAuras; ++i) v.push_back(aura(i));
  for (int i = 0; i < kHomePictures; ++i) v.push_back(homePlanet(i));
  for (int i = 0; i < kBurns; ++i) v.push_back(burn(i));
  grid(out + "/pets_auras_home.png", v, 6, 200);
  v.clear();
  for (int i = 0; i < kBackdrops; ++i) v.push_back(background(i));
  grid(out + "/backgrounds.png", v, 2, 640);
  v.clear();
  for (int s = 0; s < 3; ++s) v.push_back(panel(300, 220, s));
  for (int s = 0; s < 5; ++s) v.push_back(button(220, 72, s));
  v.push_back(tab(true));
  v.push_back(tab(false));
  v.push_back(barBack(220, 28));
  for (int s = 0; s < 5; ++s) v.push_back(barFill(220, 28, s));
  v.push_back(loadingSpinner());
  for (const auto& n : iconNames()) v.push_back(icon(n));
  // An unknown name on purpose, to show what icon returns for it beside the real ones.
  v.push_back(icon("no such icon"));
  grid(out + "/ui.png", v, 8, 150);
  v.clear();
  v.push_back(splashLogo());
  for (int i = 0; i < kIntroPages; ++i) v.push_back(introPage(i));
  for (int i = 0; i < kTutorialPages; ++i) v.push_back(tutorialPage(i));
  for (int i = 0; i < kStoryPages; ++i) v.push_back(storyPage(i));
  for (int i = 0; i < kEndingPictures; ++i) v.push_back(endingPicture(i));
  grid(out + "/pages.png", v, 3, 480);
  // Both mocks share one layout; the flag swaps the planets and explosion for a single boss.
  fieldMock(out + "/mock_field.png", kBackdropField, false);
  fieldMock(out + "/mock_boss.png", kBackdropBoss, true);
  return 0;
}
