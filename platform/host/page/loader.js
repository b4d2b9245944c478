// Starts the program: checks what the browser must have, picks the program
// it can run (the threaded one on a cross-origin isolated page, the
// single-threaded one otherwise), makes the page cross-origin isolated with
// its own service worker where the host does not, fetches the program's
// files compressed where it can while the status line shows the progress,
// and says which program runs and why.
import { DrawingThreadsMax } from "./protocol.js";

// The GUI font, a file of the page's own, goes where the program reads it.
const font = { url: "font/DejaVuSans.ttf", folder: "/usr/share/fonts/truetype/dejavu", name: "DejaVuSans.ttf" };
// Set for the one reload that lets the service worker take over the page.
const reloadMark = "explosion-demo:reloaded-for-isolation";

// The status line: what the page is doing, and how far the loading is.
export class Status {
  constructor() {
    this.line = document.getElementById("status");
    this.text = document.getElementById("status-text");
    this.bar = document.getElementById("progress");
  }

  say(text, problem) {
    this.text.textContent = text;
    this.line.classList.toggle("problem", !!problem);
    this.bar.hidden = true;
  }

  progress(loaded, total) {
    const megabytes = (bytes) => (bytes / 1e6).toFixed(1);
    this.text.textContent = total ? `Loading the demo: ${megabytes(loaded)} of ${megabytes(total)} MB`
                                  : `Loading the demo: ${megabytes(loaded)} MB`;
    this.bar.hidden = false;
    if (total) {
      this.bar.max = total;
      this.bar.value = loaded;
    } else {
      this.bar.removeAttribute("value");
    }
  }
}

// The bytes of every file being fetched, as they come.
class Transfers {
  constructor(status) {
    this.status = status;
    this.files = [];
  }

  // A stream of `response`'s body that counts what passes.
  counted(response) {
    const file = { loaded: 0, size: Number(response.headers.get("Content-Length")) || 0 };
    this.files.push(file);
    this.show();
    return response.body.pipeThrough(new TransformStream({
      transform: (chunk, out) => {
        file.loaded += chunk.byteLength;
        this.show();
        out.enqueue(chunk);
      },
    }));
  }

  show() {
    let loaded = 0;
    let total = 0;
    for (const file of this.files) {
      loaded += file.loaded;
      // A host that compresses on its own gives the compressed size.
      total = file.size && total !== null ? total + Math.max(file.size, file.loaded) : null;
    }
    this.status.progress(loaded, total);
  }
}

// `stream`, with whether it starts with `magic` told before its bytes.
async function startsWith(stream, magic) {
  const reader = stream.getReader();
  const first = await reader.read();
  const head = first.done ? new Uint8Array(0) : first.value;
  const match = magic.every((byte, i) => head[i] === byte);
  const whole = new ReadableStream({
    start(out) {
      if (!first.done) out.enqueue(head);
    },
    async pull(out) {
      const next = await reader.read();
      if (next.done) out.close();
      else out.enqueue(next.value);
    },
    cancel(reason) {
      return reader.cancel(reason);
    },
  });
  return { match, stream: whole };
}

// The bytes of `url` as a stream. Each big file is beside its gzip-compressed
// copy (NAME.gz), which is fetched and unpacked here when the browser can:
// any static host serves it as it is. A host that sent it with
// Content-Encoding has had it unpacked by the browser already.
async function fetchFile(url, transfers) {
  if (typeof DecompressionStream === "function") {
    const response = await fetch(url + ".gz");
    if (response.ok) {
      const { match, stream } = await startsWith(transfers.counted(response), [0x1f, 0x8b]);
      return match ? stream.pipeThrough(new DecompressionStream("gzip")) : stream;
    }
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return transfers.counted(response);
}

// Compiles the program's WebAssembly module as its bytes arrive.
async function compile(url, transfers) {
  const stream = await fetchFile(url, transfers);
  const response = new Response(stream, { headers: { "Content-Type": "application/wasm" } });
  if (typeof WebAssembly.compileStreaming === "function") return WebAssembly.compileStreaming(response);
  return WebAssembly.compile(await response.arrayBuffer());
}

function reloaded() {
  try {
    return sessionStorage.getItem(reloadMark) !== null;
  } catch (error) {
    return true;  // no storage: never reload, as it could not be told that it did
  }
}

function markReload(on) {
  try {
    if (on) sessionStorage.setItem(reloadMark, "1");
    else sessionStorage.removeItem(reloadMark);
  } catch (error) {
    // nothing kept: reloaded() says so
  }
}

// Resolves once `registration`'s worker is active; rejects if the browser
// throws it away.
function activated(registration) {
  return new Promise((resolve, reject) => {
    const worker = registration.installing || registration.waiting || registration.active;
    if (!worker || worker.state === "activated") {
      resolve();
      return;
    }
    worker.addEventListener("statechange", () => {
      if (worker.state === "activated") resolve();
      else if (worker.state === "redundant") reject(new Error("the browser refused it"));
    });
  });
}

// Which program the page runs and why, and whether the page reloaded for
// its service worker; null while the page reloads.
async function choose(status) {
  const single = (why) => ({ threads: false, why });
  if (window.crossOriginIsolated) {
    const afterReload = reloaded();
    markReload(false);
    if (typeof SharedArrayBuffer !== "function")
      return { ...single("this browser gives the page no shared memory, even cross-origin isolated"), afterReload };
    const by = navigator.serviceWorker && navigator.serviceWorker.controller ? " by its service worker" : "";
    return { threads: true, why: `the page is cross-origin isolated${by}`, afterReload };
  }
  if (!window.isSecureContext) return single("the page is not served over https, so it cannot be cross-origin isolated");
  if (!("serviceWorker" in navigator))
    return single("this browser offers no service worker here to make the page cross-origin isolated");
  if (navigator.serviceWorker.controller)
    return single("the browser did not make the page cross-origin isolated through its service worker");
  if (reloaded()) return single("the page's service worker did not take over the page when it reloaded");
  try {
    await activated(await navigator.serviceWorker.register("service-worker.js"));
  } catch (error) {
    return single(`the service worker that makes the page cross-origin isolated could not start (${error.message})`);
  }
  markReload(true);
  status.say("Reloading once, for the page's service worker to make it cross-origin isolated…");
  location.reload();
  return null;
}

// A WebAssembly module with one SIMD instruction: the device's loops need it.
const simd = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
                             65, 0, 253, 15, 253, 98, 11]);

// Loads and starts the program for `page` (demo-page.js), which learns its
// mode ("threads" or "single") and whether the page reloaded for its
// service worker, and the program's exit code when it ends.
export async function load(page, status, withdraw) {
  if (typeof WebAssembly !== "object") {
    status.say("This browser has no WebAssembly, which the demo is built as.", true);
    return;
  }
  if (!WebAssembly.validate(simd)) {
    status.say("This browser has no WebAssembly SIMD, which the demo's drawing needs.", true);
    return;
  }
  const choice = await choose(status);
  if (!choice) return;
  page.mode = choice.threads ? "threads" : "single";
  page.reloaded = !!choice.afterReload;
  const folder = choice.threads ? "threads/" : "single/";
  const running = choice.threads
    ? `Running with ${Math.min(DrawingThreadsMax, navigator.hardwareConcurrency || 1)} drawing threads: ${choice.why}.`
    : `Running on one thread: ${choice.why}, and the drawing threads need that.`;

  const failed = (error) => status.say(`The demo's files could not be loaded: ${error.message}`, true);
  const transfers = new Transfers(status);
  const program = compile(folder + "explosion-demo.wasm", transfers);
  const fontBytes = fetchFile(font.url, transfers).then((stream) => new Response(stream).arrayBuffer());
  program.catch(failed);
  fontBytes.catch(failed);

  const Module = {
    locateFile: (name) => folder + name,  // the program's files are beside its script
    instantiateWasm(imports, receive) {
      program.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch(failed);
      return {};
    },
    preRun: [() => {
      Module.addRunDependency("font");
      fontBytes.then((bytes) => {
        Module.FS_createPath("/", font.folder, true, true);
        Module.FS_createDataFile(font.folder, font.name, new Uint8Array(bytes), true, false, false);
        Module.removeRunDependency("font");
      });
    }],
    onRuntimeInitialized() {
      if (withdraw) Module.ccall("DemoPageWithdraw", null, ["string"], [withdraw]);
      status.say(running);
    },
    onExit(code) {
      page.exitCode = code;
      status.say(`The demo has ended (exit code ${code}).`);
    },
    onAbort(what) {
      status.say(`The demo stopped: ${what}`, true);
    },
  };
  window.Module = Module;
  const script = document.createElement("script");
  script.src = folder + "explosion-demo.js";
  script.onerror = () => status.say(`The demo's files (${folder}) could not be loaded.`, true);
  document.body.append(script);
}
