#!/usr/bin/env python3
"""Times whole scanning runs against their peers, each a whole process.

Each job scans feeder batches from SANE's test device with the auto-acquire
control (build/bench/bench/acquire_batch_host) and, beside it, has scanimage
--batch plus the image tools do the same work on the same device
configuration: tiffcp -c g4 for black-and-white TIFF G4 pages (or joining the
pages of a multi-page file), cjpeg -quality 82 for colour JPEG pages. The two
sides run in turn, pinned to the same cores; the side that starts a pair
alternates, so a drift of the machine's load falls on both; a short job gets
more pairs. Peak memory is that of the largest single process, as
/usr/bin/time tells it.

Printed: the median wall time of each side, their ratio (median of the
pair-by-pair ratios; < 1 means ours is faster), the same ratio of CPU time
(user plus system, steadier than wall time on a loaded machine), pages a
second, peak memory and the goal of the row; then how the multi-page batch's
time grows from 25 to 50 pages. The outputs of both sides are compared once
before timing: every JPEG byte for byte, every TIFF page's pixels
(ImageMagick).

Usage: bench_processes.py BUILD_DIR SANE_CONFIG_TEMPLATE CORES REPETITIONS
"""
import filecmp
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FEEDER = "Automatic Document Feeder"
FEEDER_PAGES = 10
DEVICE = "test:0"
PAPER_MM = {"a4": (210, 297), "a3": (297, 420)}
MIB = 1024 * 1024


def colour_page_bytes(dpi, paper):
    """The bytes of one RGB page as scanimage sizes it."""
    width, height = (round(mm / 25.4 * dpi) for mm in PAPER_MM[paper])
    return width * height * 3


# The 600 dpi colour run may hold 1.3 pages plus 20 MB at its peak.
PEAK_GOAL_MIB = (1.3 * colour_page_bytes(600, "a4") + 20e6) / MIB

# name, job of the host, dpi, pages, paper, the time goal, the peak goal (MiB).
JOBS = [
    ("b/w -> TIFF G4, 300 dpi", "g4", 300, 10, "a4", 0.6, None),
    ("colour -> JPEG, 300 dpi", "jpeg", 300, 10, "a4", 1.0, None),
    ("colour -> JPEG, 600 dpi", "jpeg", 600, 10, "a4", 1.2, PEAK_GOAL_MIB),
    ("b/w -> multi-page G4, 300 dpi, 25 pages", "g4-multi", 300, 25, "a4", 1.0, None),
    ("b/w -> multi-page G4, 300 dpi, 50 pages", "g4-multi", 300, 50, "a4", 1.0, None),
]
# Seconds of pairs a row aims at (see pair_count).
PAIR_SECONDS = 30
# Linear growth: twice the pages in at most this share over twice the time.
LINEAR_SLACK = 1.1


def peer_script(job, dpi, pages, paper, folder):
    """The shell commands of scanimage and the image tools for one job."""
    width, height = PAPER_MM[paper]
    colour = job == "jpeg"
    mode = "--mode Color --depth 8 --format=pnm" if colour else "--mode Gray --depth 1 --format=tiff"
    ext = "pnm" if colour else "tif"
    lines = [f"set -e; cd '{folder}'"]
    for start in range(1, pages + 1, FEEDER_PAGES):
        count = min(FEEDER_PAGES, pages - start + 1)
        lines.append(f"scanimage -d {DEVICE} --source '{FEEDER}' {mode} --resolution {dpi} -l 0 -t 0 "
                     f"-x {width} -y {height} --batch=scan%04d.{ext} --batch-start={start} "
                     f"--batch-count={count} 2>/dev/null")
    if job == "jpeg":
        lines.append("for f in scan*.pnm; do n=${f#scan}; cjpeg -quality 82 \"$f\" > \"page${n%.pnm}.jpg\"; done")
    elif job == "g4":
        lines.append("for f in scan*.tif; do tiffcp -c g4 \"$f\" \"page${f#scan}\"; done")
    else:
        lines.append("tiffcp -c g4 scan*.tif book.tif")
    return "; ".join(lines)


def timed(command, env, cores):
    """(wall seconds, CPU seconds, peak MiB) of one run, or None when it failed.

    CPU is user plus system time of the process and its children; the peak is
    /usr/bin/time's (a child forked from this script would count the script's
    own memory at the fork)."""
    with tempfile.NamedTemporaryFile("r") as report:
        full = ["taskset", "-c", cores, "/usr/bin/time", "-o", report.name, "-f", "%U %S %M"] + command
        started = time.perf_counter()
        result = subprocess.run(full, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        wall = time.perf_counter() - started
        if result.returncode != 0:
            sys.stderr.write(result.stderr[-2000:])
            return None
        user, system, peak_kib = report.read().split()[-3:]
        return wall, float(user) + float(system), int(peak_kib) / 1024.0


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def outputs_of(folder, job):
    """The files a side wrote, in page order."""
    if job == "g4-multi":
        return [os.path.join(folder, "book.tif")]
    ext = ".jpg" if job == "jpeg" else ".tif"
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.startswith("page") and f.endswith(ext))


def pages_of(path):
    out = subprocess.run(["identify-im6.q16", path], capture_output=True, text=True).stdout
    return len(out.splitlines())


def pixels_of(path):
    """Every page's pixels as grey bytes, one page after the other."""
    return subprocess.run(["convert-im6.q16", path, "-depth", "8", "gray:-"], capture_output=True).stdout


def check_outputs(job, pages, ours, peer):
    """'' when both sides wrote the same pages, else what differs."""
    mine, theirs = outputs_of(ours, job), outputs_of(peer, job)
    if len(mine) != len(theirs):
        return f"files {len(mine)} vs {len(theirs)}"
    if job == "g4-multi" and (pages_of(mine[0]), pages_of(theirs[0])) != (pages, pages):
        return f"pages {pages_of(mine[0])} vs {pages_of(theirs[0])}, {pages} expected"
    if job != "g4-multi" and len(mine) != pages:
        return f"{len(mine)} files, {pages} expected"
    for a, b in zip(mine, theirs):
        if job == "jpeg":
            if not filecmp.cmp(a, b, shallow=False):
                return f"{os.path.basename(a)} differs from cjpeg's bytes"
        elif pixels_of(a) != pixels_of(b):
            return f"{os.path.basename(a)}: the pixels differ"
    return ""


def pair_count(repetitions, pair_seconds):
    """Short jobs get more pairs, up to five times as many, so that each row
    spends about PAIR_SECONDS in pairs and a moment's load weighs less."""
    wanted = math.ceil(PAIR_SECONDS / max(pair_seconds, 0.01))
    return max(repetitions, min(5 * repetitions, wanted))


def run_job(host, job, dpi, pages, paper, env, cores, repetitions, scratch):
    """(pairs of (ours, peer) as timed() gives them, problem or '')."""
    ours_dir, peer_dir = os.path.join(scratch, "ours"), os.path.join(scratch, "peer")
    ours = [host, ours_dir, job, str(dpi), str(pages), paper]
    peer = ["sh", "-c", peer_script(job, dpi, pages, paper, peer_dir)]

    def side(command, folder):
        fresh(folder)
        return timed(command, env, cores)

    first = (side(ours, ours_dir), side(peer, peer_dir))
    if None in first:
        return [], "a side failed"
    problem = check_outputs(job, pages, ours_dir, peer_dir)
    if problem:
        return [], problem
    samples = []
    for i in range(pair_count(repetitions, first[0][0] + first[1][0])):
        if i % 2 == 0:
            a = side(ours, ours_dir)
            b = side(peer, peer_dir)
        else:
            b = side(peer, peer_dir)
            a = side(ours, ours_dir)
        if a is None or b is None:
            return samples, "a side failed"
        samples.append((a, b))
    return samples, ""


def print_rows(rows, repetitions, cores):
    print(f"Whole processes, median of {repetitions} pairs or more (short jobs up to {5 * repetitions}) on cores "
          f"{cores}; ours/peer < 1 means ours is faster; the goals are read against the wall-time ratio.")
    print(f"Load average while running: {' '.join(open('/proc/loadavg').read().split()[:3])}")
    print(f"{'job':42} {'pairs':>5} {'ours s':>7} {'peer s':>7} {'wall o/p':>8} {'spread':>11} {'cpu o/p':>8} "
          f"{'pages/s ours/peer':>17} {'peak MiB ours/peer':>18}  goal")
    for name, pages, time_goal, peak_goal, samples, problem in rows:
        if problem:
            print(f"{name:42} {problem}")
            continue
        ratios = [a[0] / b[0] for a, b in samples]
        ours_s = statistics.median(a[0] for a, _ in samples)
        peer_s = statistics.median(b[0] for _, b in samples)
        ratio = statistics.median(ratios)
        cpu_ratio = statistics.median(a[1] / b[1] for a, b in samples)
        ours_mib = statistics.median(a[2] for a, _ in samples)
        peer_mib = statistics.median(b[2] for _, b in samples)
        spread = f"{min(ratios):.2f}-{max(ratios):.2f}"
        rate = f"{pages / ours_s:.1f} / {pages / peer_s:.1f}"
        peak = f"{ours_mib:.1f} / {peer_mib:.1f}"
        goal = f"<= {time_goal:.1f}x ({'met' if ratio <= time_goal else 'MISSED'})"
        if peak_goal is not None:
            goal += f", peak <= {peak_goal:.0f} MiB ({'met' if ours_mib <= peak_goal else 'MISSED'})"
        print(f"{name:42} {len(samples):5} {ours_s:7.2f} {peer_s:7.2f} {ratio:8.2f} {spread:>11} {cpu_ratio:8.2f} {rate:>17} "
              f"{peak:>18}  {goal}")


def print_growth(rows):
    """How the multi-page batch's time grows from 25 to 50 pages, in wall and
    in CPU time (the rows ran at different moments: CPU time is the steadier)."""
    multi = {pages: samples for name, pages, _, _, samples, problem in rows if "multi-page" in name and not problem}
    if 25 not in multi or 50 not in multi:
        return

    def growth(side, figure):
        return (statistics.median(pair[side][figure] for pair in multi[50]) /
                statistics.median(pair[side][figure] for pair in multi[25]))

    ours, peer = growth(0, 0), growth(1, 0)
    verdict = "met" if ours <= 2 * LINEAR_SLACK else "MISSED"
    print(f"multi-page G4, time of 50 pages / 25 pages: wall ours {ours:.2f}, peer {peer:.2f}; "
          f"cpu ours {growth(0, 1):.2f}, peer {growth(1, 1):.2f}; goal linear, wall <= {2 * LINEAR_SLACK:.1f} "
          f"({verdict})")


def main():
    build, sane_template, cores, repetitions = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    host = os.path.join(build, "bench", "acquire_batch_host")
    regsvr = os.path.join(build, "platform", "oleaut", "plat-regsvr")
    module = os.path.join(build, "controls", "acquire", "libMirrask.so")
    scratch = tempfile.mkdtemp(prefix="bench-processes-")
    env = dict(os.environ)
    env["PLAT_REGISTRY_DIR"] = os.path.join(scratch, "registry")
    env["PLAT_BACKEND"] = "headless"
    env["SANE_CONFIG_DIR"] = os.path.join(scratch, "sane")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    os.makedirs(env["PLAT_REGISTRY_DIR"])
    shutil.copytree(sane_template, env["SANE_CONFIG_DIR"])
    with open(os.path.join(env["SANE_CONFIG_DIR"], "test.conf"), "a") as conf:
        conf.write('test-picture "Color pattern"\n')
    subprocess.run([regsvr, "-s", module], env=env, check=True)

    rows = []
    try:
        for name, job, dpi, pages, paper, time_goal, peak_goal in JOBS:
            print(f"running {name} on cores {cores} ({repetitions} pairs)", file=sys.stderr)
            samples, problem = run_job(host, job, dpi, pages, paper, env, cores, repetitions, scratch)
            rows.append((name, pages, time_goal, peak_goal, samples, problem))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print_rows(rows, repetitions, cores)
    print_growth(rows)
    return 1 if any(problem for *_, problem in rows) else 0


if __name__ == "__main__":
    sys.exit(main())
