#!/usr/bin/env python3
"""Checks bench/report.py on small results folders: the plain copy and the
busy flat frame count by the median of their repeated runs, a run far off
the others is named beside the figure and kept out of it, and the ratio row
follows the medians."""
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def bench_file(path, runs):
    """Writes a Google Benchmark JSON file with one entry per (name, median_us)."""
    entries = []
    for i, (name, value) in enumerate(runs):
        entries.append({"name": name, "run_type": "iteration", "repetition_index": i, "median_us": value})
    with open(path, "w") as f:
        json.dump({"context": {"date": "a test"}, "benchmarks": entries}, f)


def table(main_runs, repeated_runs):
    with tempfile.TemporaryDirectory() as d:
        results = os.path.join(d, "results")
        os.mkdir(results)
        bench_file(os.path.join(results, "zmx_bench.json"), main_runs)
        if repeated_runs is not None:
            bench_file(os.path.join(results, "zmx_bench_repeated.json"), repeated_runs)
        doc = os.path.join(d, "performance.md")
        with open(doc, "w") as f:
            f.write("# Performance\n\n<!-- results -->\n<!-- end of results -->\n")
        subprocess.run([sys.executable, os.path.join(HERE, "report.py"), results, doc], check=True,
                       capture_output=True)
        rows = {}
        for line in open(doc).read().splitlines():
            cells = [c.strip() for c in line.split("|")]
            if len(cells) >= 5:
                rows[cells[1]] = (cells[2], cells[4])
        return rows


COPY = "Plain copy of a 640 × 480 frame (median CPU time)"
FRAME = "Busy play frame, flat presentation (median CPU time)"
RATIO = "Busy play frame ÷ plain copy"

CASES = [
    # (what, main run, repeated runs, copy figure, frame figure, ratio figure, ratio mark)
    ("one run far off",
     [("BM_PlainCopy", 449.0), ("BM_FlatFrame", 120.0)],
     [("BM_PlainCopy", v) for v in (33.0, 35.0, 34.0, 36.0, 32.0)] +
     [("BM_FlatFrame", v) for v in (118.0, 121.0, 119.0, 122.0, 120.0)],
     "34.0 µs (median of 5 runs; left out as far off: 449.0 µs)",
     "120.0 µs (median of 6 runs)", "3.53 ×", "met"),
    ("all steady",
     [("BM_PlainCopy", 34.0), ("BM_FlatFrame", 200.0)],
     [("BM_PlainCopy", v) for v in (33.0, 35.0, 34.0)] + [("BM_FlatFrame", v) for v in (190.0, 210.0, 205.0)],
     "34.0 µs (median of 4 runs)", "202.5 µs (median of 4 runs)", "5.96 ×", "**missed**"),
    ("no repetitions",
     [("BM_PlainCopy", 40.0), ("BM_FlatFrame", 100.0)], None,
     "40.0 µs", "100.0 µs", "2.50 ×", "met"),
]


def main():
    failures = 0
    for what, main_runs, repeated_runs, copy, frame, ratio, mark in CASES:
        rows = table(main_runs, repeated_runs)
        for name, want in ((COPY, (copy, "")), (FRAME, (frame, "")), (RATIO, (ratio, mark))):
            got = rows.get(name)
            if got != want:
                failures += 1
                print(f"{what}: {name}: got {got}, expected {want}")
    print("ok" if not failures else f"{failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
