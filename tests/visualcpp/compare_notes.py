"""The Visual C++ host's notes of real files against vuveza-overlay.exe's, under wine.

Each file's host data set, as the reference host builds it, is dumped by dump_data_set.exe;
visualcpp-host.exe rebuilds it from its own value classes and prints the notes the component
gives it; vuveza-overlay.exe --notes prints its own for the same view and viewer values. Both
run with the same Windows user, so dates and numbers follow the same formats.
"""
import argparse
import json
import pathlib
import subprocess
import sys
import tempfile

VIEW = {"size": "512x512", "margin": 4, "rect": ["4", "4", "504", "504"]}
VIEWER = {"zoom": "1.5", "wc": "40", "ww": "400", "ps": "PS 1", "voi": "SOFT"}
COMPARED = ("visible", "fontHeight", "corners", "viewer")


def windows_path(path):
    return "Z:" + str(path)


def run(emulator, *arguments):
    done = subprocess.run([emulator, *arguments], capture_output=True, text=True,
                          encoding="utf-8", errors="replace", timeout=300)
    return done.returncode, done.stdout, done.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--emulator", required=True)
    parser.add_argument("--ini", required=True)
    parser.add_argument("--pydicom", required=True)
    parser.add_argument("--registered", action="store_true")
    options = parser.parse_args()

    data = pathlib.Path(options.pydicom)
    files = [data / "test_files" / "CT_small.dcm", data / "test_files" / "MR_small.dcm"]
    if not options.registered:
        files += sorted((data / "charset_files").glob("*.dcm"))
    ini = windows_path(options.ini)
    failed = False
    with tempfile.TemporaryDirectory(prefix="vuveza-visualcpp-") as scratch:
        dumps = []
        for index, file in enumerate(files):
            dump = pathlib.Path(scratch) / f"{index}.dump"
            code, _, error = run(options.emulator, "dump_data_set.exe", windows_path(file),
                                 windows_path(dump))
            if code != 0:
                print(f"{file}: the dump failed: {error.strip()}")
                return 1
            dumps.append(windows_path(dump))

        host = ["visualcpp-host.exe", "notes"] + (["registered"] if options.registered else [])
        host += [ini, *VIEW["rect"], VIEWER["zoom"], VIEWER["wc"], VIEWER["ww"], VIEWER["ps"],
                 VIEWER["voi"], *dumps]
        code, output, error = run(options.emulator, *host)
        lines = output.splitlines()
        for line in lines:
            if line.startswith("FAIL:"):
                print(f"visualcpp-host: {line}")
                failed = True
        if code != 0 or failed:
            print(f"visualcpp-host exited with {code}: {error.strip()}")
            return 1
        mine = [json.loads(line) for line in lines if line.startswith("{")]

        tool = ["vuveza-overlay.exe", "--notes", "--ini", ini, "--size", VIEW["size"],
                "--margin", str(VIEW["margin"]), "--zoom", "150%", "--wc", VIEWER["wc"],
                "--ww", VIEWER["ww"], "--ps", VIEWER["ps"], "--voi", VIEWER["voi"]]
        code, output, error = run(options.emulator, *tool, *map(windows_path, files))
        if code != 0:
            print(f"vuveza-overlay.exe exited with {code}: {error.strip()}")
            return 1
        theirs = [json.loads(line) for line in output.splitlines() if line.startswith("{")]

    if len(mine) != len(files) or len(theirs) != len(files):
        print(f"{len(files)} files, {len(mine)} notes from the host, {len(theirs)} from the tool")
        return 1
    for file, host_notes, tool_notes in zip(files, mine, theirs):
        expected = {key: tool_notes[key] for key in COMPARED}
        # The window notes by the number they read back, whatever digits the configuration gives.
        for note in ("WC", "WW"):
            for notes in (host_notes, expected):
                notes["viewer"][note] = float(notes["viewer"][note])
        if host_notes != expected:
            print(f"{file.name}:\n  Visual C++ host: {json.dumps(host_notes, ensure_ascii=False)}"
                  f"\n  vuveza-overlay:  {json.dumps(expected, ensure_ascii=False)}")
            failed = True
    print(f"{len(files)} files compared")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
