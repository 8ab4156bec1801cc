// The game's sound on the browser's audio thread. The game mixes its music and effects
// in its own frame and posts them here in blocks of interleaved stereo samples; this
// processor keeps them in a queue and plays them out 128 frames at a time, so a slow
// frame of the page's main thread costs no sound as long as the queue lasts. When the
// queue runs dry it plays silence and counts the gap.
class PlanetIdleSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];      // Float32Array blocks, interleaved L R L R ...
    this.at = 0;           // the next sample of blocks[0]
    this.queued = 0;       // frames waiting in the queue
    this.received = 0;     // frames received in all
    this.played = 0;       // frames of the game's sound played
    this.gaps = 0;         // render quanta that found the queue dry after sound began
    this.peak = 0;         // the largest sample magnitude received
    // a queue longer than this means the page sent too far ahead: the oldest goes
    this.limit = Math.ceil(sampleRate * 0.5);
    this.port.onmessage = (e) => this.onMessage(e.data);
  }

  onMessage(data) {
    if (data instanceof Float32Array) {
      const frames = data.length >> 1;
      if (frames === 0) return;
      let peak = this.peak;
      for (let i = 0; i < data.length; ++i) {
        const v = data[i] < 0 ? -data[i] : data[i];
        if (v > peak) peak = v;
      }
      this.peak = peak;
      this.blocks.push(data);
      this.queued += frames;
      this.received += frames;
      while (this.queued > this.limit && this.blocks.length > 1) this.drop();
    } else if (data && data.type === 'stats?') {
      this.port.postMessage({
        type: 'stats', received: this.received, played: this.played, queued: this.queued,
        gaps: this.gaps, peak: this.peak, rate: sampleRate,
      });
    }
  }

  drop() {
    const first = this.blocks.shift();
    this.queued -= (first.length - this.at) >> 1;
    this.at = 0;
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0];
    const right = out[1] || out[0];
    const n = left.length;
    let i = 0;
    while (i < n && this.blocks.length > 0) {
      const b = this.blocks[0];
      const take = Math.min(n - i, (b.length - this.at) >> 1);
      for (let k = 0; k < take; ++k) {
        left[i + k] = b[this.at + 2 * k];
        right[i + k] = b[this.at + 2 * k + 1];
      }
      i += take;
      this.at += take * 2;
      this.queued -= take;
      this.played += take;
      if (this.at >= b.length) {
        this.blocks.shift();
        this.at = 0;
      }
    }
    if (i < n) {
      left.fill(0, i);
      if (right !== left) right.fill(0, i);
      if (this.received > 0) this.gaps += 1;
    }
    return true;
  }
}

registerProcessor('planet-idle-sound', PlanetIdleSound);
