// Takes the picture in docs/guide.md of a page of qhelp html: chapter 2 of
// the sample, as headless chromium shows it.
//
//   node readme_screenshot.js SITE_DIR OUT.png
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

async function main() {
  const [site, out] = process.argv.slice(2);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qh-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.QH_CHROMIUM, headless: true, args,
    viewport: { width: 760, height: 515 }, deviceScaleFactor: 1, colorScheme: 'light',
  });
  const page = context.pages()[0] || await context.newPage();
  await page.goto('file://' + path.resolve(site, '2.html'));
  await page.screenshot({ path: out });
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

main().catch((e) => { console.error(e); process.exit(1); });
