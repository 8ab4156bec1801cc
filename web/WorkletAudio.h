// The game's sound in the page: the window's mixer (music and effects) runs in the
// game's frame, and each frame sends the samples that keep the page's audio worklet
// (web/page/audio-worklet.js) a little ahead of what it plays. The worklet plays on
// the browser's audio thread, so a slow frame of the page costs no sound while the
// samples sent before it last.
//
// The audio context is made, and resumed, at the player's first tap (the page calls
// Module.piAudio.start() in its gesture handler); until it runs nothing is mixed.
#pragma once
#include <memory>
#include <vector>

#include "engine/World.h"
#include "sdl/AudioOut.h"

namespace web {

class WorkletAudio {
 public:
  // Puts Module.piAudio on the page (start, the worklet's figures for tests).
  WorkletAudio();
  WorkletAudio(const WorkletAudio&) = delete;
  WorkletAudio& operator=(const WorkletAudio&) = delete;

  // Follows `world`'s music and sound cues and sends the worklet what it needs next.
  void play(const eng::World& world);

 private:
  std::unique_ptr<front::AudioOut> out_;
  int rate_ = 0;
  std::vector<float> block_;
};

}  // namespace web
