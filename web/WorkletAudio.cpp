// The page's sound: the mixer in the game's frame, the samples posted to the worklet.
#include "web/WorkletAudio.h"

#include <emscripten.h>

#include <algorithm>

// Module.piAudio: the audio context and its worklet node, made at the player's first
// tap (start), and how far ahead of what the worklet plays the samples sent so far
// run. Where the page is cross-origin isolated the samples go through a ring in shared
// memory; elsewhere (a plain static host sends no isolation headers) they are posted
// to the worklet's port in blocks.
EM_JS(void, pi_audio_install, (int rate), {
  if (Module.piAudio) return;
  var a = {
    rate: rate,
    context: null,
    node: null,
    loading: false,
    failed: "",
    queuedEnd: 0,    // the context's time at which the samples sent so far end
    sent: 0,
    lastFrame: 0,
    longest: 0,      // the longest wait between two of the game's frames lately, in seconds
    asked: [],
    ring: null,      // {samples, counters, frames}: the shared ring, when the page may share memory
  };
  // a power of two of stereo frames, above the longest lead
  var kRingFrames = 32768;
  // Called in the page's handler of the player's gestures: makes the context there (a
  // context made before a gesture only warns and waits), resumes it, and loads the
  // worklet once.
  a.start = function() {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!a.context) {
      if (!Context) return;
      try {
        a.context = new Context({latencyHint: "interactive", sampleRate: a.rate});
      } catch (e) {
        // a browser that cannot mix at the game's rate mixes at its own
        try { a.context = new Context(); } catch (e2) { a.failed = String(e2); return; }
      }
    }
    if (a.context.state === "suspended") a.context.resume().catch(function() {});
    if (a.node || a.loading || !a.context.audioWorklet) return;
    a.loading = true;
    a.context.audioWorklet.addModule(Module.locateFile ? Module.locateFile("audio-worklet.js", "") : "audio-worklet.js")
      .then(function() {
        var options = {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]};
        if (self.crossOriginIsolated && typeof SharedArrayBuffer === "function") {
          var ring = {samples: new SharedArrayBuffer(kRingFrames * 8), counters: new SharedArrayBuffer(8)};
          options.processorOptions = {ring: ring};
          a.ring = {samples: new Float32Array(ring.samples), counters: new Int32Array(ring.counters), frames: kRingFrames};
        }
        var node = new AudioWorkletNode(a.context, "planet-idle-sound", options);
        node.port.onmessage = function(e) {
          if (e.data && e.data.type === "stats") {
            var asked = a.asked;
            a.asked = [];
            for (var i = 0; i < asked.length; ++i) asked[i](e.data);
          }
        };
        node.connect(a.context.destination);
        a.node = node;
      })
      .catch(function(e) {
        a.failed = String(e);
        a.loading = false;
        if (Module.printErr) Module.printErr("sound: the audio worklet does not load (" + e + ")");
      });
  };
  // What the worklet has received and played (for the page's tests).
  a.stats = function() {
    if (!a.node) return Promise.resolve(null);
    return new Promise(function(resolve) {
      a.asked.push(resolve);
      a.node.port.postMessage({type: "stats?"});
    });
  };
  Module.piAudio = a;
});

// The context's rate once the worklet plays (0 before).
EM_JS(int, pi_audio_rate, (), {
  var a = Module.piAudio;
  return a && a.node && a.context.state === "running" ? a.context.sampleRate : 0;
});

// How many frames to send now: enough that the worklet's queue outlasts the longest
// recent wait between the game's frames (a busy or throttled page waits longer), within
// a bound; 0 while the worklet does not play.
EM_JS(int, pi_audio_wanted, (), {
  var a = Module.piAudio;
  if (!a || !a.node || a.context.state !== "running") return 0;
  var c = a.context;
  var t = performance.now();
  if (a.lastFrame) a.longest = Math.max((t - a.lastFrame) / 1000, a.longest * 0.98);
  a.lastFrame = t;
  var lead = Math.min(0.35, Math.max(0.06, a.longest * 1.5 + 0.02));
  if (a.ring) {
    // the ring tells exactly what waits to be played
    var waiting = (Atomics.load(a.ring.counters, 0) - Atomics.load(a.ring.counters, 1)) | 0;
    var room = a.ring.frames - Math.max(0, waiting);
    return Math.max(0, Math.min(room, Math.ceil(lead * c.sampleRate) - Math.max(0, waiting)));
  }
  var now = c.currentTime;
  // the queue ran dry (or sound begins): what is sent now plays from now on
  if (a.queuedEnd < now) a.queuedEnd = now;
  var want = Math.ceil((now + lead - a.queuedEnd) * c.sampleRate);
  return want > 0 ? Math.min(want, c.sampleRate >> 1) : 0;
});

// Posts `frames` interleaved stereo samples to the worklet (a copy, handed over whole).
EM_JS(void, pi_audio_send, (const float* stereo, int frames), {
  var a = Module.piAudio;
  if (!a || !a.node || frames <= 0) return;
  var from = stereo >> 2;
  if (a.ring) {
    var r = a.ring;
    var written = Atomics.load(r.counters, 0);
    var room = r.frames - ((written - Atomics.load(r.counters, 1)) | 0);
    var n = Math.min(frames, room);
    var at = written & (r.frames - 1);
    var first = Math.min(n, r.frames - at);
    r.samples.set(HEAPF32.subarray(from, from + first * 2), at * 2);
    if (n > first) r.samples.set(HEAPF32.subarray(from + first * 2, from + n * 2), 0);
    Atomics.store(r.counters, 0, (written + n) | 0);
    a.sent += n;
    return;
  }
  var block = HEAPF32.slice(from, from + frames * 2);
  a.node.port.postMessage(block, [block.buffer]);
  a.queuedEnd += frames / a.context.sampleRate;
  a.sent += frames;
});

namespace web {

namespace {
// the rate the context is asked for (the desktop's device rate)
constexpr int kAskedRate = 48000;
}  // namespace

WorkletAudio::WorkletAudio() { pi_audio_install(kAskedRate); }

void WorkletAudio::play(const eng::World& world) {
  const int rate = pi_audio_rate();
  if (rate <= 0) return;
  // the mixer starts with the sound, at the context's own rate: the music from its start
  if (!out_ || rate != rate_) {
    out_ = std::make_unique<front::AudioOut>(false, std::clamp(rate, 8000, 384000));
    rate_ = rate;
  }
  out_->follow(world);
  const int frames = std::min(pi_audio_wanted(), rate_);
  if (frames <= 0) return;
  block_.resize(static_cast<size_t>(frames) * 2);
  out_->render(block_.data(), frames);
  pi_audio_send(block_.data(), frames);
}

}  // namespace web
