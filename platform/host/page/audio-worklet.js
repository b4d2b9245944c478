// The audio thread's side of the page's sound (audio.js): plays the blocks of
// stereo samples that the page sends, silence when none is waiting, and with
// `record` sends every block it played back, for tests.
class DemoPlayer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.blocks = [];
    this.offset = 0;
    this.record = options.processorOptions.record;
    this.port.onmessage = (event) => this.blocks.push(event.data);
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    for (let i = 0; i < left.length; ++i) {
      const block = this.blocks[0];
      if (!block) {
        left[i] = 0;
        right[i] = 0;
        continue;
      }
      left[i] = block[this.offset];
      right[i] = block[this.offset + 1];
      this.offset += 2;
      if (this.offset >= block.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    if (this.record) this.port.postMessage([left.slice(), right.slice()]);
    return true;
  }
}

registerProcessor("demo-player", DemoPlayer);
