// The page's side of the web audio output (platform/dsound/output_web.cpp):
// an AudioContext made at the first click or key press, as browsers allow,
// whose worklet (audio-worklet.js) plays what the program's mixer renders.
// With `recording`, what was played is kept there, for tests.
export class Audio {
  // `program()` is the running program (its mixer and memory).
  constructor(program, recording) {
    this.program = program;
    this.recording = recording;  // null, or [left, right] sample arrays per block
    this.output = null;
  }

  // The program's calls.
  open(mixer, rate, channels) {
    if (typeof AudioContext === "undefined" || !window.AudioWorkletNode) return false;
    this.output = { mixer, rate, channels, context: null, node: null, sent: 0, timer: 0, last: 0, gap: 0 };
    return true;
  }

  close(mixer) {
    const a = this.output;
    if (!a || a.mixer !== mixer) return;
    clearInterval(a.timer);
    if (a.context) a.context.close();
    this.output = null;
  }

  // At a gesture: one context for the output, for as long as it is open.
  start() {
    const a = this.output;
    if (!a || a.context) return;
    a.context = new AudioContext({ sampleRate: a.rate });
    const record = this.recording !== null;
    a.context.audioWorklet.addModule(new URL("audio-worklet.js", import.meta.url)).then(() => {
      if (this.output !== a) return;
      a.node = new AudioWorkletNode(a.context, "demo-player", { outputChannelCount: [2], processorOptions: { record } });
      if (record) a.node.port.onmessage = (event) => this.recording.push(event.data);
      a.node.connect(a.context.destination);
      a.last = performance.now();
      a.timer = setInterval(() => this.feed(), 10);
      a.context.resume();
    });
  }

  // Keeps the player ahead of what is heard by more than the longest recent
  // wait between two turns of the browser's timers (the program's frames).
  feed() {
    const a = this.output;
    if (!a || !a.node || a.context.state !== "running") return;
    const now = performance.now();
    a.gap = Math.max(now - a.last, a.gap * 0.98);
    a.last = now;
    const lead = Math.min(1.0, Math.max(0.1, 2 * a.gap / 1000)) * a.rate;
    const played = a.context.currentTime * a.rate;
    if (a.sent < played) a.sent = played;  // the player ran dry meanwhile
    const frames = Math.ceil((played + lead - a.sent) / 128) * 128;
    if (frames <= 0) return;
    const program = this.program();
    const address = program._DemoAudioRender(a.mixer, frames);
    if (!address) return;
    const samples = program.HEAP16.subarray(address >> 1, (address >> 1) + frames * a.channels);
    const block = new Float32Array(frames * 2);
    for (let i = 0; i < frames; ++i) {
      block[2 * i] = samples[i * a.channels] / 32768;
      block[2 * i + 1] = samples[i * a.channels + a.channels - 1] / 32768;
    }
    a.node.port.postMessage(block, [block.buffer]);
    a.sent += frames;
  }
}
