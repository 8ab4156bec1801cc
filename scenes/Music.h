// The game's music tracks as note descriptions: the planet field, the boss dungeon,
// the stage, the title (splash and intro pages) and the ending. Built once on first
// use and cached.
#pragma once
#include "engine/Audio.h"

namespace music {

inline constexpr int kTracks = 5;
enum Track : int { kTrackField = 0, kTrackBoss = 1, kTrackStage = 2, kTrackTitle = 3, kTrackEnding = 4 };

// Track 0: calm and spacey (A minor, 96 bpm); 1: tense and driving (D minor, 140 bpm);
// 2: adventurous (D major, 120 bpm); 3: wide-eyed and hopeful (F major, 84 bpm), for
// the emblem and the story of the first run; 4: a slow, warm anthem (C major, 76 bpm)
// for the credits. Each is 16 bars of 4/4 that loop; an index outside 0..4 is
// clamped. The same pointer on every call.
[[nodiscard]] eng::AudioClipPtr track(int i);

}  // namespace music
