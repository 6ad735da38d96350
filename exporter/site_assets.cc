#include "exporter/site_assets.h"

namespace qh {

// The text blocks are drawings as much as text. Every font of the stack
// has every box-drawing, block and shade character of code page 437 and
// one advance for all of them; "normal" line height puts the lines at the
// font's own ascent plus descent, the span that its box-drawing glyphs are
// drawn over, so that vertical strokes meet from line to line in whichever
// of the fonts is found (a fixed number would be right for one font only).
// Nothing in a block may change a character's width: no kerning, no
// ligatures, no padding on links or marks.
const std::string_view kSiteStyle = R"css(
:root {
  color-scheme: light dark;
  --paper: #fdfdf8; --ink: #1c1c1c; --muted: #595959; --rule: #cfcfc6;
  --link: #0b57d0; --visited: #6a3fb0; --focus: #0b57d0;
  --mark: #ffefb0; --alarm: #b3261e;
}
@media (prefers-color-scheme: dark) {
  :root {
    --paper: #15171a; --ink: #e4e4e4; --muted: #a8a8a8; --rule: #3b3f45;
    --link: #8ab4f8; --visited: #c9a7ff; --focus: #8ab4f8;
    --mark: #4d3d00; --alarm: #ff8a80;
  }
}
[hidden] { display: none !important; }
html { background: var(--paper); color: var(--ink); }
body {
  margin: 0 auto; padding: 0.75rem 1.25rem 3rem; max-width: 96rem;
  font: 1rem/1.5 system-ui, -apple-system, "Segoe UI", sans-serif;
}
a { color: var(--link); }
a:visited { color: var(--visited); }
:focus-visible { outline: 2px solid var(--focus); outline-offset: 2px; }
.skip { position: absolute; left: -100vw; top: 0.5rem; }
.skip:focus { left: 0.5rem; background: var(--paper); padding: 0.25rem 0.5rem; }
h1 { font-size: 1.4rem; margin: 0.5rem 0 1rem; }
h2 { font-size: 1.15rem; margin: 2rem 0 0.75rem; }
.number { color: var(--muted); font-variant-numeric: tabular-nums; }
.excerpt { font-style: italic; }
nav.pages { display: flex; flex-wrap: wrap; gap: 0.25rem 1.5rem; margin: 0.5rem 0; }
nav.pages .next { margin-left: auto; }
pre {
  font-family: "DejaVu Sans Mono", Menlo, "Cascadia Mono", Consolas, "Noto Sans Mono", monospace;
  font-size: 1rem; line-height: normal; tab-size: 8;
  font-kerning: none; font-variant-ligatures: none; font-feature-settings: "liga" 0, "calt" 0;
  letter-spacing: 0; word-spacing: 0;
  white-space: pre; overflow-x: auto; margin: 0 0 1.5rem; padding: 0.25rem 0;
}
pre a { text-decoration-thickness: 1px; text-underline-offset: 0.15em; }
pre .damaged { background: var(--mark); outline: 1px dashed var(--alarm); }
pre .heading { font-weight: bold; }
.notes { border-left: 4px solid var(--alarm); padding: 0.25rem 1rem; margin: 0 0 1.5rem; }
.notes p { margin: 0.25rem 0; }
table { border-collapse: collapse; }
th, td { padding: 0.2rem 0.75rem; text-align: left; border-bottom: 1px solid var(--rule); }
th { font-weight: 600; }
td.number, td.lines, th.number, th.lines { text-align: right; font-variant-numeric: tabular-nums; }
search { display: flex; flex-wrap: wrap; align-items: baseline; gap: 0.5rem 1rem; margin: 0 0 1rem; }
search input { font: inherit; padding: 0.3rem 0.5rem; min-width: min(20rem, 100%); }
search output { color: var(--muted); }
section.chapter { margin-top: 2.5rem; }
@media print {
  :root { --paper: #fff; --ink: #000; --muted: #333; --link: #000; --visited: #000; --mark: #eee; }
  body { max-width: none; padding: 0; font-size: 10pt; }
  .skip, nav.pages, search { display: none; }
  a { text-decoration: none; }
  pre { font-size: 8.5pt; overflow: visible; }
  section.chapter { break-before: page; }
  tr, .notes { break-inside: avoid; }
}
)css";

const std::string_view kFilterScript = R"js(
"use strict";
(function () {
  const box = document.getElementById("search");
  const input = document.getElementById("filter");
  const count = document.getElementById("shown");
  if (!box || !input || !count) return;
  const rows = Array.from(document.querySelectorAll("#chapters tbody tr"));
  const texts = rows.map((row) => row.textContent.toLowerCase());
  function apply() {
    const words = input.value.toLowerCase().split(/\s+/).filter(Boolean);
    let shown = 0;
    rows.forEach((row, i) => {
      const hit = words.every((word) => texts[i].includes(word));
      row.hidden = !hit;
      if (hit) shown++;
    });
    count.textContent = words.length ? shown + " of " + rows.length + " chapters" : "";
  }
  input.addEventListener("input", apply);
  input.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      const first = rows.find((row) => !row.hidden);
      if (first) {
        event.preventDefault();
        first.querySelector("a").click();
      }
    } else if (event.key === "Escape") {
      input.value = "";
      apply();
    }
  });
  document.addEventListener("keydown", (event) => {
    if (event.key === "/" && document.activeElement !== input && !event.ctrlKey &&
        !event.metaKey && !event.altKey) {
      event.preventDefault();
      input.focus();
    }
  });
  box.hidden = false;
  apply();  // a value that the browser kept on going back
})();
)js";

}  // namespace qh
