// Checks the sites of qhelp html in headless chromium, in one session:
//
//   node check_site.js WORK DIR...
//
// Each DIR holds help.HLX exported as site/ and single/, list.txt (qhelp
// list) and show/K.txt (qhelp show of chapter K; 0.txt for the lines before
// the first chapter, where show gives them). For each: every page's text
// equals show's; every link resolves to the page it means; the search box
// filters the table (and without JavaScript the whole table is there); no
// page asks for anything outside, breaks its policy or runs anything from
// the file. The sample's drawings are measured: one advance for every
// character, lines adjacent, and the vertical strokes continuous in a
// screenshot (WORK/chapter.png).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const [work, ...dirs] = process.argv.slice(2);
let failures = 0;
let checks = 0;
function check(ok, what) {
  ++checks;
  if (!ok) {
    ++failures;
    console.log('FAIL: ' + what);
  }
}

// The chapters of qhelp list: "    K  AT_BYTE  OFFSET  LINES  NAME  TITLE", where
// a chapter without a name shows "(no name)" and the start of its text. A
// title that was cut ends in "..." (on the pages, an ellipsis). The name
// and title are compared with each run of blanks made one: the title stands
// in a column of its own, and a name (of a damaged index) may hold blanks.
function chapters(dir) {
  const names = [];
  for (const line of fs.readFileSync(path.join(dir, 'list.txt'), 'utf8').split('\n')) {
    const m = /^ *(\d+) +(?:\d+|outside) +(-?\d+) +(\d+)  (.*)$/.exec(line);
    if (!m) continue;
    names[Number(m[1])] = { unnamed: m[4].startsWith('(no name)'), lines: Number(m[3]),
                            heading: blanks(m[4].replace(/\.\.\.$/, '\u2026')) };
  }
  return names;
}

// The chapter's name is the text: its heading is the name and its title.
function NamedBy(chapter, text) {
  return !chapter.unnamed && (chapter.heading === text || chapter.heading.startsWith(text + ' '));
}

function blanks(text) {
  return text.replace(/ +/g, ' ').trim();
}

function show(dir, k) {
  const file = path.join(dir, 'show', k + '.txt');
  return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : null;
}

const url = (file) => 'file://' + file;

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'qh-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.QH_CHROMIUM, headless: true, args,
    viewport: { width: 1000, height: 800 }, deviceScaleFactor: 1,
  });
  context.setDefaultTimeout(20000);
  const page = context.pages()[0] || await context.newPage();
  const trouble = [];
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') trouble.push(m.text()); });
  page.on('pageerror', (e) => trouble.push('page error: ' + e.message));
  page.on('dialog', (d) => { trouble.push('a dialog: ' + d.message()); d.dismiss(); });
  page.on('request', (r) => { if (!r.url().startsWith('file://')) trouble.push('a request: ' + r.url()); });
  async function visit(file) {
    trouble.length = 0;
    await page.goto(url(file));
  }
  function quiet(where) {
    check(trouble.length === 0, where + ': ' + trouble.join('; '));
  }

  for (const dir of dirs) {
    const name = path.basename(dir);
    const list = chapters(dir);
    const n = list.length - 1 < 0 ? 0 : list.length - 1;
    const site = path.join(dir, 'site');
    const pages = new Set(fs.readdirSync(site));
    check(pages.size === n + 1, `${name}: ${pages.size} pages for ${n} chapters`);

    // The index: the lines before the first chapter, the table, the search.
    await visit(path.join(site, 'index.html'));
    quiet(`${name}/index.html`);
    const preface = show(dir, 0);
    if (preface !== null && preface !== '') {
      const text = await page.evaluate(() => document.getElementById('text-0')?.textContent);
      check(text === preface, `${name}: the index's text is not qhelp show #0`);
    }
    const rows = await page.$$eval('#chapters tbody tr', (trs) => trs.map((tr) => ({
      number: Number(tr.cells[0].textContent), href: tr.querySelector('a').getAttribute('href'),
      label: tr.cells[1].textContent, title: tr.cells[2].textContent,
      lines: Number(tr.cells[3].textContent) })));
    check(rows.length === n, `${name}: ${rows.length} rows for ${n} chapters`);
    rows.forEach((row, i) => {
      const k = i + 1;
      check(row.number === k && row.href === k + '.html', `${name}: row ${k} links ${row.href}`);
      check(row.lines === list[k].lines, `${name}: row ${k} lines ${row.lines}`);
      if (!list[k].unnamed)
        check(blanks(row.label + ' ' + row.title) === list[k].heading,
              `${name}: row ${k} is "${row.label}", "${row.title}"`);
      else check(/^\u201C.*\u201D$|^\(no name/.test(row.label), `${name}: row ${k} marks no name: ${row.label}`);
    });
    if (n > 0) {
      check(await page.isVisible('#filter'), `${name}: no search box`);
      // A query from the second row's label: the start of its first word.
      const word = (rows[Math.min(1, n - 1)].label.match(/[\p{L}\p{N}]+/u) || [''])[0].slice(0, 3).toLowerCase();
      for (const query of [word, word.toUpperCase(), 'no-such-chapter-at-all', '']) {
        await page.fill('#filter', query);
        const shown = await page.$$eval('#chapters tbody tr', (trs) =>
          trs.filter((tr) => !tr.hidden && tr.offsetParent !== null).map((tr) => Number(tr.cells[0].textContent)));
        const want = rows.filter((r) => (r.number + r.label + r.title + r.lines).toLowerCase()
          .includes(query.toLowerCase())).map((r) => r.number);
        check(JSON.stringify(shown) === JSON.stringify(want),
              `${name}: filter "${query}" shows [${shown}], wants [${want}]`);
        if (query === word && word) check(want.length > 0, `${name}: "${query}" finds nothing`);
      }
      if (word) {
        await page.fill('#filter', word);
        await page.press('#filter', 'Enter');
        await page.waitForURL(/\d+\.html$/);
        const first = rows.find((r) => (r.number + r.label + r.title + r.lines).toLowerCase().includes(word));
        check(page.url().endsWith('/' + first.href), `${name}: Enter opened ${page.url()}`);
      }
      // Without JavaScript: the whole table and no box.
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setScriptExecutionDisabled', { value: true });
      await visit(path.join(site, 'index.html'));
      const plain = await page.$$eval('#chapters tbody tr', (trs) => trs.filter((tr) => tr.offsetParent !== null).length);
      check(plain === n && !(await page.isVisible('#filter')), `${name}: without JavaScript ${plain} rows`);
      await cdp.send('Emulation.setScriptExecutionDisabled', { value: false });
      await cdp.detach();
    }

    // Every chapter page.
    for (let k = 1; k <= n; ++k) {
      const file = path.join(site, k + '.html');
      await visit(file);
      quiet(`${name}/${k}.html`);
      const got = await page.evaluate((k) => {
        const pre = document.getElementById('text-' + k);
        const links = Array.from(document.querySelectorAll('a[href]')).map((a) => ({
          href: a.getAttribute('href'), rel: a.getAttribute('rel'), text: a.textContent,
          inText: !!a.closest('pre'), target: a.hash ? !!document.getElementById(a.hash.slice(1)) : null }));
        return { text: pre ? pre.textContent : null, links, h1: document.querySelector('h1').textContent,
                 foreign: document.querySelectorAll('img, svg, iframe, object, embed, script, form').length };
      }, k);
      const want = show(dir, k);
      check(got.text === want, `${name}/${k}.html: the text is not qhelp show #${k}` +
            (got.text === null ? ' (no text)' : ''));
      check(got.foreign === 0, `${name}/${k}.html: ${got.foreign} foreign elements`);
      if (!list[k].unnamed)
        check(blanks(got.h1) === `${k} ${list[k].heading}`, `${name}/${k}.html: heading "${got.h1}"`);
      for (const link of got.links) {
        const where = `${name}/${k}.html: link "${link.text}" -> ${link.href}`;
        if (link.href.startsWith('#')) { check(link.target, where); continue; }
        const m = /^(\d+)\.html$|^index\.html$/.exec(link.href);
        check(m && pages.has(link.href), where);
        if (!m) continue;
        if (link.rel === 'prev') check(link.href === (k - 1) + '.html', where);
        else if (link.rel === 'next') check(link.href === (k + 1) + '.html', where);
        else if (link.inText) check(m[1] && NamedBy(list[Number(m[1])], link.text), where + ' names another chapter');
        else check(link.href === 'index.html' && link.text === 'Contents', where);
      }
      check(got.links.some((l) => l.rel === 'next') === (k < n), `${name}/${k}.html: next link`);
      check(got.links.some((l) => l.rel === 'prev') === (k > 1), `${name}/${k}.html: prev link`);
    }

    // The single page: the same texts, and anchors for every link.
    await visit(path.join(dir, 'single', 'index.html'));
    quiet(`${name}/single`);
    const single = await page.evaluate(() => ({
      texts: Array.from(document.querySelectorAll('section.chapter pre')).map((p) => [p.id, p.textContent]),
      broken: Array.from(document.querySelectorAll('a[href]')).filter((a) =>
        !a.getAttribute('href').startsWith('#') || !document.getElementById(a.hash.slice(1))).map((a) => a.getAttribute('href')),
    }));
    check(single.broken.length === 0, `${name}/single: links that resolve to nothing: ${single.broken.slice(0, 5)}`);
    for (const [id, text] of single.texts) {
      const k = Number(id.slice(5));
      check(text === show(dir, k), `${name}/single: chapter ${k}'s text is not qhelp show #${k}`);
    }
    check(single.texts.length === n, `${name}/single: ${single.texts.length} texts for ${n} chapters`);
    if (n > 0) {
      await page.click('#chapters tbody tr:last-child a');
      check(await page.evaluate((n) => {
        const top = document.getElementById('chapter-' + n).getBoundingClientRect().top;
        return location.hash === '#chapter-' + n && top >= -1 && top < innerHeight;
      }, n),
            `${name}/single: the last row does not bring its chapter up`);
    }
  }

  await measureDrawing(page, path.join(dirs[0], 'site'));
  await colours(page, path.join(dirs[0], 'site', '2.html'));
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

// Every character of every line of the sample's chapters: one advance
// across the block (a tab to its stop), each line right below the last.
async function measureDrawing(page, site) {
  for (let k = 1; fs.existsSync(path.join(site, k + '.html')); ++k) {
    await page.goto(url(path.join(site, k + '.html')));
    const m = await page.evaluate((k) => {
      const pre = document.getElementById('text-' + k);
      const walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
      const range = document.createRange();
      const lines = [[]];
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        for (let i = 0; i < node.length; ++i) {
          const ch = node.data[i];
          if (ch === '\n') { lines.push([]); continue; }
          range.setStart(node, i);
          range.setEnd(node, i + 1);
          const r = range.getBoundingClientRect();
          lines[lines.length - 1].push({ ch, left: r.left, top: r.top, width: r.width, height: r.height });
        }
      }
      while (lines.length && lines[0].length === 0) lines.shift();
      return { lines, family: getComputedStyle(pre).fontFamily };
    }, k);
    const all = m.lines.flat().filter((c) => c.ch !== '\t');
    const first = all[0];
    let column0 = first.left, advance = null, bad = [];
    // The advance: from the longest line's first and last characters.
    const longest = m.lines.reduce((a, b) => (b.length > a.length ? b : a), []);
    advance = (longest[longest.length - 1].left - longest[0].left) / (longest.length - 1);
    const pitch = first.height;
    let top = null;
    for (const line of m.lines) {
      let column = 0;
      if (line.length && top !== null) {
        if (Math.abs(line[0].top - (top + pitch)) > 0.02) bad.push(`a line at ${line[0].top}, not ${top + pitch}`);
      }
      if (line.length) top = line[0].top;
      else if (top !== null) top += pitch;
      for (const c of line) {
        if (c.ch === '\t') { column = (Math.floor(column / 8) + 1) * 8; continue; }
        if (Math.abs(c.left - (column0 + column * advance)) > 0.05) bad.push(`"${c.ch}" at ${c.left}, column ${column}`);
        if (Math.abs(c.height - pitch) > 0.02) bad.push(`"${c.ch}" ${c.height} high`);
        ++column;
      }
    }
    check(bad.length === 0, `sample/${k}.html: the drawing does not line up (${m.family}): ${bad.slice(0, 5)}`);
    console.log(`sample/${k}.html: ${all.length} characters, advance ${advance.toFixed(3)} px, line ${pitch} px`);
    if (k !== 2) continue;
    // A screenshot of the table with the left border's stroke followed
    // from its top corner to its bottom one.
    const shot = path.join(work, 'chapter.png');
    const box = await page.locator('#text-2').boundingBox();
    await page.locator('#text-2').screenshot({ path: shot });
    const corner = m.lines.findIndex((l) => l[0] && l[0].ch === '\u250C');
    const bottom = m.lines.findIndex((l) => l[0] && l[0].ch === '\u2514');
    const x = Math.round(m.lines[corner][0].left + advance / 2 - box.x);
    const y0 = Math.ceil(m.lines[corner][0].top + pitch / 2 - box.y);
    const y1 = Math.floor(m.lines[bottom][0].top + pitch / 2 - box.y);
    const png = fs.readFileSync(shot).toString('base64');
    await page.goto('about:blank');  // away from the page's policy, which allows no image
    await page.setContent('<canvas></canvas>');
    const gaps = await page.evaluate(async ({ png, x, y0, y1 }) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + png;
      await img.decode();
      const canvas = document.querySelector('canvas');
      canvas.width = img.width;
      canvas.height = img.height;
      const g = canvas.getContext('2d');
      g.drawImage(img, 0, 0);
      const gaps = [];
      for (let y = y0; y <= y1; ++y) {
        const row = g.getImageData(x - 1, y, 3, 1).data;
        let darkest = 255;
        for (let i = 0; i < 12; i += 4) darkest = Math.min(darkest, (row[i] + row[i + 1] + row[i + 2]) / 3);
        if (darkest > 140) gaps.push(y);
      }
      return gaps;
    }, { png, x, y0, y1 });
    check(y1 - y0 > 5 * pitch && gaps.length === 0,
          `sample/2.html: the table's left border has gaps at rows ${gaps.slice(0, 10)} of ${y0}..${y1}`);
    console.log(`sample/2.html: the left border runs unbroken over ${y1 - y0 + 1} pixel rows (${shot})`);
  }
}

// Dark and light follow the system; print leaves the navigation out.
async function colours(page, file) {
  const look = async () => page.evaluate(() => ({
    paper: getComputedStyle(document.documentElement).backgroundColor,
    nav: getComputedStyle(document.querySelector('nav.pages')).display }));
  await page.emulateMedia({ colorScheme: 'light', media: 'screen' });
  await page.goto(url(file));
  const light = await look();
  await page.emulateMedia({ colorScheme: 'dark' });
  const dark = await look();
  await page.emulateMedia({ colorScheme: 'light', media: 'print' });
  const print = await look();
  await page.emulateMedia({ media: 'screen' });
  check(light.paper !== dark.paper, `dark and light are alike: ${light.paper}`);
  check(light.nav !== 'none' && print.nav === 'none', `print shows the navigation: ${print.nav}`);
}

main().then(() => {
  console.log(`${checks - failures} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}, (e) => {
  console.log('FAIL: ' + (e && e.stack || e));
  process.exit(1);
});
