// The music the player hears: follows the world's playing music source and feeds
// the synthesiser to an SDL audio device. Without a device it runs silently.
#pragma once
#include <memory>

#include <SDL.h>

#include "engine/Audio.h"
#include "engine/World.h"
#include "sdl/Synth.h"

namespace front {

class AudioOut {
 public:
  // Opens the default output device (stereo float); stays silent if none opens,
  // or when `openDevice` is false (the synthesiser then runs only when asked).
  explicit AudioOut(bool openDevice = true);
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  [[nodiscard]] bool hasDevice() const noexcept { return device_ != 0; }
  // Follows `world`: the first active, enabled, playing source with a clip is
  // heard at its volume (silent while muted, its clip still running); the track
  // starts over when the clip or the source's play count changes. Cheap: a look
  // at the sources and, on a change, a short lock of the audio thread.
  void follow(const eng::World& world);
  // The synthesiser; read it only while no device runs it.
  [[nodiscard]] const Synth& synth() const noexcept { return *synth_; }

 private:
  static void callback(void* self, Uint8* stream, int len);
  void lock() const;
  void unlock() const;

  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
  std::unique_ptr<Synth> synth_;
  eng::AudioClipPtr clip_;
  const eng::AudioSource* source_ = nullptr;
  int playCount_ = -1;
  float gain_ = -1;
};

}  // namespace front
