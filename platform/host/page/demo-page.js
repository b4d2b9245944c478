// The page's side of the browser host (platform/host/browser.cpp) and of the
// web audio output (platform/dsound/output_web.cpp): DemoPage, which the
// program calls, made of the page's windows (windows.js), its input
// (input.js) and its sound (audio.js); then the loader (loader.js) starts the
// program.
//
// With ?record in the address the sound that the page plays is kept, and so
// are the page's errors, for tests; ?withdraw=NAME.dll makes that library
// missing for the program.
import { Audio } from "./audio.js";
import { Input } from "./input.js";
import { Status, load } from "./loader.js";
import { Windows } from "./windows.js";

const params = new URLSearchParams(location.search);
const record = params.has("record");
const errors = [];
if (record) {
  const error = console.error.bind(console);
  console.error = (...what) => {
    errors.push(what.join(" "));
    error(...what);
  };
  window.addEventListener("error", (event) => errors.push(event.message));
  window.addEventListener("unhandledrejection", (event) => errors.push(String(event.reason)));
}

const program = () => window.Module;
const audio = new Audio(program, record ? [] : null);
const windows = new Windows(document.getElementById("screen"), 640, 680, () => program().HEAPU8,
                            (handle, w) => input.watch(handle, w));
const input = new Input(windows, () => audio.start());

const DemoPage = {
  // The display the program's windows live on, in pixels.
  screenWidth: windows.width,
  screenHeight: windows.height,
  mode: null,      // "threads" or "single", once the loader has chosen
  reloaded: false, // whether the page reloaded once for its service worker
  exitCode: null,  // once the program has ended
  errors,          // with ?record

  // The host's calls.
  windowChanged: (...what) => windows.changed(...what),
  windowDestroyed: (handle) => windows.destroyed(handle),
  surfaceChanged: (handle, address, width, height) => windows.surface(handle, address, width, height),
  takeInput: () => input.take(),
  yieldFor: (milliseconds, wakeUp) => input.yieldFor(milliseconds, wakeUp),

  // The audio output's calls.
  audioOpen: (mixer, rate, channels) => audio.open(mixer, rate, channels),
  audioClose: (mixer) => audio.close(mixer),

  // For tests: the windows by handle ({ canvas, label, painted, ... }), the
  // main window's handle, and the sound played.
  get windows() {
    return windows.all;
  },
  get mainWindow() {
    return windows.main;
  },
  get recording() {
    return audio.recording;
  },
};
window.DemoPage = DemoPage;

load(DemoPage, new Status(), params.get("withdraw"));
