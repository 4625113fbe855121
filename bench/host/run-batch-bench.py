#!/usr/bin/env python3
"""The reference host's batch speed, every figure from one run so that ratios compare like with
like on a busy machine (absolute times vary with the load; the ratios much less):

- per image at -j 1: 500 copies of CT_small.dcm as 512 x 512 PNGs with their overlay, against the
  batch floor (bench_batch_floor: the same work in one plain loop) and, with --baseline, against
  another build of the tool (for example main);
- speed-ups at -j 1, 2, 4, 8 and all cores, beside the machine's own: N copies of the batch
  floor started at once, each on its share of the files, show how much more CPU an image N
  independent single-threaded processes need when their cores share caches, memory and clock;
- a 4096 x 4096 16-bit image drawn into 512 x 512 (per image, the one-time cost taken out);
- the one-time cost of a single-file run: its time minus the per-image time of the batch;
- peak resident memory of a 1,000-file batch against one file;
- a shell loop of DCMTK's dcm2pnm +on over the same files, which the batch must beat twice over.

Each figure is the median of --rounds rounds; the rounds interleave the programs.

--baseline takes another vuveza-overlay, or a git revision of this repository (for example
ef612dc, the tool with libpng), which is then built once with the linux preset into
build/baseline-REV/ (its own default.ini beside it). --only jobs measures the -j N series alone
(wall and CPU time an image at each N, and the floors' CPU at once), for a quiet machine;
--only once the single-file and 4096 x 4096 figures alone.

usage: bench/host/run-batch-bench.py [--build build/linux] [--baseline PROGRAM|REVISION]
                                     [--files 500] [--rounds 3] [--jobs 1,2,4,8,all]
                                     [--only all|jobs|once]
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SAMPLE = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm"
BIG_SIDE = 4096
BIG_FILES = 6


def run(argv):
    """Wall time and CPU time (user + system, its workers included) in seconds of one child."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    child = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if child.returncode != 0:
        sys.exit(f"failed: {' '.join(argv[:6])} ...\n{child.stderr.decode(errors='replace')}")
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def peak_rss(argv):
    """Peak resident memory in MiB of a program and its workers. A child forked from this Python
    process would count the interpreter's own pages from before its exec, so GNU time, a small
    process, starts it."""
    child = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
    if child.returncode != 0:
        sys.exit(f"failed: {' '.join(argv[:6])} ...")
    return int(child.stderr.decode().strip().splitlines()[-1]) / 1024


def make_big(path):
    """CT_small's pixels tiled to 4096 x 4096, 16 bits stored, as one uncompressed file."""
    import numpy
    import pydicom
    data = pydicom.dcmread(SAMPLE)
    tile = data.pixel_array.astype(numpy.int16)
    reps = BIG_SIDE // tile.shape[0]
    big = numpy.tile(tile, (reps, reps))
    data.Rows = data.Columns = BIG_SIDE
    data.BitsAllocated = data.BitsStored = 16
    data.HighBit = 15
    data.PixelData = big.tobytes()
    data.save_as(path)


def build_baseline(root, revision):
    """The tool at a revision of this repository, built once (3 jobs) beside our build trees."""
    name = subprocess.run(["git", "-C", root, "rev-parse", "--short", revision], check=True,
                          capture_output=True, text=True).stdout.strip()
    source = os.path.join(root, "build", f"baseline-{name}")
    tool = os.path.join(source, "build", "linux", "bin", "vuveza-overlay")
    if not os.path.exists(tool):
        os.makedirs(source, exist_ok=True)
        archive = subprocess.run(["git", "-C", root, "archive", name], check=True,
                                 capture_output=True).stdout
        subprocess.run(["tar", "-x", "-C", source], input=archive, check=True)
        subprocess.run(["cmake", "--preset", "linux"], cwd=source, check=True,
                       stdout=subprocess.DEVNULL)
        targets = ["vuveza-overlay", "vuveza_info", "vuveza_staged_config"]
        subprocess.run(["cmake", "--build", "build/linux", "-j", "3", "--target"] + targets,
                       cwd=source, check=True, stdout=subprocess.DEVNULL)
    return tool


def main():
    parser = argparse.ArgumentParser()
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--build", default=os.path.join(root, "build", "linux"))
    parser.add_argument("--baseline", help="another vuveza-overlay, or a revision to build")
    parser.add_argument("--files", type=int, default=500)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--jobs", default="1,2,4,8,all")
    parser.add_argument("--only", choices=("all", "jobs", "once"), default="all")
    args = parser.parse_args()
    if args.baseline and not os.path.exists(args.baseline):
        args.baseline = build_baseline(root, args.baseline)
    tool = os.path.join(args.build, "bin", "vuveza-overlay")
    floor = os.path.join(args.build, "bin", "bench_batch_floor")
    for needed in (tool, floor, SAMPLE, shutil.which("dcm2pnm"), "/usr/bin/time",
                   args.baseline or tool):
        if not needed or not os.path.exists(needed):
            sys.exit(f"missing: {needed} (build the linux preset; scripts/setup.sh installs dcmtk)")
    cores = len(os.sched_getaffinity(0)) or 1
    jobs = [cores if j == "all" else int(j) for j in args.jobs.split(",")]
    tools = {"tool": tool}
    if args.baseline:
        tools["baseline"] = args.baseline

    n = args.files
    with tempfile.TemporaryDirectory(prefix="vuveza-bench-") as work:
        inputs = os.path.join(work, "in")
        os.mkdir(inputs)
        files = []
        for i in range(max(n, 1000)):
            path = os.path.join(inputs, f"CT{i:04d}.dcm")
            shutil.copyfile(SAMPLE, path)
            files.append(path)
        big = [os.path.join(work, f"big{i}.dcm") for i in range(BIG_FILES)]
        make_big(big[0])
        for path in big[1:]:
            shutil.copyfile(big[0], path)
        out = os.path.join(work, "out")

        def batch(program, names, j=1):
            shutil.rmtree(out, ignore_errors=True)
            return run([program, "--size", "512x512", "-j", str(j), "-d", out] + names)

        def floor_run(names):
            shutil.rmtree(out, ignore_errors=True)
            os.mkdir(out)
            return run([floor, out] + names)

        def floors_at_once(names, j):
            """CPU time (user + system) of j batch floors started together, each on every j-th
            file. Their wall time would be the slowest one's: a fixed share of files cannot
            move to a core that is free sooner."""
            shutil.rmtree(out, ignore_errors=True)
            outs = [os.path.join(out, str(k)) for k in range(j)]
            for folder in outs:
                os.makedirs(folder)
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            children = [subprocess.Popen([floor, outs[k]] + names[k::j],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                        for k in range(j)]
            if any(child.wait() != 0 for child in children):
                sys.exit("failed: bench_batch_floor")
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

        samples = {}

        def record(key, value):
            samples.setdefault(key, []).append(value)

        loop_dir = os.path.join(work, "loop")
        os.mkdir(loop_dir)
        loop = (f'for f in {" ".join(files[:n])}; do b=$(basename "$f" .dcm); '
                f'dcm2pnm +on "$f" "{loop_dir}/$b.png" || exit 1; done')
        everything, once, series = (args.only == "all", args.only in ("all", "once"),
                                    args.only in ("all", "jobs"))
        for _ in range(args.rounds):
            if everything:
                record("floor", floor_run(files[:n])[0] / n)
            if once:
                for name, program in tools.items():
                    record(f"{name} -j1", batch(program, files[:n])[0] / n)
                    singles = [batch(program, files[:1])[0] for _ in range(9)]
                    record(f"{name} single", statistics.median(singles))
                    record(f"{name} big",
                           (batch(program, big)[0] - batch(program, big[:1])[0]) /
                           (BIG_FILES - 1))
            if series:
                for j in jobs:
                    wall, cpu = batch(tool, files[:n], j)
                    record(f"tool -j{j}", wall / n)
                    record(f"cpu -j{j}", cpu / n)
                    record(f"floors -j{j}", floors_at_once(files[:n], j) / n)
            if everything:
                record("loop", run(["bash", "-c", loop])[0] / n)
        if everything:
            shutil.rmtree(out, ignore_errors=True)
            one_rss = peak_rss([tool, "--size", "512x512", "-d", out, files[0]])
            shutil.rmtree(out, ignore_errors=True)
            many_rss = peak_rss([tool, "--size", "512x512", "-j", str(cores), "-d", out] +
                                files[:1000])
            written = len(os.listdir(out))

    med = {key: statistics.median(values) for key, values in samples.items()}
    ms = lambda key: f"{1000 * med[key]:7.2f} ms"
    print(f"{n} copies of CT_small.dcm as 512x512 PNGs; {cores} cores; medians of {args.rounds} "
          "rounds; the machine may be shared, so read the ratios")
    if everything:
        print(f"batch floor (one plain loop)   : {ms('floor')} an image")
    if once:
        floor_ratio = f", {med['tool -j1'] / med['floor']:.2f} x the floor" if everything else ""
        print(f"vuveza-overlay -j 1            : {ms('tool -j1')} an image{floor_ratio}")
        if args.baseline:
            print(f"baseline -j 1                  : {ms('baseline -j1')} an image; tool / "
                  f"baseline {med['tool -j1'] / med['baseline -j1']:.2f}")
    if series:
        # CPU time an image staying flat as N grows means the workers do not wait on one
        # another; the wall-clock speed-up is then bounded by the cores the machine has free.
        # N independent floors need more CPU an image as N grows when the cores share caches,
        # memory and clock: N over that growth is the most N processes get from this machine,
        # and the tool's speed-up against it is what its supervision and sharing cost.
        for j in jobs:
            speed_up = med[f'tool -j{jobs[0]}'] / med[f'tool -j{j}']
            growth = med[f'floors -j{j}'] / med[f'floors -j{jobs[0]}']
            ceiling = j / jobs[0] / growth
            print(f"-j {j:<3} : {ms(f'tool -j{j}')} an image, speed-up {speed_up:5.2f} "
                  f"(ideal {j / jobs[0]:g}); CPU {ms(f'cpu -j{j}')} an image, "
                  f"{med[f'cpu -j{j}'] / med[f'cpu -j{jobs[0]}']:.2f} x -j {jobs[0]}'s; "
                  f"{j} floors at once: {growth:.2f} x the CPU an image, so at most "
                  f"{ceiling:5.2f}, tool / that {speed_up / ceiling:.2f}")
    print(f"load average at the end: {os.getloadavg()[0]:.1f} on {cores} cores")
    if once:
        for name in tools:
            one_time = med[f"{name} single"] - med[f"{name} -j1"]
            print(f"{name:8} single file: {ms(f'{name} single')}, one-time cost "
                  f"{1000 * one_time:6.2f} ms; {BIG_SIDE}x{BIG_SIDE} 16-bit into 512x512: "
                  f"{ms(f'{name} big')} an image")
        if args.baseline:
            base_once = med["baseline single"] - med["baseline -j1"]
            tool_once = med["tool single"] - med["tool -j1"]
            print(f"ratios tool / baseline: one-time {tool_once / base_once:.2f}, "
                  f"4096 image {med['tool big'] / med['baseline big']:.2f}")
    if everything:
        print(f"dcm2pnm +on loop               : {ms('loop')} an image")
        print(f"peak RSS: one file {one_rss:.1f} MiB, 1000 files at -j {cores} "
              f"{many_rss:.1f} MiB ({many_rss / one_rss:.2f} x), {written} PNGs written")
        if med[f"tool -j{jobs[-1]}"] > med["loop"] / 2:
            sys.exit("the batch took more than half the loop's time")


if __name__ == "__main__":
    main()
