// The game's sound on the browser's audio thread. The game mixes its music and effects
// in its own frame and hands them here as interleaved stereo samples: through a ring
// in shared memory where the page is cross-origin isolated, else posted in blocks that
// this processor keeps in a queue. It plays them out 128 frames at a time, so a slow
// frame of the page's main thread costs no sound as long as the samples sent last.
// When none are left it plays silence and counts the gap.
class PlanetIdleSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    // the ring: `frames` stereo frames of samples, and two counters of frames (written
    // by the page, read here), each wrapping at 2^32; `frames` is a power of two
    const ring = options && options.processorOptions && options.processorOptions.ring;
    this.ring = null;
    if (ring && ring.samples instanceof SharedArrayBuffer && ring.counters instanceof SharedArrayBuffer) {
      const samples = new Float32Array(ring.samples);
      const frames = samples.length >> 1;
      if (frames > 0 && (frames & (frames - 1)) === 0) this.ring = { samples, counters: new Int32Array(ring.counters), frames };
    }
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
        gaps: this.gaps, peak: this.peak, rate: sampleRate, ring: !!this.ring,
      });
    }
  }

  drop() {
    const first = this.blocks.shift();
    this.queued -= (first.length - this.at) >> 1;
    this.at = 0;
  }

  // Reads from the ring what is there, up to the quantum; the frames written.
  fromRing(left, right, n) {
    const r = this.ring;
    const written = Atomics.load(r.counters, 0);
    const read = Atomics.load(r.counters, 1);
    // a count the page could not have written (more than the ring holds) is read as none
    const waiting = (written - read) | 0;
    const take = waiting > 0 && waiting <= r.frames ? Math.min(n, waiting) : 0;
    let peak = this.peak;
    for (let k = 0; k < take; ++k) {
      const at = ((read + k) & (r.frames - 1)) * 2;
      const a = r.samples[at], b = r.samples[at + 1];
      left[k] = a;
      right[k] = b;
      const m = Math.max(a < 0 ? -a : a, b < 0 ? -b : b);
      if (m > peak) peak = m;
    }
    this.peak = peak;
    Atomics.store(r.counters, 1, (read + take) | 0);
    this.received += take;
    this.played += take;
    this.queued = Math.max(0, waiting - take);
    return take;
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0];
    const right = out[1] || out[0];
    const n = left.length;
    let i = 0;
    if (this.ring) i = this.fromRing(left, right, n);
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
