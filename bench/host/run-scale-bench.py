#!/usr/bin/env python3
"""The reference host's batch at scale, on copies of CT_small.dcm as 512 x 512 PNGs:

- shards: N processes of one shard each (--shard K/N -j 1, started together on one list) against
  one -j N batch of the same list, wall time to the last file; the medians of --rounds rounds
  (interleaved), and their ratio, which must stay within 1.1;
- load: one batch of --load-files files at -j --load-jobs with --report, its files a second,
  the resident memory and open descriptors of the tool and its workers sampled as it runs (flat:
  the last fifth's peak against the first fifth's), and then every image checked whole (PNG
  chunks and CRCs, the pixels inflated to their size) and every input's report line.

usage: bench/host/run-scale-bench.py [--build build/linux] [--only all|shards|load]
           [--files 2000] [--shards 4] [--rounds 5] [--load-files 10000] [--load-jobs 8]
"""
import argparse
import json
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

SAMPLE = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm"


def copies(folder, count):
    """count copies of CT_small, named as an archive names them, and a list of them."""
    os.makedirs(folder, exist_ok=True)
    names = []
    for i in range(count):
        path = os.path.join(folder, f"IM{i:06d}.dcm")
        if not os.path.exists(path):
            if names:
                os.link(names[0], path)  # a name of its own for the same bytes
            else:
                shutil.copyfile(SAMPLE, path)
        names.append(path)
    listed = os.path.join(folder, f"list-{count}")
    with open(listed, "w") as stream:
        stream.write("".join(name + "\n" for name in names))
    return listed


def wall(argvs):
    """Seconds from starting every program at once to the last one's end."""
    start = time.perf_counter()
    children = [subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                for argv in argvs]
    for child, argv in zip(children, argvs):
        _, err = child.communicate()
        if child.returncode != 0:
            sys.exit(f"failed: {' '.join(argv[:8])} ...\n{err.decode(errors='replace')}")
    return time.perf_counter() - start


def shards(tool, work, args):
    listed = copies(os.path.join(work, "in"), args.files)
    n = args.shards
    common = ["--size", "512x512", "-q", "--files-from", listed]
    samples = {"batch": [], "shards": []}
    for _ in range(args.rounds):
        out = os.path.join(work, "out")
        shutil.rmtree(out, ignore_errors=True)
        samples["batch"].append(wall([[tool, "-j", str(n), "-d", out] + common]))
        shutil.rmtree(out, ignore_errors=True)
        samples["shards"].append(wall([[tool, "-j", "1", "--shard", f"{k}/{n}", "-d", out] + common
                                       for k in range(1, n + 1)]))
        written = sum(len(files) for _, _, files in os.walk(out))
        if written != args.files:
            sys.exit(f"the shards wrote {written} images of {args.files}")
    batch, sharded = (statistics.median(samples[key]) for key in ("batch", "shards"))
    print(f"{args.files} files, medians of {args.rounds} rounds: one -j {n} batch {batch:.2f} s, "
          f"{n} shards of -j 1 {sharded:.2f} s; shards / batch {sharded / batch:.3f} "
          f"(at most 1.1)")
    return sharded / batch <= 1.1


def family(pid):
    """The process and its children (the workers), by the parent each names."""
    members = [pid]
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    if int(stat.read().rsplit(")", 1)[1].split()[1]) == pid:
                        members.append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    return members


def sample(pid):
    """Resident kB and open descriptors of the process and its workers, and how many they are."""
    resident = descriptors = alive = 0
    for member in family(pid):
        try:
            with open(f"/proc/{member}/status") as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        resident += int(line.split()[1])
            descriptors += len(os.listdir(f"/proc/{member}/fd"))
            alive += 1
        except OSError:
            pass
    return resident, descriptors, alive


def check_png(path, width, height):
    """A PNG whose chunks are whole, CRCs right, and pixels inflate to the size IHDR says."""
    with open(path, "rb") as stream:
        data = stream.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return "no PNG signature"
    at, pixels, size = 8, zlib.decompressobj(), None
    inflated = 0
    while at < len(data):
        if at + 12 > len(data):
            return "a chunk cut short"
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if len(body) != length or zlib.crc32(kind + body) != crc:
            return f"chunk {kind!r} damaged"
        if kind == b"IHDR":
            size = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            inflated += len(pixels.decompress(body))
        elif kind == b"IEND":
            break
        at += 12 + length
    if size != (width, height) or inflated + len(pixels.flush()) != height * (1 + 3 * width):
        return f"size {size}, {inflated} bytes of pixels"
    return None


def load(tool, work, args):
    listed = copies(os.path.join(work, "in"), args.load_files)
    out, report = os.path.join(work, "load-out"), os.path.join(work, "load.jsonl")
    shutil.rmtree(out, ignore_errors=True)
    if os.path.exists(report):
        os.remove(report)
    argv = [tool, "-j", str(args.load_jobs), "--size", "512x512", "-q", "-d", out,
            "--report", report, "--files-from", listed]
    series = []
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    # Sampled while it runs, from the first file to the last, ten times a second.
    stderr = []
    reader = threading.Thread(target=lambda: stderr.append(child.stderr.read()))
    reader.start()
    while child.poll() is None:
        resident, descriptors, alive = sample(child.pid)
        if alive > 1:
            series.append((time.perf_counter() - start, resident, descriptors, alive))
        time.sleep(0.1)
    reader.join()
    seconds = time.perf_counter() - start
    if child.returncode != 0:
        sys.exit(f"the load batch failed:\n{stderr[0].decode(errors='replace')}")
    fifth = max(1, len(series) // 5)
    first, last = series[:fifth], series[-fifth:]
    peak = lambda part, column: max(row[column] for row in part)
    print(f"{args.load_files} files at -j {args.load_jobs}: {seconds:.1f} s, "
          f"{args.load_files / seconds:.0f} files a second; {len(series)} samples of the tool "
          f"and its {series[0][3] - 1} workers")
    print(f"resident memory: first fifth's peak {peak(first, 1) / 1024:.0f} MiB, last fifth's "
          f"{peak(last, 1) / 1024:.0f} MiB ({peak(last, 1) / peak(first, 1):.2f} x); open "
          f"descriptors: {peak(first, 2)} and {peak(last, 2)}")
    lines = [json.loads(line) for line in open(report)]
    problems = []
    if len(lines) != args.load_files or any(line["status"] != "ok" for line in lines):
        problems.append(f"{len(lines)} report lines, "
                        f"{sum(line['status'] != 'ok' for line in lines)} not ok")
    for line in lines:
        damage = check_png(line["output"], 512, 512)
        if damage:
            problems.append(f"{line['output']}: {damage}")
    images = sum(len(files) for _, _, files in os.walk(out))
    print(f"{images} images, every one checked whole: "
          f"{'yes' if not problems and images == args.load_files else 'no'}")
    for problem in problems[:10]:
        print("problem:", problem)
    flat = peak(last, 1) <= 1.15 * peak(first, 1) and peak(last, 2) <= peak(first, 2)
    return not problems and images == args.load_files and flat


def main():
    parser = argparse.ArgumentParser()
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--build", default=os.path.join(root, "build", "linux"))
    parser.add_argument("--only", choices=("all", "shards", "load"), default="all")
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--shards", type=int, default=4)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--load-files", type=int, default=10000)
    parser.add_argument("--load-jobs", type=int, default=8)
    args = parser.parse_args()
    tool = os.path.join(args.build, "bin", "vuveza-overlay")
    for needed in (tool, SAMPLE):
        if not os.path.exists(needed):
            sys.exit(f"missing: {needed} (build the linux preset)")
    ok = True
    with tempfile.TemporaryDirectory(prefix="vuveza-scale-") as work:
        if args.only in ("all", "shards"):
            ok = shards(tool, work, args) and ok
        if args.only in ("all", "load"):
            ok = load(tool, work, args) and ok
    print(f"load average at the end: {os.getloadavg()[0]:.1f} on {os.cpu_count()} processors")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
