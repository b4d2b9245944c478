// The engines the page is tested in, by name, each a thin adapter with the
// same few calls: missing() says why it cannot run here (or null); open()
// gives a session with goto, evaluate (a function run in the page), click
// and press (as a user does), screenshot, the console errors it saw, and
// close. `shared` says whether the engine gives an isolated page shared
// memory, which the threaded program needs.
"use strict";

const puppeteer = require("./puppeteer");
const webkit = require("./webkit");

module.exports = {
  chromium: { ...puppeteer("chromium"), shared: true },
  firefox: { ...puppeteer("firefox"), shared: true },
  // WebKit as it is by default: no SharedArrayBuffer, even cross-origin isolated.
  webkit: { ...webkit(false), shared: false },
  // WebKit with JSC_useSharedArrayBuffer=1.
  "webkit-shared": { ...webkit(true), shared: true },
};
