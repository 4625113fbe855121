"""A gallery of 10,000 files opens quickly: its first screen renders in under two seconds in
headless Chromium, as the median of several loads.

Each load opens the page from file:// in a fresh tab and, once the thumbnails of the first screen
are in, reads the page's own clock (every time from the navigation's start): the first
contentful paint, the largest contentful paint, the script's mark once the first cards are
made ("gallery-first-screen"), and the moment it sees every thumbnail on the screen decoded (it
looks every 10 ms from the load event on, so this is a bound from above: file:// images have no
resource timing). The first screen has rendered at the latest of these.

usage: test_large_gallery.py --tool VUVEZA-OVERLAY --work FOLDER [--files N] [--loads K] [--jobs N]
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys

import gallery_batch
from devtools import Chromium

FIRST_SCREEN = """new Promise(done => {
  const onScreen = [...document.images].filter(image => {
    const box = image.getBoundingClientRect();
    return box.top < innerHeight && box.bottom > 0;
  });
  let seen = 0;
  const settle = () => {
    if (!onScreen.every(image => image.complete && image.naturalWidth > 0))
      return setTimeout(settle, 10);
    seen = performance.now();
    new PerformanceObserver(list => {
      const largest = list.getEntries().at(-1).startTime;
      done({
        firstContentfulPaint: performance.getEntriesByName("first-contentful-paint")[0].startTime,
        largestContentfulPaint: largest,
        cardsMade: performance.getEntriesByName("gallery-first-screen")[0].startTime,
        thumbnailsIn: seen,
        thumbnails: onScreen.length,
        cards: document.querySelectorAll("#grid article").length,
      });
    }).observe({type: "largest-contentful-paint", buffered: true});
  };
  settle();
})"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--files", type=int, default=10000)
    parser.add_argument("--loads", type=int, default=7)
    parser.add_argument("--jobs", default="6")
    options = parser.parse_args()
    folder = os.path.abspath(os.path.join(options.work, "large"))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "out"))

    # A few real pictures, and a report of N inputs that cycles through them and a failure.
    drawn = gallery_batch.REAL_FILES[:4]
    lines = []
    for index, file in enumerate(drawn):
        output = f"out/{index}.png"
        notes = subprocess.run([options.tool, "--notes", "-o", output, file], cwd=folder,
                               capture_output=True, text=True, check=True).stdout
        line = json.loads(notes)
        line.update(output=output, modality="", ms=10.0)
        lines.append(line)
    lines.append({"file": "missing.dcm", "output": None, "status": "error",
                  "error": "no such file", "modality": "", "frame": 1, "ms": 0.2})
    with open(os.path.join(folder, "report.jsonl"), "w", encoding="utf-8") as report:
        for number in range(options.files):
            line = dict(lines[number % len(lines)])
            line["file"] = f"archive/{number:05}/{os.path.basename(line['file'])}"
            report.write(json.dumps(line, ensure_ascii=False) + "\n")
    made = subprocess.run([options.tool, "--gallery", "gallery", "--from-report", "report.jsonl",
                           "-j", options.jobs], cwd=folder, capture_output=True, text=True)
    if made.returncode != 0:
        sys.exit(made.stderr)
    page = os.path.join(folder, "gallery", "index.html")
    print(f"{options.files} files: page {os.path.getsize(page) / 1e6:.1f} MB; "
          + made.stderr.strip().splitlines()[-1])

    loads = []
    with Chromium() as browser:
        for _ in range(options.loads):
            tab = browser.open("file://" + page)
            times = tab.evaluate(FIRST_SCREEN, awaiting=True)
            problems = tab.problems()
            if problems:
                sys.exit(f"the page reported problems: {problems}")
            times["firstScreen"] = max(times["firstContentfulPaint"],
                                       times["largestContentfulPaint"], times["cardsMade"],
                                       times["thumbnailsIn"])
            loads.append(times)
            tab.call("Page.close")
    for key in ("firstContentfulPaint", "largestContentfulPaint", "cardsMade", "thumbnailsIn",
                "firstScreen"):
        values = sorted(load[key] for load in loads)
        print(f"{key}: median {statistics.median(values):.0f} ms "
              f"(from {values[0]:.0f} to {values[-1]:.0f} ms over {len(values)} loads)")
    print(f"first screen: {loads[0]['cards']} cards made, {loads[0]['thumbnails']} thumbnails")
    median = statistics.median(load["firstScreen"] for load in loads)
    if median >= 2000:
        sys.exit(f"the first screen took {median:.0f} ms (median), not under 2000 ms")


if __name__ == "__main__":
    main()
