// The web build's page end to end in one browser engine (engines/: Chromium,
// Firefox or WebKitGTK, each a thin adapter), served as SERVING says:
//   isolated   tools/serve-web, with the headers of cross-origin isolation;
//   plain      tools/serve-web --plain, as a static file host serves it: the
//              page's service worker makes it isolated after one reload;
//   no-worker  the same, with the service worker's script missing: the page
//              cannot be isolated;
//   static     python3's own static file server, nothing of ours;
//   error-box  as isolated, with D3DX9_27.dll missing for the program (the
//              page's ?withdraw=): the "Error" box is the only window, and
//              Return on it ends the program with exit code 0.
// The page must run the threaded program when it is isolated and the engine
// gives it shared memory, the single-threaded one otherwise, and say so.
// Then: no console error; the first frame, before any click, is the native
// program's first frame pixel for pixel; "Boom" shows an explosion and its
// bang reaches the page's audio graph; Tab moves the focus; "Booo...m" runs
// for ten seconds with the title's count going on; "Delete all Particle"
// brings the ground back; and the close box ends the program with exit
// code 0.
// Every wait is for something seen on the page; its time limit only turns a
// hang into a failure.
//
// Usage: node page_run.js ENGINE SERVING SITE_DIR WORK_DIR FIRST_FRAME_PNG
// Exit code 77 when the engine or its driver is not installed.
"use strict";

const { spawn } = require("child_process");
const fs = require("fs");
const path = require("path");
const engines = require("./engines");

const [engineName, serving, site, work, firstFramePath] = process.argv.slice(2);
const engine = engines[engineName];
if (!engine || !["isolated", "plain", "no-worker", "static", "error-box"].includes(serving)) {
  console.error("usage: node page_run.js chromium|firefox|webkit|webkit-shared " +
                "isolated|plain|no-worker|static|error-box SITE_DIR WORK_DIR FIRST_FRAME_PNG");
  process.exit(2);
}
const why = engine.missing();
if (why) {
  console.error(`page_run: ${why}; test skipped`);
  process.exit(77);
}

const Limit = 120000;  // any one wait, in milliseconds
const WM = { boom: 100, continuous: 300, deleteAll: 500, buttonsRow: 590 };

function fail(text) {
  throw new Error(text);
}

// Starts the server and resolves with it and the address it prints.
function serve() {
  const command = serving === "static"
    ? ["python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", site]
    : ["python3", path.join(__dirname, "../../tools/serve-web"),
       ...({ plain: ["--plain"], "no-worker": ["--plain", "--no-service-worker"] }[serving] || []), site];
  const server = spawn(command[0], command.slice(1), { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let text = "";
    server.stdout.on("data", (chunk) => {
      text += chunk;
      const address = text.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (address) resolve({ server, address: address[0] });
    });
    server.on("exit", (code) => reject(new Error(`the server ended with ${code}`)));
  });
}

// The program the page must run, whether its service worker isolated it
// (after one reload), and the reason the status line gives.
function expected() {
  const isolated = serving !== "no-worker";
  const serviceWorker = ["plain", "static"].includes(serving);
  if (!isolated) return { mode: "single", serviceWorker, why: /service worker/ };
  if (!engine.shared) return { mode: "single", serviceWorker, why: /no shared memory/ };
  return { mode: "threads", serviceWorker, why: serviceWorker ? /isolated by its service worker/ : /isolated/ };
}

async function main() {
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const { server, address } = await serve();
  let session = null;
  try {
    session = await engine.open({ width: 900, height: 820 });
    await run(session, address);
  } finally {
    if (session) await session.close();
    server.kill();
  }
  console.log("page_run: passed");
}

async function run(session, address) {
  // Polls `fn` in the page until it is true; a page that is reloading
  // meanwhile is asked again.
  const waitFor = async (what, fn, ...args) => {
    const end = Date.now() + Limit;
    for (;;) {
      if (await session.evaluate(fn, ...args).catch(() => false)) return;
      if (Date.now() > end) fail(`no ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  };
  // The console's errors and the page's own record of them; without the
  // service worker's script, the browser's report of its 404 is expected.
  const errors = async () => {
    const page = await session.evaluate(() => DemoPage.errors);
    const expected = serving === "no-worker" ? /service ?worker|\b404\b/i : null;
    return [...new Set([...session.errors, ...page])].filter((text) => !(expected && expected.test(text)));
  };
  const bar = async (handle) => session.evaluate((h) => {
    const box = document.querySelector(`.window[data-handle="${h}"] .bar button`).getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }, handle);

  if (serving === "error-box") {
    await session.goto(address + "?record&withdraw=D3DX9_27.dll");
    await waitFor("painted 'Error' box", () =>
      [...DemoPage.windows.values()].some((w) => w.label.textContent === "Error" && w.painted));
    const titles = await session.evaluate(() => [...DemoPage.windows.values()].map((w) => w.label.textContent));
    const clip = await session.evaluate(() => ({ x: 0, y: 0, width: innerWidth, height: innerHeight }));
    await session.screenshot(path.join(work, "error-box.png"), clip);
    console.log(`windows: ${JSON.stringify(titles)}; page title '${await session.evaluate(() => document.title)}'`);
    if (titles.length !== 1) fail("the box is not the only window");
    await session.press("Enter");
    await waitFor("end of the program", () => DemoPage.exitCode !== null);
    const exitCode = await session.evaluate(() => DemoPage.exitCode);
    console.log(`exit code ${exitCode}`);
    if (exitCode !== 0) fail(`exit code ${exitCode}`);
    const seen = await errors();
    if (seen.length) fail(`console errors: ${seen.join(" | ")}`);
    return;
  }

  await session.goto(address + "?record");

  // Loaded, running the program that this serving allows, with a frame rate.
  await waitFor("title 'fps: N - M'", () => /^fps: \d+ - \d+$/.test(document.title));
  const running = await session.evaluate(() => ({
    mode: DemoPage.mode,
    status: document.getElementById("status").textContent,
    serviceWorker: !!(navigator.serviceWorker && navigator.serviceWorker.controller),
    reloaded: DemoPage.reloaded,
  }));
  const how = `${running.serviceWorker ? ", service worker" : ""}${running.reloaded ? ", reloaded once" : ""}`;
  console.log(`page: ${running.mode}${how}: ${running.status}`);
  const want = expected();
  if (running.mode !== want.mode) fail(`the page runs its ${running.mode} program, expected ${want.mode}`);
  if (want.serviceWorker && (!running.serviceWorker || !running.reloaded))
    fail("the page's service worker did not take it over with a reload");
  if (!want.serviceWorker && (running.serviceWorker || running.reloaded)) fail("the page reloaded for a service worker");
  if (!/^Running (with \d+ drawing threads|on one thread): ./.test(running.status) || !want.why.test(running.status))
    fail("the status line does not say which program runs and why");

  // Helpers in the page: the main window's canvas pixels, and comparisons.
  await session.evaluate(() => {
    window.pageTest = {
      canvas() {
        return DemoPage.windows.get(DemoPage.mainWindow).canvas;
      },
      box() {
        const box = this.canvas().getBoundingClientRect();
        return { x: box.x, y: box.y, width: box.width, height: box.height };
      },
      pixels(top = 0, bottom = null) {
        const c = this.canvas();
        const rows = (bottom === null ? c.height : bottom) - top;
        return c.getContext("2d").getImageData(0, top, c.width, rows).data;
      },
      differ(a, b) {
        let count = 0;
        for (let i = 0; i < a.length; i += 4)
          if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++count;
        return count;
      },
      keep(name, top, bottom) {
        this[name] = this.pixels(top, bottom);
      },
      // The newest recorded sound after block `from`: its peak.
      peakSince(from) {
        let peak = 0;
        for (const [left, right] of DemoPage.recording.slice(from))
          for (let i = 0; i < left.length; ++i) peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
        return peak;
      },
    };
    return true;
  });
  const box = await session.evaluate(() => pageTest.box());
  const picture = (name) => session.screenshot(path.join(work, name), box);

  // The first frame: the picture, once the program has drawn all of it, is
  // the native program's first frame. The program draws the ground, then its
  // buttons: the wait is for the whole picture, and a picture that never
  // becomes the native one is told by how many pixels it differs.
  const reference = fs.readFileSync(firstFramePath).toString("base64");
  await session.evaluate(async (png) => {
    const blob = await (await fetch("data:image/png;base64," + png)).blob();
    const bitmap = await createImageBitmap(blob);
    const c = document.createElement("canvas");
    c.width = bitmap.width;
    c.height = bitmap.height;
    c.getContext("2d").drawImage(bitmap, 0, 0);
    pageTest.firstFrame = c.getContext("2d").getImageData(0, 0, bitmap.width, bitmap.height).data;
    return true;
  }, reference);
  const firstDiffers = () => session.evaluate(() => {
    if (!DemoPage.windows.get(DemoPage.mainWindow).painted) return "no picture";
    const have = pageTest.pixels();
    if (have.length !== pageTest.firstFrame.length) return `size ${pageTest.canvas().width}x${pageTest.canvas().height}`;
    return pageTest.differ(have, pageTest.firstFrame);
  });
  await waitFor("first frame", () => {
    const have = DemoPage.windows.get(DemoPage.mainWindow).painted && pageTest.pixels();
    return have && have.length === pageTest.firstFrame.length && pageTest.differ(have, pageTest.firstFrame) === 0;
  }).catch(async () => fail(`the first frame is not the native program's: ${await firstDiffers()} pixels differ`));
  await session.evaluate(() => pageTest.keep("ground", 0, 580));
  await picture("first-frame.png");
  console.log(`first frame vs the native program's: ${await firstDiffers()} pixels differ`);

  const click = (x) => session.click(box.x + x, box.y + WM.buttonsRow);

  // Boom: an explosion on the picture, and its bang in the audio graph.
  await click(WM.boom);
  await waitFor("explosion after Boom", () => pageTest.differ(pageTest.pixels(0, 580), pageTest.ground) > 500);
  await picture("boom.png");
  await waitFor("bang in the audio graph", () => DemoPage.recording && pageTest.peakSince(0) > 0.1);
  console.log(`boom: picture changed; sound peak ${(await session.evaluate(() => pageTest.peakSince(0))).toFixed(3)}`);

  // Tab moves the focus onto a button: the buttons' row changes.
  await session.evaluate(() => pageTest.keep("buttons", 580, 600));
  await session.press("Tab");
  await waitFor("focus moved by Tab", () => pageTest.differ(pageTest.pixels(580, 600), pageTest.buttons) > 0);

  // Continuous mode for ten seconds of the page's clock, the title's count
  // going on all the while.
  await click(WM.continuous);
  const titles = await session.evaluate(() => new Promise((resolve) => {
    const seen = [];
    const start = performance.now();
    const look = () => {
      if (seen[seen.length - 1] !== document.title) seen.push(document.title);
      if (performance.now() - start < 10000) setTimeout(look, 100);
      else resolve(seen);
    };
    look();
  }));
  await picture("continuous.png");
  console.log(`continuous: ${titles.length} titles in ten seconds, the last '${titles[titles.length - 1]}'`);
  if (titles.length < 3 || !titles.every((t) => /^(fps|SPF): \d+ - \d+$/.test(t)))
    fail(`the title did not go on counting: ${titles.join(", ")}`);
  await click(WM.continuous);

  // Delete all Particle: the ground as it was.
  await click(WM.deleteAll);
  await waitFor("ground after Delete all Particle", () => pageTest.differ(pageTest.pixels(0, 580), pageTest.ground) === 0);

  // The close box ends the program with exit code 0.
  const main = await session.evaluate(() => DemoPage.mainWindow);
  const closeBox = await bar(main);
  await session.click(closeBox.x, closeBox.y);
  await waitFor("end of the program", () => DemoPage.exitCode !== null);
  const exitCode = await session.evaluate(() => DemoPage.exitCode);
  console.log(`closed window ${main}: exit code ${exitCode}`);
  if (exitCode !== 0) fail(`exit code ${exitCode}`);
  const seen = await errors();
  if (seen.length) fail(`console errors: ${seen.join(" | ")}`);
}

main().catch((error) => {
  console.error(`page_run: ${error.message}`);
  process.exit(1);
});
