"""The gallery's page in a real browser: Debian's Chromium, headless (devtools.py). A batch of
good, failed, hidden, multi-frame, colour, CJK and right-to-left files (gallery_batch.py) is drawn,
drawn into its gallery, and the page opened from file://.

usage: test_gallery_page.py --tool VUVEZA-OVERLAY --work FOLDER [--jobs N] [unittest options]
The page's screenshot is left in FOLDER/gallery.png.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import unittest

import gallery_batch
from devtools import Chromium

TOOL = WORK = JOBS = None


def run(*arguments, cwd):
    return subprocess.run([TOOL, *arguments], cwd=cwd, capture_output=True, text=True,
                          timeout=600)


def draw_batch(files, cwd):
    """Draws the batch with its gallery and returns its report, one line an input."""
    drawn = run("--gallery", "gallery", "--report", "report.jsonl", "-j", JOBS, *files, cwd=cwd)
    assert drawn.returncode == 1, drawn.stderr  # some files fail
    assert "vuveza-overlay: gallery gallery/index.html: " in drawn.stderr, drawn.stderr
    with open(os.path.join(cwd, "report.jsonl"), encoding="utf-8") as report:
        return [json.loads(line) for line in report]


def modality_of(file):
    import pydicom
    try:
        return str(pydicom.dcmread(file, stop_before_pixels=True).get("Modality", "")).strip()
    except Exception:  # not DICOM, missing
        return ""


def state_of(line):
    if line["status"] == "ok":
        return "hidden" if line.get("visible") is False else "ok"
    return "skipped" if line["status"] == "skipped" else "failed"


class GalleryPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = os.path.join(WORK, "page")
        shutil.rmtree(cls.folder, ignore_errors=True)
        files = gallery_batch.make_batch(os.path.join(cls.folder, "in"))
        cls.report = draw_batch(files, cls.folder)
        cls.browser = Chromium()
        cls.page = cls.browser.open("file://" + os.path.join(cls.folder, "gallery/index.html"))

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def show(self, state="", modality=None, reason=None, text=""):
        """Sets the filters as a user would and returns the files of the cards shown."""
        return self.page.evaluate(f"""(() => {{
            const set = (id, value) => {{
              const control = document.getElementById(id);
              if (control) control.value = value;
            }};
            set("state", {json.dumps("=" + state if state else "")});
            set("modality", {json.dumps("" if modality is None else "=" + modality)});
            set("reason", {json.dumps("" if reason is None else "=" + reason)});
            set("text", {json.dumps(text)});
            document.getElementById("state").dispatchEvent(new Event("change"));
            return [...document.querySelectorAll("#grid article")].map(card =>
              card.querySelector(".path") ? card.querySelector(".path").textContent
                                          : card.querySelector("h2").textContent);
          }})()""")

    def files_where(self, keep):
        return [line["file"] for line in self.report if keep(line)]

    def test_loads_with_no_console_error(self):
        self.assertEqual(self.page.problems(), [])

    def test_modalities_are_read_as_pydicom_reads_them(self):
        self.assertEqual([line["modality"] for line in self.report],
                         [modality_of(line["file"]) for line in self.report])

    def test_every_thumbnail_loads(self):
        self.show()
        # Scrolled through as a reader would, half a screen at a time: thumbnails load lazily,
        # as they come near the screen. -1 for one still loading after ten seconds.
        images = self.page.evaluate("""(async () => {
            const pause = ms => new Promise(done => setTimeout(done, ms));
            const images = () => [...document.querySelectorAll("#grid img")];
            const near = image => image.getBoundingClientRect().top < 2 * innerHeight;
            for (let y = 0; ; y += innerHeight / 2) {
              scrollTo(0, y);
              const deadline = performance.now() + 10000;
              do await pause(20);
              while (images().some(image => near(image) && !image.complete) &&
                     performance.now() < deadline);
              if (y + innerHeight >= document.documentElement.scrollHeight)
                break;
            }
            scrollTo(0, 0);
            return images().map(image => image.complete ? image.naturalWidth : -1);
          })()""", awaiting=True)
        drawn = self.files_where(lambda line: line["status"] == "ok")
        self.assertEqual(len(images), len(drawn))
        self.assertTrue(all(width > 0 for width in images), images)

    def test_summary_counts_match_the_report(self):
        counts = self.page.evaluate("""Object.fromEntries([...document.querySelectorAll(
            "#summary button")].map(button => [button.dataset.state,
                                                Number(button.querySelector("b").textContent)]))""")
        expected = {"": len(self.report)}
        for line in self.report:
            expected[state_of(line)] = expected.get(state_of(line), 0) + 1
        expected.setdefault("failed", 0)
        self.assertEqual(counts, expected)
        reasons = self.page.evaluate("""[...document.querySelectorAll("#reasons button")].map(
            button => [button.dataset.reason, Number(button.querySelector(".n").textContent)])""")
        failed = [line["error"] for line in self.report if state_of(line) == "failed"]
        self.assertEqual(sorted(reasons), sorted([reason, failed.count(reason)]
                                                 for reason in set(failed)))
        self.assertGreaterEqual(len(reasons), 4)  # no image, not DICOM, empty, no such file

    def test_filters_show_the_expected_files(self):
        for state in ("ok", "hidden", "failed"):
            with self.subTest(state=state):
                self.assertEqual(self.show(state=state),
                                 self.files_where(lambda line: state_of(line) == state))
        for modality in ("CT", "US", "OT", ""):
            with self.subTest(modality=modality):
                self.assertEqual(self.show(modality=modality),
                                 self.files_where(lambda line: line["modality"] == modality))
        reason = "no such file"
        self.assertEqual(self.show(reason=reason),
                         self.files_where(lambda line: line.get("error") == reason))
        # Free text finds names, notes and reasons, in any script and letter case.
        for text, file in (("山田", "chrH31.dcm"), ("שרון", "chrHbrw.dcm"),
                           ("ECHOCARDIOGRAM", "US-PAL-8-10x-echo.dcm"), ("NO SUCH FILE", "missing.dcm")):
            with self.subTest(text=text):
                self.assertEqual([os.path.basename(shown) for shown in self.show(text=text)],
                                 [file])
        self.assertEqual(self.show(state="ok", text="nothing has this"), [])
        self.assertEqual(len(self.show()), len(self.report))

    def test_markup_in_values_shows_as_text_and_runs_nothing(self):
        self.show()
        shown = self.page.evaluate("document.getElementById('grid').innerText")
        self.assertIn(gallery_batch.SCRIPT_DESCRIPTION, shown)
        for value in gallery_batch.MARKUP_VALUES.values():
            self.assertIn(value, shown)
        self.assertIn(gallery_batch.MARKUP_NAME, shown)
        self.assertIsNone(self.page.evaluate("window.vuvezaRan"))
        # The page's own two scripts and no other; no image but the thumbnails.
        self.assertEqual(self.page.evaluate("document.scripts.length"), 2)
        self.assertEqual(self.page.evaluate(
            "[...document.images].filter(i => !i.src.includes('/thumbnails/')).length"), 0)
        self.assertEqual(self.page.problems(), [])

    def test_links_lead_to_the_full_images(self):
        self.show()
        links = self.page.evaluate("""[...document.querySelectorAll("#grid a")].map(
            link => decodeURIComponent(new URL(link.href).pathname))""")
        drawn = [os.path.join(self.folder, line["output"]) for line in self.report
                 if line["status"] == "ok"]
        self.assertEqual(links, drawn)

    def test_screenshot(self):
        self.show()
        self.page.evaluate("scrollTo(0, 0)")
        path = os.path.join(WORK, "gallery.png")
        self.page.screenshot(path)
        self.assertGreater(os.path.getsize(path), 10000)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--jobs", default="4")
    options, rest = parser.parse_known_args()
    TOOL, WORK, JOBS = os.path.abspath(options.tool), os.path.abspath(options.work), options.jobs
    os.makedirs(WORK, exist_ok=True)
    unittest.main(argv=[sys.argv[0], *rest])
