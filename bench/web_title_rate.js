// The frame rate the web page's title shows in headless Chromium, idle and
// then in continuous mode, read every five seconds; the page served
// cross-origin isolated (the threaded program) or plain (single-threaded).
// Prints the page's file sizes too.
// Usage: NODE_PATH=build/web-deps/node/node_modules \
//        node bench/web_title_rate.js [isolated|plain] [SECONDS] [SITE_DIR]
"use strict";

const { spawn } = require("child_process");
const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");

const serving = process.argv[2] || "isolated";
const seconds = Number(process.argv[3] || 30);
const site = process.argv[4] || path.join(__dirname, "../build/web/site");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
  for (const folder of ["threads", "single"]) {
    const sizes = fs.readdirSync(path.join(site, folder))
      .map((name) => `${name} ${fs.statSync(path.join(site, folder, name)).size}`);
    console.log(`${folder}: ${sizes.join(", ")} bytes`);
  }
  const args = [path.join(__dirname, "../tools/serve-web"), site];
  if (serving === "plain") args.splice(1, 0, "--plain");
  const server = spawn("python3", args, { stdio: ["ignore", "pipe", "inherit"] });
  const address = await new Promise((resolve) => server.stdout.once("data", (d) => resolve(String(d).trim())));
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"] });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 900, height: 820 });
    await page.goto(address);
    await page.waitForFunction(() => /^fps: /.test(document.title), { timeout: 120000 });
    console.log(`mode: ${await page.evaluate(() => DemoPage.mode)}`);
    await sleep(3000);
    console.log(`idle: ${await page.title()}`);
    const box = await (await page.$("canvas")).boundingBox();
    await page.mouse.click(box.x + 300, box.y + 590);
    for (let elapsed = 5; elapsed <= seconds; elapsed += 5) {
      await sleep(5000);
      console.log(`continuous ${elapsed} s: ${await page.title()}`);
    }
  } finally {
    await browser.close();
    server.kill();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
