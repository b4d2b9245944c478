// The web build's page end to end in headless Chromium, driven by
// puppeteer-core: served cross-origin isolated (the threaded program) or as a
// plain static host serves it (the single-threaded one). Checks that the page
// loads without a console error and runs the program it should; that the
// first frame, before any click, is the native program's first frame pixel
// for pixel; that "Boom" shows an explosion and its bang reaches the page's
// audio graph; that Tab moves the focus; that "Booo...m" runs for ten seconds
// with the title's count going on; that "Delete all Particle" brings the
// ground back; and that the close box ends the program with exit code 0.
// With error-box, D3DX9_27.dll is missing for the program (the page's
// ?withdraw=): the "Error" box is the only window, and Return on it ends the
// program with exit code 0.
// Every wait is for something seen on the page; its time limit only turns a
// hang into a failure.
//
// Usage: node page_run.js SITE_DIR isolated|plain|error-box WORK_DIR FIRST_FRAME_PNG
// Exit code 77 when Chromium or puppeteer-core is missing.
"use strict";

const { spawn } = require("child_process");
const fs = require("fs");
const path = require("path");

const [site, mode, work, firstFramePath] = process.argv.slice(2);
const chromium = "/usr/bin/chromium";
let puppeteer;
try {
  puppeteer = require("puppeteer-core");
} catch (e) {
  console.error("page_run: puppeteer-core is not installed (tools/web-deps); test skipped");
  process.exit(77);
}
if (!fs.existsSync(chromium)) {
  console.error("page_run: Chromium is not installed; test skipped");
  process.exit(77);
}

const Limit = 120000;  // any one wait, in milliseconds
const WM = { boom: 100, continuous: 300, deleteAll: 500, buttonsRow: 590 };

function fail(text) {
  throw new Error(text);
}

// Starts tools/serve-web and resolves with the address it prints.
function serve() {
  const args = [path.join(__dirname, "../../tools/serve-web"), site];
  if (mode === "plain") args.splice(1, 0, "--plain");
  const server = spawn("python3", args, { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    let text = "";
    server.stdout.on("data", (chunk) => {
      text += chunk;
      const line = text.split("\n")[0];
      if (text.includes("\n")) resolve({ server, address: line.trim() });
    });
    server.on("exit", (code) => reject(new Error(`serve-web ended with ${code}`)));
  });
}

async function main() {
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  const { server, address } = await serve();
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ["--no-sandbox", "--disable-gpu"],
  });
  const errors = [];
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 900, height: 820 });
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
    page.on("pageerror", (error) => errors.push(error.message));
    const waitFor = (what, fn, ...args) =>
      page.waitForFunction(fn, { timeout: Limit, polling: 100 }, ...args).catch(() => fail(`no ${what}`));

    if (mode === "error-box") {
      await page.goto(address + "?withdraw=D3DX9_27.dll");
      await waitFor("painted 'Error' box", () =>
        [...DemoPage.windows.values()].some((w) => w.label.textContent === "Error" && w.painted));
      const titles = await page.evaluate(() => [...DemoPage.windows.values()].map((w) => w.label.textContent));
      await page.screenshot({ path: path.join(work, "error-box.png") });
      console.log(`windows: ${JSON.stringify(titles)}; page title '${await page.title()}'`);
      if (titles.length !== 1) fail("the box is not the only window");
      await page.keyboard.press("Enter");
      await waitFor("end of the program", () => DemoPage.exitCode !== null);
      const exitCode = await page.evaluate(() => DemoPage.exitCode);
      console.log(`exit code ${exitCode}`);
      if (exitCode !== 0) fail(`exit code ${exitCode}`);
      if (errors.length) fail(`console errors: ${errors.join(" | ")}`);
      console.log("page_run: passed");
      return;
    }

    await page.goto(address + "?record");

    // Loaded, running the build that this serving allows, with a frame rate.
    await waitFor("title 'fps: N - M'", () => /^fps: \d+ - \d+$/.test(document.title));
    const running = await page.evaluate(() => ({ mode: DemoPage.mode, status: document.getElementById("status").textContent }));
    console.log(`page: ${running.mode}: ${running.status}`);
    const expected = mode === "plain" ? "single" : "threads";
    if (running.mode !== expected) fail(`the page runs its ${running.mode} build, expected ${expected}`);

    // Helpers in the page: the main window's canvas pixels, and comparisons.
    await page.evaluate(() => {
      window.pageTest = {
        canvas() {
          return DemoPage.windows.get(DemoPage.mainWindow).canvas;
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
    });

    // The first frame: the picture, once painted and standing still, is the
    // native program's first frame.
    await waitFor("picture", () => DemoPage.windows.get(DemoPage.mainWindow).painted);
    await waitFor("standing picture", () => {
      const now = pageTest.pixels();
      const same = pageTest.last && pageTest.differ(now, pageTest.last) === 0;
      pageTest.last = now;
      return same;
    });
    const reference = fs.readFileSync(firstFramePath).toString("base64");
    const firstDiffers = await page.evaluate(async (png) => {
      const blob = await (await fetch("data:image/png;base64," + png)).blob();
      const bitmap = await createImageBitmap(blob);
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      c.getContext("2d").drawImage(bitmap, 0, 0);
      const want = c.getContext("2d").getImageData(0, 0, bitmap.width, bitmap.height).data;
      const have = pageTest.pixels();
      if (have.length !== want.length) return `size ${pageTest.canvas().width}x${pageTest.canvas().height}`;
      pageTest.keep("ground", 0, 580);
      return pageTest.differ(have, want);
    }, reference);
    await (await page.$("canvas")).screenshot({ path: path.join(work, "first-frame.png") });
    console.log(`first frame vs the native program's: ${firstDiffers} pixels differ`);
    if (firstDiffers !== 0) fail("the first frame is not the native program's");

    const box = await (await page.$("canvas")).boundingBox();
    const click = (x) => page.mouse.click(box.x + x, box.y + WM.buttonsRow);

    // Boom: an explosion on the picture, and its bang in the audio graph.
    await click(WM.boom);
    await waitFor("explosion after Boom", () => pageTest.differ(pageTest.pixels(0, 580), pageTest.ground) > 500);
    await (await page.$("canvas")).screenshot({ path: path.join(work, "boom.png") });
    await waitFor("bang in the audio graph", () => DemoPage.recording && pageTest.peakSince(0) > 0.1);
    console.log(`boom: picture changed; sound peak ${(await page.evaluate(() => pageTest.peakSince(0))).toFixed(3)}`);

    // Tab moves the focus onto a button: the buttons' row changes.
    await page.evaluate(() => pageTest.keep("buttons", 580, 600));
    await page.keyboard.press("Tab");
    await waitFor("focus moved by Tab", () => pageTest.differ(pageTest.pixels(580, 600), pageTest.buttons) > 0);

    // Continuous mode for ten seconds of the page's clock, the title's
    // count going on all the while.
    await click(WM.continuous);
    const titles = await page.evaluate(() => new Promise((resolve) => {
      const seen = [];
      const start = performance.now();
      const look = () => {
        if (seen[seen.length - 1] !== document.title) seen.push(document.title);
        if (performance.now() - start < 10000) setTimeout(look, 100);
        else resolve(seen);
      };
      look();
    }));
    await (await page.$("canvas")).screenshot({ path: path.join(work, "continuous.png") });
    console.log(`continuous: ${titles.length} titles in ten seconds, the last '${titles[titles.length - 1]}'`);
    if (titles.length < 3 || !titles.every((t) => /^(fps|SPF): \d+ - \d+$/.test(t)))
      fail(`the title did not go on counting: ${titles.join(", ")}`);
    await click(WM.continuous);

    // Delete all Particle: the ground as it was.
    await click(WM.deleteAll);
    await waitFor("ground after Delete all Particle", () => pageTest.differ(pageTest.pixels(0, 580), pageTest.ground) === 0);

    // The close box ends the program with exit code 0.
    const main = await page.evaluate(() => DemoPage.mainWindow);
    await page.click(`.window[data-handle="${main}"] .bar button`);
    await waitFor("end of the program", () => DemoPage.exitCode !== null);
    const exitCode = await page.evaluate(() => DemoPage.exitCode);
    console.log(`closed window ${main}: exit code ${exitCode}`);
    if (exitCode !== 0) fail(`exit code ${exitCode}`);
    if (errors.length) fail(`console errors: ${errors.join(" | ")}`);
  } finally {
    await browser.close();
    server.kill();
  }
  console.log("page_run: passed");
}

main().catch((error) => {
  console.error(`page_run: ${error.message}`);
  process.exit(1);
});
