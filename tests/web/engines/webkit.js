// WebKitGTK: its WebDriver server (WebKitWebDriver) drives the MiniBrowser,
// through selenium-webdriver, on an Xvfb display of its own. WebKit hides
// SharedArrayBuffer unless JSC_useSharedArrayBuffer=1 is in the browser's
// environment: `shared` says whether to set it. It has no console channel:
// the page keeps its errors with ?record (DemoPage.errors); and its element
// screenshots come back black, so a screenshot of the whole page is cut.
"use strict";

const { spawn, spawnSync } = require("child_process");
const fs = require("fs");
const http = require("http");
const net = require("net");

const driverPath = "/usr/bin/WebKitWebDriver";
const miniBrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const Limit = 60000;  // starting the display or the driver, in milliseconds

function loadSelenium() {
  try {
    return require("selenium-webdriver");
  } catch (error) {
    return null;
  }
}

function missing() {
  if (!loadSelenium()) return "selenium-webdriver is not installed (tools/web-deps)";
  for (const file of [driverPath, miniBrowser, "/usr/bin/Xvfb"])
    if (!fs.existsSync(file)) return `${file} is not installed`;
  return null;
}

// Resolves once `condition()` resolves true, polling; rejects after Limit.
async function until(what, condition) {
  const end = Date.now() + Limit;
  while (!(await condition().catch(() => false))) {
    if (Date.now() > end) throw new Error(`no ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// An Xvfb display of its own: Xvfb picks a free number and writes it to
// the pipe on descriptor 3 once it accepts clients.
function startDisplay() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                     { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  return new Promise((resolve, reject) => {
    let text = "";
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve({ process: xvfb, display: ":" + text.trim() });
    });
    xvfb.on("exit", (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, "127.0.0.1", () => {
      const port = server.address().port;
      server.close(() => resolve(port));
    });
    server.on("error", reject);
  });
}

function answers(url) {
  return new Promise((resolve) => {
    http.get(url, (response) => {
      response.resume();
      resolve(response.statusCode === 200);
    }).on("error", () => resolve(false));
  });
}

function stop(child) {
  if (child && child.exitCode === null && child.signalCode === null) child.kill();
}

async function open(shared, viewport) {
  const { Builder, Key, Origin } = loadSelenium();
  let xvfb = null;
  let server = null;
  let driver = null;
  const closeAll = async () => {
    if (driver) await driver.quit().catch(() => {});
    stop(server);
    stop(xvfb);
  };
  try {
    const display = await startDisplay();
    xvfb = display.process;
    const port = await freePort();
    const env = { ...process.env, DISPLAY: display.display };
    if (shared) env.JSC_useSharedArrayBuffer = "1";
    else delete env.JSC_useSharedArrayBuffer;
    server = spawn(driverPath, [`--port=${port}`, "--host=127.0.0.1"], { env, stdio: ["ignore", "ignore", "inherit"] });
    const address = `http://127.0.0.1:${port}`;
    await until("WebKitWebDriver", () => answers(address + "/status"));
    driver = await new Builder().usingServer(address).withCapabilities({
      browserName: "MiniBrowser",
      "webkitgtk:browserOptions": { binary: miniBrowser, args: ["--automation"] },
    }).build();
    await driver.manage().setTimeouts({ script: 120000, pageLoad: 120000 });
    await driver.manage().window().setRect({ x: 0, y: 0, width: viewport.width, height: viewport.height });
  } catch (error) {
    await closeAll();
    throw error;
  }
  const keys = { Tab: Key.TAB, Enter: Key.ENTER };
  return {
    errors: [],
    goto: (url) => driver.get(url),
    // The function runs in the page as puppeteer's evaluate runs it: its
    // arguments passed in, its promise awaited.
    async evaluate(fn, ...args) {
      const result = await driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         Promise.resolve().then(() => (${fn}).apply(null, Array.from(arguments).slice(0, -1)))
           .then((value) => done({ value }), (error) => done({ error: String(error) }));`, ...args);
      if (result.error) throw new Error(result.error);
      return result.value;
    },
    click: (x, y) => driver.actions().move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT })
      .press().release().perform(),
    press: (key) => driver.actions().keyDown(keys[key]).keyUp(keys[key]).perform(),
    async screenshot(path, clip) {
      fs.writeFileSync(path, Buffer.from(await driver.takeScreenshot(), "base64"));
      const box = `${Math.round(clip.width)}x${Math.round(clip.height)}+${Math.round(clip.x)}+${Math.round(clip.y)}`;
      spawnSync("convert", [path, "-crop", box, "+repage", path]);  // where ImageMagick is not, the whole page
    },
    close: closeAll,
  };
}

module.exports = (shared) => ({ missing, open: (viewport) => open(shared, viewport) });
