// Chromium and Firefox through puppeteer-core: Chromium over the DevTools
// protocol, Firefox ESR over WebDriver BiDi. Debian's browsers, no download.
"use strict";

const fs = require("fs");

const browsers = {
  chromium: {
    executablePath: "/usr/bin/chromium",
    // As root Chromium runs only without its sandbox.
    args: ["--no-sandbox", "--disable-gpu"],
  },
  firefox: {
    browser: "firefox",
    executablePath: "/usr/bin/firefox-esr",
    // With no audio device an AudioContext would stay suspended.
    extraPrefsFirefox: { "media.cubeb.force_mock_context": true },
  },
};

function loadPuppeteer() {
  try {
    return require("puppeteer-core");
  } catch (error) {
    return null;
  }
}

// Why this engine cannot run here, or null.
function missing(name) {
  if (!loadPuppeteer()) return "puppeteer-core is not installed (tools/web-deps)";
  if (!fs.existsSync(browsers[name].executablePath)) return `${browsers[name].executablePath} is not installed`;
  return null;
}

async function open(name, viewport) {
  const browser = await loadPuppeteer().launch({ headless: true, ...browsers[name] });
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(error.message));
  return {
    errors,
    goto: (url) => page.goto(url),
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    click: (x, y) => page.mouse.click(x, y),
    press: (key) => page.keyboard.press(key),
    screenshot: (path, clip) => page.screenshot({ path, clip }),
    close: () => browser.close(),
    // Chromium only, for bench/: the page's network as slow as a link of
    // `bytesPerSecond` with `latency` milliseconds.
    throttle: name === "chromium"
      ? (bytesPerSecond, latency) => page.emulateNetworkConditions({ download: bytesPerSecond, upload: bytesPerSecond, latency })
      : null,
  };
}

module.exports = (name) => ({ missing: () => missing(name), open: (viewport) => open(name, viewport) });
