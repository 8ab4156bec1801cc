// Audio output: the SDL callback renders the synthesiser and the effects; the frame
// thread only swaps scores, gains and new effects under the device lock.
#include "sdl/AudioOut.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "engine/Log.h"

namespace front {

AudioMachine probeAudioMachine() {
  AudioMachine m;
  std::error_code ec;
  // the kernel's list of cards, then the device nodes (a container may show one only)
  if (std::ifstream cards("/proc/asound/cards"); cards) {
    std::string line;
    while (std::getline(cards, line)) {
      const size_t at = line.find_first_not_of(' ');
      if (at != std::string::npos && line[at] >= '0' && line[at] <= '9') m.alsaCard = true;
    }
  }
  if (!m.alsaCard)
    for (const auto& e : std::filesystem::directory_iterator("/dev/snd", ec))
      if (e.path().filename().string().rfind("pcmC", 0) == 0) m.alsaCard = true;
  m.ossDevice = std::filesystem::exists("/dev/dsp", ec);
  return m;
}

std::string quietAudioDrivers(std::span<const std::string_view> sdlDrivers, const AudioMachine& machine) {
  std::string out;
  for (std::string_view d : sdlDrivers) {
    // ALSA and sndio (through ALSA) talk about every card they do not find
    if ((d == "alsa" || d == "sndio") && !machine.alsaCard) continue;
    if (d == "dsp" && !machine.ossDevice) continue;
    // a file on disk and no sound at all are no devices
    if (d == "disk" || d == "dummy") continue;
    if (!out.empty()) out += ',';
    out += d;
  }
  return out;
}

namespace {
// False when no driver is worth trying here.
bool driversChosen = true;
std::once_flag driversOnce;
}  // namespace

void AudioOut::chooseDrivers() {
  std::call_once(driversOnce, [] {
    if (SDL_getenv("SDL_AUDIODRIVER")) return;  // the player's choice is obeyed
    std::vector<std::string> names;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) names.emplace_back(SDL_GetAudioDriver(i));
    const std::vector<std::string_view> views(names.begin(), names.end());
    const std::string drivers = quietAudioDrivers(views, probeAudioMachine());
    driversChosen = !drivers.empty();
    if (driversChosen) SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
  });
}

AudioOut::AudioOut(bool openDevice, int sampleRate) {
  int rate = sampleRate > 0 ? sampleRate : 48000;
  if (openDevice) {
    chooseDrivers();
    // nothing worth trying: the subsystem is not started at all
    if (driversChosen) subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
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
      if (device_) rate = have.freq;
    }
    if (!device_) eng::log(kSilentLine);
  }
  synth_ = std::make_unique<Synth>(rate);
  sfx_ = std::make_unique<SfxMixer>(rate);
  if (device_) {
    synth_->setGain(0);
    SDL_PauseAudioDevice(device_, 0);
  }
}

AudioOut::~AudioOut() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::render(float* stereo, int frames) noexcept {
  synth_->render(stereo, frames);
  sfx_->mix(stereo, frames);
  for (int i = 0; i < frames * 2; ++i) stereo[i] = softLimit(stereo[i]);
}

void AudioOut::callback(void* self, Uint8* stream, int len) {
  static_cast<AudioOut*>(self)->render(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float) * 2));
}

void AudioOut::lock() const {
  if (device_) SDL_LockAudioDevice(device_);
}

void AudioOut::unlock() const {
  if (device_) SDL_UnlockAudioDevice(device_);
}

void AudioOut::followCues(const eng::World& world) {
  const eng::SoundCues* cues = world.findSlot<eng::SoundCues>();
  const uint64_t count = cues ? cues->count() : 0;
  // another world (a new game) starts from what it has already asked for
  if (&world != cueWorld_ || count < heard_) {
    cueWorld_ = &world;
    heard_ = count;
    return;
  }
  if (cues && cues->volume != sfx_->volume()) {
    lock();
    sfx_->setVolume(cues->volume);
    unlock();
  }
  if (count == heard_) return;
  const uint64_t from = std::max(heard_, count > eng::SoundCues::kKept ? count - eng::SoundCues::kKept : 0);
  lock();
  for (uint64_t i = from; i < count; ++i) sfx_->trigger(cues->at(i));
  unlock();
  heard_ = count;
}

void AudioOut::follow(const eng::World& world) {
  followCues(world);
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
