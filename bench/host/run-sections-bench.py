#!/usr/bin/env python3
"""What a configuration of many sections costs a file in the reference host: CT_small.dcm with a
configuration of --sections sections (each a note of the top-left corner, far more than any view
holds, so the overlay hides and the tool looks for the smallest view that would show it), for
--notes and for a PNG, against the shipped default.ini. Each figure is the median of --rounds
runs of the single-file tool, interleaved; --baseline PROGRAM measures another build beside it.

usage: bench/host/run-sections-bench.py [--build build/linux] [--baseline PROGRAM]
                                        [--sections 10000] [--rounds 9]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

SAMPLE = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm"


def configuration(path, sections):
    lines = ["[General]", "MinFontHeight=10", "MaxFontHeight=18"]
    for i in range(sections):
        lines += [f"[Entry{i}]", 'Modality="CT"', "Tag=0x00100010",
                  f'Descriptor="Name {i}: "', 'Location="TLC"']
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def seconds(argv):
    start = time.perf_counter()
    child = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if child.returncode != 0:
        sys.exit(f"failed: {' '.join(argv)}\n{child.stderr.decode(errors='replace')}")
    return time.perf_counter() - start


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(root, "build", "linux"))
    parser.add_argument("--baseline", help="another vuveza-overlay")
    parser.add_argument("--sections", type=int, default=10000)
    parser.add_argument("--rounds", type=int, default=9)
    options = parser.parse_args()
    tools = {"this build": os.path.join(options.build, "bin", "vuveza-overlay")}
    if options.baseline:
        tools["baseline"] = options.baseline
    with tempfile.TemporaryDirectory() as scratch:
        many = os.path.join(scratch, "many.ini")
        configuration(many, options.sections)
        shipped = os.path.join(root, "config", "default.ini")
        png = os.path.join(scratch, "out.png")
        cases = {(tool, ini, mode): [] for tool in tools for ini in ("default.ini", "many")
                 for mode in ("--notes", "-o")}
        for _ in range(options.rounds):
            for (tool, ini, mode), times in cases.items():
                argv = [tools[tool], "-j", "1", "--ini", many if ini == "many" else shipped]
                argv += ["--notes"] if mode == "--notes" else ["-o", png]
                times.append(seconds(argv + [SAMPLE]))
        print(f"CT_small.dcm, median of {options.rounds} runs of the single-file tool (seconds)")
        for (tool, ini, mode), times in cases.items():
            name = f"{options.sections} sections" if ini == "many" else ini
            print(f"  {tool:10}  {name:15}  {mode:7}  {statistics.median(times):.3f}")


if __name__ == "__main__":
    main()
