#!/usr/bin/env python3
"""The reference host's batch speed: 500 copies of CT_small.dcm written as 512 x 512 PNGs with
their overlay by one vuveza-overlay run, against a shell loop of DCMTK's dcm2pnm +on over the
same files (no overlay, small grey images). Prints medians of a few rounds, the per-image cost
single-threaded and in parallel, the ratio to the loop, and the peak resident memory of the
batch against one file.

usage: bench/host/run-batch-bench.py [--build build/linux] [--files 500] [--rounds 3]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SAMPLE = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm"


def run(argv, **kwargs):
    """Wall time in seconds and peak RSS in MiB of one child process."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kwargs)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    err = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(argv)}\n{err}")
    return wall, usage.ru_maxrss / 1024


def median_of(rounds, measure):
    results = [measure() for _ in range(rounds)]
    return statistics.median(r[0] for r in results), max(r[1] for r in results)


def main():
    parser = argparse.ArgumentParser()
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--build", default=os.path.join(root, "build", "linux"))
    parser.add_argument("--files", type=int, default=500)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    tool = os.path.join(args.build, "bin", "vuveza-overlay")
    for needed in (tool, SAMPLE, shutil.which("dcm2pnm")):
        if not needed or not os.path.exists(needed):
            sys.exit(f"missing: {needed} (build the linux preset; scripts/setup.sh installs dcmtk)")

    n = args.files
    with tempfile.TemporaryDirectory(prefix="vuveza-bench-") as work:
        inputs = os.path.join(work, "in")
        os.mkdir(inputs)
        files = []
        for i in range(args.files):
            path = os.path.join(inputs, f"CT{i:04d}.dcm")
            shutil.copyfile(SAMPLE, path)
            files.append(path)
        out_loop, out_tool = os.path.join(work, "loop"), os.path.join(work, "tool")
        os.mkdir(out_loop)

        loop = (f'for f in "{inputs}"/*.dcm; do b=$(basename "$f" .dcm); '
                f'dcm2pnm +on "$f" "{out_loop}/$b.png" || exit 1; done')
        loop_wall, _ = median_of(args.rounds, lambda: run(["bash", "-c", loop]))

        def batch(jobs, names):
            shutil.rmtree(out_tool, ignore_errors=True)
            return run([tool, "--size", "512x512", "-j", str(jobs), "-d", out_tool] + names)

        cores = len(os.sched_getaffinity(0)) or 1
        one_wall, one_rss = median_of(args.rounds, lambda: batch(1, files[:1]))
        serial_wall, serial_rss = median_of(args.rounds, lambda: batch(1, files))
        parallel_wall, parallel_rss = median_of(args.rounds, lambda: batch(cores, files))
        written = len(os.listdir(out_tool))
        _, tenth_rss = median_of(1, lambda: batch(cores, files[: max(1, n // 10)]))

    print(f"files: {n} copies of CT_small.dcm, {written} PNGs of 512x512 written; {cores} cores; "
          f"medians of {args.rounds} rounds")
    print(f"dcm2pnm +on loop      : {loop_wall:7.2f} s  {1000 * loop_wall / n:6.2f} ms/image")
    print(f"vuveza-overlay -j 1   : {serial_wall:7.2f} s  {1000 * serial_wall / n:6.2f} ms/image"
          f"  ratio to loop {serial_wall / loop_wall:.3f}")
    print(f"vuveza-overlay -j {cores:<3} : {parallel_wall:7.2f} s  "
          f"{1000 * parallel_wall / n:6.2f} ms/image  ratio to loop {parallel_wall / loop_wall:.3f}")
    print(f"one file              : {one_wall:7.2f} s  (start-up included)")
    print(f"peak RSS: one file {one_rss:.1f} MiB; -j 1: {n} files {serial_rss:.1f} MiB; "
          f"-j {cores}: {max(1, n // 10)} files {tenth_rss:.1f} MiB, {n} files {parallel_rss:.1f} MiB")
    if parallel_wall > loop_wall / 2:
        sys.exit("the batch took more than half the loop's time")


if __name__ == "__main__":
    main()
