// The web page's figures in each browser engine (tests/web/engines): the time
// from asking for the page to its first painted frame, the bytes the server
// sent until then, the title idle, and the title after SECONDS of continuous
// mode. Each run starts a fresh browser (nothing cached) and a server of its
// own: tools/serve-web, isolated (the threaded program), plain (isolated by
// the page's service worker after one reload) or no-worker (the
// single-threaded program). With --mbit N (Chromium only) the page's network
// is a link of N megabits per second with 40 ms of latency, as a user's.
// Usage: NODE_PATH=build/web-deps/node/node_modules node bench/web_page_figures.js \
//          [--site DIR] [--seconds N] [--no-continuous] [--mbit N] [ENGINE:SERVING ...]
"use strict";

const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const engines = require("../tests/web/engines");

const args = process.argv.slice(2);
let site = path.join(__dirname, "../build/web/site");
let seconds = 30;
let continuous = true;
let mbit = 0;
const runs = [];
while (args.length) {
  const arg = args.shift();
  if (arg === "--site") site = args.shift();
  else if (arg === "--seconds") seconds = Number(args.shift());
  else if (arg === "--no-continuous") continuous = false;
  else if (arg === "--mbit") mbit = Number(args.shift());
  else runs.push(arg);
}
if (!runs.length) {
  for (const engine of ["chromium", "firefox", "webkit-shared"])
    for (const serving of ["isolated", "no-worker"]) runs.push(`${engine}:${serving}`);
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function serve(serving, log) {
  const flags = { isolated: [], plain: ["--plain"], "no-worker": ["--plain", "--no-service-worker"] }[serving];
  const server = spawn("python3", [path.join(__dirname, "../tools/serve-web"), ...flags, "--log", log, site],
                       { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    server.stdout.once("data", (d) => resolve({ server, address: String(d).trim() }));
    server.on("exit", (code) => reject(new Error(`serve-web ended with ${code}`)));
  });
}

function bytesSent(log) {
  return fs.readFileSync(log, "utf8").split("\n").filter(Boolean)
    .reduce((sum, line) => sum + Number(line.split(" ")[2]), 0);
}

async function measure(engineName, serving) {
  const log = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "web-figures-")), "served.log");
  fs.writeFileSync(log, "");
  const { server, address } = await serve(serving, log);
  const session = await engines[engineName].open({ width: 900, height: 820 });
  try {
    if (mbit) {
      if (!session.throttle) throw new Error(`${engineName} cannot slow its network (--mbit)`);
      await session.throttle(mbit * 1e6 / 8, 40);
    }
    const start = Date.now();
    await session.goto(address);
    const painted = () => session.evaluate(() => {
      const w = window.DemoPage && DemoPage.windows.get(DemoPage.mainWindow);
      return !!(w && w.painted);
    }).catch(() => false);
    while (!(await painted())) {
      if (Date.now() - start > 300000) throw new Error("no first frame");
      await sleep(20);
    }
    const firstFrame = Date.now() - start;
    const bytes = bytesSent(log);
    const mode = await session.evaluate(() => DemoPage.mode);
    await sleep(5000);
    const idle = await session.evaluate(() => document.title);
    let busy = "-";
    if (continuous) {
      const box = await session.evaluate(() => {
        const b = DemoPage.windows.get(DemoPage.mainWindow).canvas.getBoundingClientRect();
        return { x: b.x, y: b.y };
      });
      await session.click(box.x + 300, box.y + 590);
      await sleep(seconds * 1000);
      busy = await session.evaluate(() => document.title);
    }
    const link = mbit ? ` over ${mbit} Mbit/s` : "";
    console.log(`${engineName} ${serving}${link}: ${mode}; first frame ${firstFrame} ms; ${bytes} bytes until then; ` +
                `idle '${idle}'; after ${seconds} s of continuous mode '${busy}'`);
  } finally {
    await session.close();
    server.kill();
    fs.rmSync(path.dirname(log), { recursive: true, force: true });
  }
}

(async () => {
  for (const run of runs) {
    const [engine, serving] = run.split(":");
    await measure(engine, serving);
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
