// What the player hears: follows the world's playing music source and its sound cues,
// and feeds the music synthesiser and the effects mixer to an SDL audio device. The
// device is looked for quietly (no driver is let near hardware that is not there), and
// without one the game says so in one line and plays silently.
#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <SDL.h>

#include "engine/Audio.h"
#include "engine/World.h"
#include "sdl/Sfx.h"
#include "sdl/Synth.h"

namespace front {

// What this machine has for sound, as far as can be told without opening anything.
struct AudioMachine {
  bool alsaCard = false;   // a sound card the kernel knows (/proc/asound, /dev/snd)
  bool ossDevice = false;  // /dev/dsp
};
[[nodiscard]] AudioMachine probeAudioMachine();

// SDL's drivers worth trying on `machine`, in SDL's order, comma-separated: the sound
// servers (which fail quietly when absent), and the drivers that open hardware only
// where there is some; never the ones that play to a file or to nothing. Empty when
// none is worth trying.
[[nodiscard]] std::string quietAudioDrivers(std::span<const std::string_view> sdlDrivers, const AudioMachine& machine);

// The one line the game logs when it plays without sound.
inline constexpr std::string_view kSilentLine = "no audio device; playing silently";

class AudioOut {
 public:
  // Opens the default output device (stereo float) through the drivers worth trying
  // here (the player's SDL_AUDIODRIVER, when set, is obeyed instead); stays silent,
  // with one log line, if none opens. With `openDevice` false no device is looked for
  // and nothing is logged (the synthesisers then run only when asked, at
  // `sampleRate`: a caller that plays the output itself says its rate).
  explicit AudioOut(bool openDevice = true, int sampleRate = 48000);
  // Settles the drivers worth trying (SDL's hint) once for the process. The
  // constructor does it too; call it first on the thread that runs SDL's video when
  // the device is opened on another thread (hints are not for two threads at once).
  static void chooseDrivers();
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  [[nodiscard]] bool hasDevice() const noexcept { return device_ != 0; }
  // Follows `world`: the first active, enabled, playing source with a clip is
  // heard at its volume (silent while muted, its clip still running); the track
  // starts over when the clip or the source's play count changes. Every sound cue
  // the world added since the last call starts its effect. Cheap: a look at the
  // sources and, on a change, a short lock of the audio thread.
  void follow(const eng::World& world);
  // Renders `frames` of the mixed output (music, then the effects, through the last
  // limiter): what the device is fed.
  void render(float* stereo, int frames) noexcept;
  // The synthesiser and the effects; read them only while no device runs them.
  [[nodiscard]] const Synth& synth() const noexcept { return *synth_; }
  [[nodiscard]] const SfxMixer& sfx() const noexcept { return *sfx_; }

 private:
  static void callback(void* self, Uint8* stream, int len);
  void lock() const;
  void unlock() const;
  void followCues(const eng::World& world);

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  std::unique_ptr<Synth> synth_;
  std::unique_ptr<SfxMixer> sfx_;
  eng::AudioClipPtr clip_;
  const eng::AudioSource* source_ = nullptr;
  int playCount_ = -1;
  float gain_ = -1;
  const eng::World* cueWorld_ = nullptr;
  uint64_t heard_ = 0;
};

}  // namespace front
