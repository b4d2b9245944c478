// The page's side of the browser host (platform/host/browser.cpp) and of the
// web audio output (platform/dsound/output_web.cpp), and the loader that
// picks the build: with threads on a cross-origin isolated page, on one
// thread otherwise.
//
// Each top-level window of the program is a canvas with a title bar of the
// page's; the program's pictures are painted at most once per display
// refresh. Input is queued here and taken by the program each time it yields.
// With ?record in the address the sound that the page plays is kept, for
// tests; ?withdraw=NAME.dll makes that library missing for the program.
"use strict";

(function () {
  const status = document.getElementById("status");
  const screen = document.getElementById("screen");
  const params = new URLSearchParams(location.search);

  function say(text, problem) {
    status.textContent = text;
    status.classList.toggle("problem", !!problem);
  }

  // Windows' virtual keys for the keys the program and its buttons use.
  const virtualKeys = {
    Tab: 9, Enter: 13, Shift: 16, Control: 17, Alt: 18, Escape: 27, " ": 32,
    ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Backspace: 8, F4: 115,
  };
  function virtualKey(event) {
    if (event.key in virtualKeys) return virtualKeys[event.key];
    if (/^Key[A-Z]$/.test(event.code)) return event.code.charCodeAt(3);
    if (/^Digit[0-9]$/.test(event.code)) return event.code.charCodeAt(5);
    return 0;
  }
  const Input = { mouse: 1, key: 2, close: 3, focus: 4 };
  const WM_MOUSEMOVE = 0x200, WM_LBUTTONDOWN = 0x201, WM_LBUTTONUP = 0x202;

  const DemoPage = {
    screenWidth: 640,
    screenHeight: 680,
    windows: new Map(),  // handle -> { element, canvas, context, label, picture, shown }
    order: [],           // handles, the most recently shown or clicked last
    input: [],
    waiter: null,
    painting: false,
    mainWindow: 0,
    exitCode: null,
    recording: null,     // with ?record: [left, right] sample arrays per block
    audio: null,

    // The host's calls.
    windowChanged(handle, visible, minimised, x, y, width, height, title) {
      let w = this.windows.get(handle);
      if (!w) {
        if (!visible) return;
        w = this.makeWindow(handle);
      }
      w.label.textContent = title;
      w.element.style.display = visible && !minimised ? "" : "none";
      w.element.style.left = x + "px";
      w.element.style.top = (y - 22) + "px";
      if (w.canvas.width !== width || w.canvas.height !== height) {
        w.canvas.width = Math.max(width, 0);
        w.canvas.height = Math.max(height, 0);
        w.painted = null;
      }
      if (visible && !w.shown) {
        w.shown = true;
        this.raise(handle);
        if (!this.mainWindow) this.mainWindow = handle;
      }
      if (handle === this.mainWindow || this.windows.size === 1) document.title = title;
    },
    windowDestroyed(handle) {
      const w = this.windows.get(handle);
      if (!w) return;
      w.element.remove();
      this.windows.delete(handle);
      this.order = this.order.filter((h) => h !== handle);
      if (handle === this.mainWindow) this.mainWindow = 0;
    },
    surfaceChanged(handle, address, width, height) {
      const w = this.windows.get(handle);
      if (!w) return;
      w.picture = { address, width, height };
      if (!this.painting) {
        this.painting = true;
        requestAnimationFrame(() => this.paint());
      }
    },
    takeInput() {
      return this.input.shift() || null;
    },
    // The program's yield: back at once once the browser has run what was
    // waiting (a MessageChannel message, which no timer clamp or display
    // refresh holds up), or after `milliseconds` unless input comes first.
    yieldFor(milliseconds, wakeUp) {
      if (milliseconds <= 0) {
        this.resume = wakeUp;
        this.channel.port2.postMessage(0);
        return;
      }
      if (this.input.length) {
        wakeUp();  // input is waiting: back at once, without yielding
        return;
      }
      let done = false;
      const finish = () => {
        if (done) return;
        done = true;
        clearTimeout(timer);
        this.waiter = null;
        this.run(wakeUp);
      };
      const timer = setTimeout(finish, milliseconds);
      this.waiter = finish;
    },

    // The audio output's calls: the context starts at the first gesture.
    audioOpen(mixer, rate, channels) {
      if (typeof AudioContext === "undefined" || !window.AudioWorkletNode) return false;
      this.audio = { mixer, rate, channels, context: null, node: null, sent: 0, timer: 0, last: 0, gap: 0 };
      return true;
    },
    audioClose(mixer) {
      const a = this.audio;
      if (!a || a.mixer !== mixer) return;
      clearInterval(a.timer);
      if (a.context) a.context.close();
      this.audio = null;
    },

    // The page's own work.
    makeWindow(handle) {
      const element = document.createElement("div");
      element.className = "window";
      element.dataset.handle = String(handle);
      const bar = document.createElement("div");
      bar.className = "bar";
      const label = document.createElement("span");
      const close = document.createElement("button");
      close.textContent = "\u00d7";
      close.title = "Close";
      close.addEventListener("click", () => this.queue([Input.close, handle]));
      bar.append(label, close);
      const canvas = document.createElement("canvas");
      canvas.tabIndex = 0;
      element.append(bar, canvas);
      screen.append(element);
      const w = { element, canvas, context: canvas.getContext("2d"), label, picture: null, shown: false };
      const at = (event) => {
        const box = canvas.getBoundingClientRect();
        return [Math.floor(event.clientX - box.left), Math.floor(event.clientY - box.top)];
      };
      canvas.addEventListener("mousedown", (event) => {
        if (event.button !== 0) return;
        this.startAudio();
        this.raise(handle);
        canvas.focus();
        this.queue([Input.mouse, handle, ...at(event), WM_LBUTTONDOWN]);
        event.preventDefault();
      });
      canvas.addEventListener("mouseup", (event) => {
        if (event.button === 0) this.queue([Input.mouse, handle, ...at(event), WM_LBUTTONUP]);
      });
      canvas.addEventListener("mousemove", (event) => {
        const last = this.input[this.input.length - 1];
        const move = [Input.mouse, handle, ...at(event), WM_MOUSEMOVE];
        if (last && last[0] === Input.mouse && last[1] === handle && last[4] === WM_MOUSEMOVE) {
          this.input[this.input.length - 1] = move;  // only the newest position counts
        } else {
          this.queue(move);
        }
      });
      this.windows.set(handle, w);
      return w;
    },
    raise(handle) {
      this.order = this.order.filter((h) => h !== handle);
      this.order.push(handle);
      this.order.forEach((h, i) => {
        const w = this.windows.get(h);
        if (w) w.element.style.zIndex = String(i + 1);
      });
    },
    queue(event) {
      this.input.push(event);
      if (this.waiter) this.waiter();
    },
    // The newest picture of every window whose picture changed.
    paint() {
      this.painting = false;
      const heap = Module.HEAPU8;
      for (const w of this.windows.values()) {
        const p = w.picture;
        if (!p || p === w.painted) continue;
        w.painted = p;
        const bytes = p.width * p.height * 4;
        // A copy: ImageData cannot take the program's shared memory.
        const pixels = new Uint8ClampedArray(heap.slice(p.address, p.address + bytes).buffer);
        w.context.putImageData(new ImageData(pixels, p.width, p.height), 0, 0);
      }
    },
    focusedWindow() {
      return this.order.length ? this.order[this.order.length - 1] : 0;
    },

    startAudio() {
      const a = this.audio;
      if (!a || a.context) return;
      a.context = new AudioContext({ sampleRate: a.rate });
      const record = this.recording !== null;
      const code = `
        class DemoPlayer extends AudioWorkletProcessor {
          constructor(options) {
            super();
            this.blocks = [];
            this.offset = 0;
            this.record = options.processorOptions.record;
            this.port.onmessage = (event) => this.blocks.push(event.data);
          }
          process(inputs, outputs) {
            const left = outputs[0][0], right = outputs[0][1] || left;
            for (let i = 0; i < left.length; ++i) {
              const block = this.blocks[0];
              if (!block) { left[i] = 0; right[i] = 0; continue; }
              left[i] = block[this.offset];
              right[i] = block[this.offset + 1];
              this.offset += 2;
              if (this.offset >= block.length) { this.blocks.shift(); this.offset = 0; }
            }
            if (this.record) this.port.postMessage([left.slice(), right.slice()]);
            return true;
          }
        }
        registerProcessor("demo-player", DemoPlayer);`;
      const url = URL.createObjectURL(new Blob([code], { type: "text/javascript" }));
      a.context.audioWorklet.addModule(url).then(() => {
        if (this.audio !== a) return;
        a.node = new AudioWorkletNode(a.context, "demo-player",
          { outputChannelCount: [2], processorOptions: { record } });
        if (record) a.node.port.onmessage = (event) => this.recording.push(event.data);
        a.node.connect(a.context.destination);
        a.last = performance.now();
        a.timer = setInterval(() => this.feed(), 10);
        a.context.resume();
      });
    },
    // Keeps the player ahead of what is heard by more than the longest recent
    // wait between two turns of the browser's timers (the program's frames).
    feed() {
      const a = this.audio;
      if (!a || !a.node || a.context.state !== "running") return;
      const now = performance.now();
      a.gap = Math.max(now - a.last, a.gap * 0.98);
      a.last = now;
      const lead = Math.min(1.0, Math.max(0.1, 2 * a.gap / 1000)) * a.rate;
      const played = a.context.currentTime * a.rate;
      if (a.sent < played) a.sent = played;  // the player ran dry meanwhile
      const frames = Math.ceil((played + lead - a.sent) / 128) * 128;
      if (frames <= 0) return;
      const address = Module._DemoAudioRender(a.mixer, frames);
      if (!address) return;
      const samples = Module.HEAP16.subarray(address >> 1, (address >> 1) + frames * a.channels);
      const block = new Float32Array(frames * 2);
      for (let i = 0; i < frames; ++i) {
        block[2 * i] = samples[i * a.channels] / 32768;
        block[2 * i + 1] = samples[i * a.channels + a.channels - 1] / 32768;
      }
      a.node.port.postMessage(block, [block.buffer]);
      a.sent += frames;
    },
  };
  // Resumes the program where it yielded. Its exit unwinds the program with
  // an ExitStatus thrown through here, which is the end and no error.
  DemoPage.run = (resume) => {
    try {
      resume();
    } catch (error) {
      if (!(error && error.name === "ExitStatus")) throw error;
    }
  };
  DemoPage.channel = new MessageChannel();
  DemoPage.channel.port1.onmessage = () => {
    const resume = DemoPage.resume;
    DemoPage.resume = null;
    if (resume) DemoPage.run(resume);
  };
  if (params.has("record")) DemoPage.recording = [];
  window.DemoPage = DemoPage;

  screen.style.width = DemoPage.screenWidth + "px";
  screen.style.height = DemoPage.screenHeight + "px";
  document.addEventListener("keydown", (event) => {
    const handle = DemoPage.focusedWindow();
    const key = virtualKey(event);
    if (!handle || !key || event.target.tagName === "INPUT") return;
    DemoPage.startAudio();
    DemoPage.queue([Input.key, handle, key, 1]);
    event.preventDefault();
  });
  document.addEventListener("keyup", (event) => {
    const handle = DemoPage.focusedWindow();
    const key = virtualKey(event);
    if (!handle || !key) return;
    DemoPage.queue([Input.key, handle, key, 0]);
    event.preventDefault();
  });
  window.addEventListener("blur", () => {
    const handle = DemoPage.focusedWindow();
    if (handle) DemoPage.queue([Input.focus, handle, 0]);
  });
  window.addEventListener("focus", () => {
    const handle = DemoPage.focusedWindow();
    if (handle) DemoPage.queue([Input.focus, handle, 1]);
  });

  // What the browser must have: WebAssembly with SIMD (the device's loops),
  // and for the threaded build shared memory on a cross-origin isolated page.
  const simd = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
                               65, 0, 253, 15, 253, 98, 11]);
  if (typeof WebAssembly !== "object") {
    say("This browser has no WebAssembly, which the demo is built as.", true);
    return;
  }
  if (!WebAssembly.validate(simd)) {
    say("This browser has no WebAssembly SIMD, which the demo's drawing needs.", true);
    return;
  }
  const threads = typeof SharedArrayBuffer === "function" && window.crossOriginIsolated === true;
  const folder = threads ? "threads/" : "single/";
  DemoPage.mode = threads ? "threads" : "single";

  window.Module = {
    locateFile: (name) => folder + name,  // the program's files are beside its script
    onRuntimeInitialized() {
      const withdraw = params.get("withdraw");
      if (withdraw) Module.ccall("DemoPageWithdraw", null, ["string"], [withdraw]);
      say(threads
        ? `Running with ${Math.min(8, navigator.hardwareConcurrency || 1)} drawing threads (the page is cross-origin isolated).`
        : "Running on one thread: this page is not cross-origin isolated, so the drawing threads cannot start.");
    },
    onExit(code) {
      DemoPage.exitCode = code;
      say(`The demo has ended (exit code ${code}).`);
    },
    onAbort(what) {
      say(`The demo stopped: ${what}`, true);
    },
  };
  const script = document.createElement("script");
  script.src = folder + "explosion-demo.js";
  script.onerror = () => say(`The demo's files (${folder}) could not be loaded.`, true);
  document.body.append(script);
})();
