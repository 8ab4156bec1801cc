// Audio output: the SDL callback renders the synthesiser; the frame thread only
// swaps scores and gains under the device lock.
#include "sdl/AudioOut.h"

#include <algorithm>

namespace front {

AudioOut::AudioOut(bool openDevice) {
  subsystem_ = openDevice && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (subsystem_) {
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioOut::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    synth_ = std::make_unique<Synth>(device_ ? have.freq : want.freq);
    synth_->setGain(0);
    if (device_) SDL_PauseAudioDevice(device_, 0);
  } else {
    synth_ = std::make_unique<Synth>(48000);
  }
}

AudioOut::~AudioOut() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::callback(void* self, Uint8* stream, int len) {
  auto* me = static_cast<AudioOut*>(self);
  me->synth_->render(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float) * 2));
}

void AudioOut::lock() const {
  if (device_) SDL_LockAudioDevice(device_);
}

void AudioOut::unlock() const {
  if (device_) SDL_UnlockAudioDevice(device_);
}

void AudioOut::follow(const eng::World& world) {
  const eng::AudioSource* found = nullptr;
  for (const eng::GameObject* o : world.objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    const auto* s = o->getComponent<eng::AudioSource>();
    if (s && s->enabled() && s->isPlaying() && s->clip) {
      found = s;
      break;
    }
  }
  if (!found) {
    if (clip_) {
      lock();
      synth_->play(nullptr);
      unlock();
      clip_.reset();
    }
    source_ = nullptr;
    playCount_ = -1;
    return;
  }
  const float gain = found->mute ? 0.0f : std::max(0.0f, found->volume);
  const bool restart = found->clip != clip_ || found != source_ || found->playCount() != playCount_;
  if (!restart && gain == gain_) return;
  // the score is built outside the lock: the audio thread waits only for a swap
  std::shared_ptr<const Score> score;
  if (restart) score = makeScore(*found->clip, synth_->sampleRate(), found->loop);
  lock();
  if (restart) synth_->play(std::move(score));
  synth_->setGain(gain);
  unlock();
  clip_ = found->clip;
  source_ = found;
  playCount_ = found->playCount();
  gain_ = gain;
}

}  // namespace front
