// The music tracks: a melody written note by note over a chord progression
// that also gives the bass, the pad and the arpeggio their notes.
#include "scenes/Music.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace music {
namespace {

// A chord of three MIDI notes (the pad's voicing) over its bass note.
struct Chord {
  // The chord's root as a MIDI number; the bass lines add 7 and 12 to it to get the fifth and the
  // octave.
  int bass;
  // Listed from low to high, but the lowest need not be the root: C in the field track is G, C, E
  // (55, 60, 64).
  std::array<int, 3> tones;
};

// "E5:1.5 D5:.5 R:1": note name with sharp (#) or flat (b) and octave, or R for a
// rest, then the length in beats (kept from the previous note when left out).
std::vector<eng::Note> parse(const char* text, float velocity) {
  // Semitones above C. A and B come first in the table yet hold the highest values, because an
  // octave number starts at C, not at A.
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  std::vector<eng::Note> out;
  float beats = 1;
  const char* p = text;
  while (*p) {
    while (*p == ' ' || *p == '|' || *p == '\n') ++p;
    // Text that ends in a space or a bar line stops here; otherwise the terminator would be read
    // as a note and p would run past the end.
    if (!*p) break;
    // A rest keeps this -1, the same pitch the kick voice uses for its gaps.
    int pitch = -1;
    if (*p == 'R') {
      ++p;
    } else {
      // The cast matters because toupper is undefined for a negative char.
      const int letter = std::toupper(static_cast<unsigned char>(*p)) - 'A';
      ++p;
      // The clamp only keeps the index inside the table: a character outside A to G isn't reported
      // but plays as A or G.
      int semis = base[std::clamp(letter, 0, 6)];
      if (*p == '#') {
        ++semis;
        ++p;
      } else if (*p == 'b') {
        // The note letter is already consumed, so a b here can only mean flat: Bb gives 11 - 1 =
        // 10.
        --semis;
        ++p;
      }
      const int octave = *p - '0';
      ++p;
      // MIDI puts C4 at 60, hence octave + 1: E5 is 12 * 6 + 4 = 76 and G#4 is 12 * 5 + 8 = 68.
      pitch = 12 * (octave + 1) + semis;
    }
    if (*p == ':') {
      ++p;
      char* end = nullptr;
      // strtof takes ".5" without a leading zero and sets end to the first character it can't use,
      // so reading goes on right after the number.
      beats = std::strtof(p, &end);
      p = end;
    }
    out.push_back({pitch, beats, velocity});
  }
  return out;
}

eng::MusicVoice voice(eng::Wave wave, float volume, std::vector<eng::Note> notes) {
  eng::MusicVoice v;
  v.wave = wave;
  v.volume = volume;
  v.notes = std::move(notes);
  return v;
}

// One pad voice: chord tone `k` held for each bar.
eng::MusicVoice pad(const std::vector<Chord>& bars, int k, float volume) {
  std::vector<eng::Note> n;
  // One 4-beat note per chord; the arpeggio and the bass lines also fill 4 beats per chord, which
  // keeps the voices in step.
  for (const Chord& c : bars) n.push_back({c.tones[static_cast<size_t>(k)], 4, 0.6f});
  return voice(eng::Wave::Soft, volume, std::move(n));
}

// Chord tones up and down in eighths, an octave above the pad.
eng::MusicVoice arpeggio(const std::vector<Chord>& bars, eng::Wave wave, float volume) {
  // 0 to 2 index the chord's tones; 3 is no index but marks the first tone raised by two octaves.
  static const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};
  std::vector<eng::Note> n;
  for (const Chord& c : bars)
    for (int i = 0; i < 8; ++i) {
      const int step = order[i];
      // Am (57, 60, 64) gives 69, 72, 76, 81, 76, 72, 69, 72.
      const int pitch = step == 3 ? c.tones[0] + 24 : c.tones[static_cast<size_t>(step)] + 12;
      n.push_back({pitch, 0.5f, i % 2 == 0 ? 0.7f : 0.5f});
    }
  return voice(wave, volume, std::move(n));
}

eng::AudioClipPtr field() {
  auto clip = std::make_shared<eng::AudioClip>();
  clip->name = "planet field";
  clip->bpm = 96;
  const Chord Am{45, {57, 60, 64}}, F{41, {57, 60, 65}}, C{48, {55, 60, 64}}, G{43, {55, 59, 62}},
      Dm{50, {57, 62, 65}}, E{40, {56, 59, 64}};
  const std::vector<Chord> bars{Am, F, C, G, Am, F, Dm, E, Am, F, C, G, F, G, E, Am};
  // parse skips bar lines without counting, so the text itself must hold 4 beats per bar. The 16
  // bars make 64 beats, as long as the voices built from the chords; a short bar would shift the
  // rest of the melody against them.
  clip->voices.push_back(voice(eng::Wave::Triangle, 0.24f,
                               parse("E5:1.5 D5:.5 C5:1 B4:1 | A4:2 C5:1 F5:1 | E5:1.5 G5:.5 E5:1 D5:1 | D5:3 R:1 |"
                                     "C5:1 E5:1 A5:1.5 G5:.5 | F5:1 E5:1 C5:2 | D5:1 F5:1 A5:1 F5:1 | E5:2 G#4:1 B4:1 |"
                                     "A4:1 C5:.5 E5:.5 A5:2 | G5:.5 F5:.5 E5:1 C5:2 | G4:1 C5:1 E5:1 G5:1 |"
                                     "F5:1.5 E5:.5 D5:2 | C5:1 A4:1 F5:1.5 E5:.5 | D5:1 B4:1 G5:2 |"
                                     "G#5:1.5 E5:.5 B4:1 D5:1 | C5:2 A4:2",
                                     0.75f)));
  std::vector<eng::Note> bass;
  for (const Chord& c : bars) {
    // 2 + 1.5 + 0.5 beats fill the bar; Am plays 45, 52, 57.
    bass.push_back({c.bass, 2, 0.8f});
    bass.push_back({c.bass + 7, 1.5f, 0.6f});
    bass.push_back({c.bass + 12, 0.5f, 0.5f});
  }
  clip->voices.push_back(voice(eng::Wave::Triangle, 0.26f, std::move(bass)));
  // A voice is a single line of notes, so a three-note chord takes three voices.
  for (int k = 0; k < 3; ++k) clip->voices.push_back(pad(bars, k, 0.08f));
  clip->voices.push_back(arpeggio(bars, eng::Wave::Sine, 0.08f));
  return clip;
}

eng::AudioClipPtr bossFight() {
  auto clip = std::make_shared<eng::AudioClip>();
  clip->name = "boss dungeon";
  clip->bpm = 140;
  const Chord Dm{38, {50, 53, 57}}, Bb{46, {50, 53, 58}}, C{48, {48, 52, 55}}, Gm{43, {50, 55, 58}},
      A{45, {49, 52, 57}};
  const std::vector<Chord> bars{Dm, Dm, Bb, C, Dm, Dm, Gm, A, Dm, Dm, Bb, C, Gm, A, Dm, A};
  // Both riffs are two bars long and end in a bar line, so they can be joined in any order without
  // two notes running together.
  const char* riffA = "D5:.5 R:.25 D5:.25 F5:.5 D5:.5 A5:.5 G5:.5 F5:.5 E5:.5 | D5:.5 R:.5 A4:.5 D5:.5 F5:1 E5:1 |";
  const char* riffB = "F5:.5 R:.25 F5:.25 D5:.5 F5:.5 Bb5:1 A5:1 | G5:.5 F5:.5 E5:.5 C5:.5 E5:1 G5:1 |";
  // The pieces follow the chords: riffA lies on two Dm bars, riffB on Bb and C. Reordering the
  // bars means reordering these too.
  const std::string lead = std::string(riffA) + riffB + riffA +
                           "G5:.5 R:.25 G5:.25 Bb5:.5 G5:.5 D5:1 Bb4:1 | A4:.5 C#5:.5 E5:.5 A5:.5 G5:.5 E5:.5 C#5:1 |" +
                           riffA + riffB +
                           "Bb5:1 A5:.5 G5:.5 F5:1 D5:1 | E5:1 C#5:1 A4:1 E5:1 |"
                           "D5:.5 F5:.5 A5:.5 D6:.5 C6:.5 A5:.5 F5:1 | E5:2 C#5:1 R:1";
  clip->voices.push_back(voice(eng::Wave::Square, 0.13f, parse(lead.c_str(), 0.8f)));
  std::vector<eng::Note> bass, kick;
  for (const Chord& c : bars) {
    // The fourth and eighth notes jump an octave: Dm plays 38, 38, 38, 50 twice, with the notes on
    // the beat louder.
    for (int i = 0; i < 8; ++i) bass.push_back({(i % 4 == 3) ? c.bass + 12 : c.bass, 0.5f, i % 2 ? 0.55f : 0.85f});
    for (int i = 0; i < 4; ++i) {
      kick.push_back({26, 0.25f, 1.0f});
      // The rest fills the beat up after the quarter-beat hit, which puts a kick on all four
      // beats.
      kick.push_back({-1, 0.75f, 0});
    }
  }
  clip->voices.push_back(voice(eng::Wave::Saw, 0.14f, std::move(bass)));
  clip->voices.push_back(voice(eng::Wave::Sine, 0.4f, std::move(kick)));
  for (int k = 0; k < 3; ++k) clip->voices.push_back(pad(bars, k, 0.06f));
  return clip;
}

eng::AudioClipPtr stage() {
  auto clip = std::make_shared<eng::AudioClip>();
  clip->name = "stage";
  clip->bpm = 120;
  const Chord D{38, {50, 54, 57}}, A{45, {49, 52, 57}}, Bm{47, {50, 54, 59}}, G{43, {50, 55, 59}};
  const std::vector<Chord> bars{D, A, Bm, G, D, A, G, A, Bm, G, D, A, G, A, D, D};
  clip->voices.push_back(voice(eng::Wave::Triangle, 0.24f,
                               parse("F#5:1 A5:1 D6:1.5 C#6:.5 | B5:.5 A5:.5 E5:1 A5:2 | F#5:1 D5:.5 F#5:.5 B5:1 A5:1 |"
                                     "G5:1.5 F#5:.5 E5:1 D5:1 | A4:.5 D5:.5 F#5:1 A5:1 F#5:1 | E5:1 C#5:.5 E5:.5 A5:2 |"
                                     "B5:1 A5:.5 G5:.5 F#5:1 E5:1 | E5:3 R:1 | D6:1 C#6:.5 B5:.5 F#5:2 |"
                                     "G5:.5 A5:.5 B5:1 D6:1 B5:1 | A5:1.5 F#5:.5 D5:1 F#5:1 | E5:1 A5:1 C#6:1 E6:1 |"
                                     "D6:1.5 B5:.5 G5:1 B5:1 | C#6:1.5 A5:.5 E5:1 C#6:1 | D6:2 A5:1 F#5:1 | D5:2 R:2",
                                     0.8f)));
  std::vector<eng::Note> bass;
  for (const Chord& c : bars) {
    // The five notes add up to 1 + 0.5 + 0.5 + 1 + 1 = 4 beats; D plays 38, 38, 38, 45, 50.
    bass.push_back({c.bass, 1, 0.85f});
    bass.push_back({c.bass, 0.5f, 0.6f});
    bass.push_back({c.bass, 0.5f, 0.6f});
    bass.push_back({c.bass + 7, 1, 0.7f});
    bass.push_back({c.bass + 12, 1, 0.7f});
  }
  clip->voices.push_back(voice(eng::Wave::Triangle, 0.26f, std::move(bass)));
  clip->voices.push_back(arpeggio(bars, eng::Wave::Square, 0.05f));
  for (int k = 0; k < 3; ++k) clip->voices.push_back(pad(bars, k, 0.07f));
  return clip;
}

eng::AudioClipPtr title() {
  auto clip = std::make_shared<eng::AudioClip>();
  clip->name = "title";
  clip->bpm = 84;
  const Chord F{41, {57, 60, 65}}, C{48, {55, 60, 64}}, Dm{50, {57, 62, 65}}, Bb{46, {53, 58, 62}},
      Gm{43, {55, 58, 62}}, Am{45, {57, 60, 64}};
  const std::vector<Chord> bars{F, C, Dm, Bb, F, C, Bb, C, Dm, Am, Bb, F, Gm, C, F, F};
  // a music box over a soft pad: the melody rises where the story turns
  clip->voices.push_back(voice(eng::Wave::Sine, 0.22f,
                               parse("C5:1 F5:1 A5:1.5 G5:.5 | G5:2 E5:1 C5:1 | D5:1 F5:1 A5:1 D6:1 | C6:3 Bb5:1 |"
                                     "A5:1 F5:1 C6:1.5 A5:.5 | G5:2 C5:1 E5:1 | F5:1 D5:1 Bb5:1.5 A5:.5 | G5:3 R:1 |"
                                     "A5:1 D6:1 C6:1 A5:1 | E5:2 A5:1 C6:1 | D6:1.5 C6:.5 Bb5:1 F5:1 | A5:3 C5:1 |"
                                     "D5:1 G5:1 Bb5:1 D6:1 | C6:1.5 Bb5:.5 G5:1 E5:1 | F5:1 A5:1 C6:1 F6:1 | F6:2 R:2",
                                     0.75f)));
  std::vector<eng::Note> bass;
  for (const Chord& c : bars) {
    bass.push_back({c.bass, 3, 0.7f});
    bass.push_back({c.bass + 12, 1, 0.45f});
  }
  clip->voices.push_back(voice(eng::Wave::Triangle, 0.22f, std::move(bass)));
  for (int k = 0; k < 3; ++k) clip->voices.push_back(pad(bars, k, 0.09f));
  clip->voices.push_back(arpeggio(bars, eng::Wave::Triangle, 0.06f));
  return clip;
}

eng::AudioClipPtr ending() {
  auto clip = std::make_shared<eng::AudioClip>();
  clip->name = "ending";
  clip->bpm = 76;
  const Chord C{36, {52, 55, 60}}, G{43, {55, 59, 62}}, Am{45, {57, 60, 64}}, Em{40, {55, 59, 64}},
      F{41, {57, 60, 65}}, Dm{38, {57, 62, 65}}, Gsus{43, {55, 60, 62}};
  const std::vector<Chord> bars{C, G, Am, Em, F, C, Dm, G, C, G, Am, Em, F, G, Gsus, C};
  // a broad hymn: long notes that climb to the high C of the last phrase
  clip->voices.push_back(voice(eng::Wave::Triangle, 0.25f,
                               parse("E5:2 G5:1 C6:1 | B5:2 D5:2 | C5:1.5 E5:.5 A5:2 | G5:4 |"
                                     "A5:1.5 G5:.5 F5:1 A5:1 | G5:2 E5:1 C5:1 | D5:1 F5:1 A5:1.5 G5:.5 | G5:3 R:1 |"
                                     "E5:1 G5:1 C6:2 | D6:1.5 C6:.5 B5:2 | C6:1 A5:1 E6:2 | D6:2 B5:2 |"
                                     "C6:1.5 A5:.5 F5:1 A5:1 | B5:1.5 D6:.5 G5:2 | C6:2 D6:1 B5:1 | C6:4",
                                     0.8f)));
  std::vector<eng::Note> bass;
  for (const Chord& c : bars) {
    bass.push_back({c.bass, 2, 0.8f});
    bass.push_back({c.bass + 7, 1, 0.55f});
    bass.push_back({c.bass + 12, 1, 0.5f});
  }
  clip->voices.push_back(voice(eng::Wave::Triangle, 0.26f, std::move(bass)));
  for (int k = 0; k < 3; ++k) clip->voices.push_back(pad(bars, k, 0.1f));
  // a bell an octave over the hymn on every bar's first beat
  std::vector<eng::Note> bell;
  for (const Chord& c : bars) {
    bell.push_back({c.tones[2] + 24, 1, 0.6f});
    bell.push_back({-1, 3, 0});
  }
  clip->voices.push_back(voice(eng::Wave::Sine, 0.07f, std::move(bell)));
  return clip;
}

}  // namespace

eng::AudioClipPtr track(int i) {
  static const std::array<eng::AudioClipPtr, kTracks> tracks{field(), bossFight(), stage(), title(), ending()};
  return tracks[static_cast<size_t>(std::clamp(i, 0, kTracks - 1))];
}

}  // namespace music
