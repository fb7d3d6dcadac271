// The browser's audio thread side of the ring the mixer thread fills (in the wasm module's shared
// memory): plays a quantum a call and wakes the mixer; can also copy what it plays to the page.
class GzRingPlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const {memory, ring} = options.processorOptions;
    this.counters = new Int32Array(memory, ring, 4);  // written, read, underruns, frame count
    this.size = this.counters[3];
    this.frames = new Float32Array(memory, ring + 16, this.size * 2);
    this.recording = null;  // interleaved stereo while the page records (allocated when it asks)
    this.recorded = 0;      // frames in it
    this.armed = false;     // report the next attack (a jump well above the ringing level) to the page
    this.level = 0;         // peak envelope of what has played, decaying
    this.port.onmessage = (e) => this.command(e.data);
  }

  command(m) {
    if (typeof m.record === 'number') {  // seconds to keep at most
      this.recording = new Float32Array(Math.ceil(m.record * sampleRate) * 2);
      this.recorded = 0;
    }
    if (m.record === false && this.recording) {
      this.port.postMessage({recorded: this.recording.subarray(0, this.recorded * 2), sampleRate});
      this.recording = null;
    }
    if (m.arm) this.armed = true;
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const n = left.length;
    const written = Atomics.load(this.counters, 0) >>> 0;
    const read = Atomics.load(this.counters, 1) >>> 0;
    if (((written - read) >>> 0) < n) {
      Atomics.add(this.counters, 2, 1);  // an underrun: this quantum stays silent
      return true;
    }
    let at = (read % this.size) * 2;
    for (let i = 0; i < n; i++) {
      left[i] = this.frames[at];
      right[i] = this.frames[at + 1];
      at += 2;
      if (at >= this.size * 2) at = 0;
    }
    Atomics.store(this.counters, 1, (read + n) | 0);
    Atomics.notify(this.counters, 1);
    this.findAttack(left, right, read);
    if (this.recording && (this.recorded + n) * 2 <= this.recording.length) {
      for (let i = 0; i < n; i++) {
        this.recording[2 * (this.recorded + i)] = left[i];
        this.recording[2 * (this.recorded + i) + 1] = right[i];
      }
      this.recorded += n;
    }
    return true;
  }

  findAttack(left, right, read) {
    for (let i = 0; i < left.length; i++) {
      const v = Math.abs(left[i]) + Math.abs(right[i]);
      if (this.armed && v > 1.5 * this.level + 1e-3) {
        this.armed = false;
        this.port.postMessage({attack: {contextTime: currentTime + i / sampleRate, frame: (read + i) >>> 0}});
      }
      this.level = Math.max(v, this.level * 0.9995);  // about 40 ms to fall by a factor e
    }
  }
}

registerProcessor('gz-ring-player', GzRingPlayer);
