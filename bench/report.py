#!/usr/bin/env python3
"""Turns the results of scripts/bench.sh into the table of docs/performance.md.

    report.py RESULTS_FOLDER DOC

Reads the Google Benchmark JSON files and the key=value files of the
folder, and replaces everything between the lines "<!-- results -->" and
"<!-- end of results -->" of DOC with the machine, the table and a list of
targets met and missed. A figure that is missing from the results shows as
"not measured" and its target as missed.
"""
import json
import os
import platform
import subprocess
import sys


def load_bench(path):
    """name -> benchmark entry of a Google Benchmark JSON file."""
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return {}, {}
    out = {}
    medians = set()
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        # Run with repetitions, a benchmark counts by the median of its
        # repetitions (every counter of it the median too).
        aggregate = b.get("run_type") == "aggregate"
        if aggregate and b.get("aggregate_name") != "median":
            continue
        key = b["name"].split("/")[0] + ("/" + b["name"].split("/")[1] if "mode3d" in b["name"] else "")
        if key in medians:
            continue
        if aggregate:
            medians.add(key)
        out[key] = b
    return out, data.get("context", {})


def load_runs(path, counter):
    """name -> the counter of every single run (each repetition) of a Google
    Benchmark JSON file, in order."""
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return {}
    out = {}
    for b in data.get("benchmarks", []):
        if b.get("error_occurred") or b.get("run_type", "iteration") != "iteration" or counter not in b:
            continue
        out.setdefault(b["name"].split("/")[0], []).append(float(b[counter]))
    return out


# A run whose figure is more than this many times off the median of its
# repetitions (either way) measured something else than the code: another
# job on the core, a frequency change. It is named, not counted.
FAR_OFF = 1.5


def steady(values):
    """The median of the runs that are not far off the median of them all,
    and the runs left out as far off."""
    def median(v):
        v = sorted(v)
        n = len(v)
        return None if n == 0 else (v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2)

    middle = median(values)
    if middle is None or middle <= 0:
        return middle, []
    kept = [v for v in values if 1 / FAR_OFF <= v / middle <= FAR_OFF]
    return median(kept), [v for v in values if v not in kept]


def load_kv(path):
    try:
        with open(path) as f:
            text = f.read()
    except OSError:
        return {}
    values = {}
    for word in text.split():
        if "=" in word:
            k, v = word.split("=", 1)
            try:
                values[k] = float(v)
            except ValueError:
                pass
    return values


def load_arena(path):
    """The report of a zmxarena run: per place (skill, wins, own-bomb deaths,
    deaths), the rounds, the rounds ended by the clock and the mean length."""
    try:
        lines = open(path).read().splitlines()
    except OSError:
        return None
    arena = {"places": [], "rounds": None, "clock": None, "mean": None}
    for line in lines:
        w = line.split()
        if len(w) >= 10 and w[0] == "player" and w[3] == "wins":
            arena["places"].append({"skill": w[2], "wins": int(w[4]), "own": int(w[7]), "deaths": int(w[9])})
        elif line.startswith("rounds ended by the clock") and len(w) >= 8:
            arena["clock"], arena["rounds"] = int(w[5]), int(w[7])
        elif line.startswith("mean round length") and len(w) >= 4:
            arena["mean"] = float(w[3])
    return arena if arena["places"] and arena["rounds"] else None


def fmt(v, unit="", digits=1):
    if v is None:
        return "not measured"
    return f"{v:,.{digits}f}{unit}"


def main():
    results, doc = sys.argv[1], sys.argv[2]
    main_b, context = load_bench(os.path.join(results, "zmx_bench.json"))
    gl_x, _ = load_bench(os.path.join(results, "gl_xvfb.json"))
    gl_o, _ = load_bench(os.path.join(results, "gl_offscreen.json"))
    mem, _ = load_bench(os.path.join(results, "memory.json"))
    assets = load_kv(os.path.join(results, "asset_build.txt"))
    idle_dummy = load_kv(os.path.join(results, "idle_dummy.txt"))
    idle_xvfb = load_kv(os.path.join(results, "idle_xvfb.txt"))
    idle_dummy_3d = load_kv(os.path.join(results, "idle_dummy_3d.txt"))
    idle_xvfb_3d = load_kv(os.path.join(results, "idle_xvfb_3d.txt"))
    play_3d = load_kv(os.path.join(results, "play_xvfb_3d.txt"))

    def c(table, name, counter):
        b = table.get(name)
        return None if b is None else b.get(counter)

    rows = []  # (what, figure, target, met or None)

    def row(what, figure, target="reported", met=None):
        rows.append((what, figure, target, met))

    # The two figures of the ratio are measured again, several times: the
    # median of every run counts, and a run far off the others is named
    # beside it instead.
    repeated = load_runs(os.path.join(results, "zmx_bench_repeated.json"), "median_us")

    def repeated_row(what, name):
        runs = repeated.get(name, []) + ([c(main_b, name, "median_us")] if name in main_b else [])
        figure, off = steady([v for v in runs if v is not None])
        text = fmt(figure, " µs")
        if figure is not None and len(runs) > 1:
            text += f" (median of {len(runs) - len(off)} runs"
            text += f"; left out as far off: {', '.join(fmt(v, ' µs') for v in off)})" if off else ")"
        row(what, text)
        return figure

    copy = repeated_row("Plain copy of a 640 × 480 frame (median CPU time)", "BM_PlainCopy")
    frame = repeated_row("Busy play frame, flat presentation (median CPU time)", "BM_FlatFrame")
    ratio = frame / copy if frame and copy else None
    row("Busy play frame ÷ plain copy", fmt(ratio, " ×", 2), "≤ 5 ×", ratio is not None and ratio <= 5)
    copy_px = c(main_b, "BM_PlainCopy", "ns_per_pixel")
    keyed_px = c(main_b, "BM_KeyedDraws", "ns_per_pixel")
    speed = copy_px / keyed_px if copy_px and keyed_px else None
    row("Colour-keyed draws of that frame (time per pixel)", fmt(keyed_px, " ns", 3))
    row("Colour-keyed speed per pixel ÷ plain-copy speed", fmt(speed, "", 2), "≥ 0.33",
        speed is not None and speed >= 1 / 3)
    step = c(main_b, "BM_LogicStep", "median_us")
    row("One fixed logic step of the busy stage (median CPU time)", fmt(step, " µs"), "< 50 µs",
        step is not None and step < 50)
    row("Slowest logic step (the one in which the ten bombs burst)", fmt(c(main_b, "BM_LogicStep", "max_us"), " µs"))
    for label, table in (("Xvfb, GLX", gl_x), ("SDL offscreen, EGL", gl_o)):
        b = table.get("BM_Frame3dOpenGl")
        device = b.get("label", "") if b else ""
        ms = c(table, "BM_Frame3dOpenGl", "median_us")
        ms = ms / 1000 if ms is not None else None
        row(f"Busy play frame, 3D presentation, OpenGL ({label}{': ' + device if device else ''}) (median wall time)",
            fmt(ms, " ms", 2), "< 8 ms", ms is not None and ms < 8)
    soft3d = c(gl_x, "BM_Frame3dSoftware", "median_us") or c(gl_o, "BM_Frame3dSoftware", "median_us")
    row("Busy play frame, 3D presentation, software quad device (median wall time)",
        fmt(soft3d and soft3d / 1000, " ms", 2))
    gl = gl_x if "BM_Frame3dOpenGl" in gl_x else gl_o
    quads = c(gl, "BM_Frame3dOpenGl", "quads") or c(gl_x, "BM_Frame3dSoftware", "quads") or \
        c(gl_o, "BM_Frame3dSoftware", "quads")
    row("Quads per busy 3D frame, as the quad batch queues them", fmt(quads, "", 0))
    row("Quads the OpenGL device draws for them (a frame's tiles joined)", fmt(c(gl, "BM_Frame3dOpenGl", "drawn_quads"), "", 0))
    calls = c(gl, "BM_Frame3dOpenGl", "max_draw_calls")
    binds = c(gl, "BM_Frame3dOpenGl", "max_binds")
    row("Draw calls per busy 3D frame, OpenGL (most in any frame measured)", fmt(calls, "", 0), "≤ 8",
        calls is not None and calls <= 8)
    row("Texture binds per busy 3D frame, OpenGL (most in any frame measured)", fmt(binds, "", 0), "≤ 4",
        binds is not None and binds <= 4)
    p = play_3d.get("cpu_percent")
    fps = play_3d.get("frames_sent_per_second")
    row("Story stage 1 in play, real zmx, 3D, Xvfb (Mesa llvmpipe): share of a core", fmt(p, " %", 1), "< 40 %",
        p is not None and p < 40)
    row("Story stage 1 in play, real zmx, 3D, Xvfb: frames shown per second", fmt(fps, "", 1), "≥ 55",
        fps is not None and fps >= 55)
    ours = c(main_b, "BM_RenderMusic", "x_real_time")
    theirs = c(main_b, "BM_OpenMpt123", "x_real_time")
    song = c(main_b, "BM_RenderMusic", "song_s")
    row(f"Music: RenderMusic, the game's module ({fmt(song, ' s', 1)} of song), × real time (CPU)",
        fmt(ours, " ×", 0), "≥ 500 ×", ours is not None and ours >= 500)
    row("Music: openmpt123 rendering the same module to raw PCM, × real time (CPU)", fmt(theirs, " ×", 0))
    start = c(main_b, "BM_Startup", "median_us")
    row("Start-up to the first presented menu frame, headless (median wall time)", fmt(start and start / 1000, " ms"),
        "< 150 ms", start is not None and start / 1000 < 150)
    flat = c(main_b, "BM_PackSwitch/mode3d:0", "median_us")
    row("World change in play, flat (median wall time)", fmt(flat and flat / 1000, " ms"), "< 30 ms",
        flat is not None and flat / 1000 < 30)
    d3 = c(main_b, "BM_PackSwitch/mode3d:1", "median_us")
    row("World change in play, 3D (median wall time)", fmt(d3 and d3 / 1000, " ms"), "< 150 ms",
        d3 is not None and d3 / 1000 < 150)
    build = assets.get("cpu_seconds")
    row("Asset build: zmxgen and zmxpack (wall time)", fmt(assets.get("seconds"), " s", 2))
    row("Asset build: zmxgen and zmxpack (processor time)", fmt(build, " s", 2), "< 10 s",
        build is not None and build < 10)
    peak = c(mem, "BM_LongSession", "peak_rss_mb")
    growth = c(mem, "BM_LongSession", "growth3_kb")
    row("Long session, flat, headless: peak resident size", fmt(peak, " MB"), "< 80 MB", peak is not None and peak < 80)
    # A resident size that grows by less than a page a stage is allocator
    # noise, not growth.
    row("Resident size growth over the second pass of 64 stages (allocator settling)",
        fmt(c(mem, "BM_LongSession", "growth_kb"), " kB", 0))
    row("Resident size growth over the third pass of 64 stages", fmt(growth, " kB", 0), "< 4 kB a stage",
        growth is not None and growth < 4 * 64)
    for what, table in (("flat, SDL dummy display", idle_dummy), ("flat, Xvfb (Mesa llvmpipe)", idle_xvfb),
                        ("3D, SDL dummy display (software quads)", idle_dummy_3d),
                        ("3D, Xvfb (OpenGL on Mesa llvmpipe)", idle_xvfb_3d)):
        p = table.get("cpu_percent")
        row(f"Main menu, real zmx, {what}: share of a core", fmt(p, " %", 1), "< 2 %", p is not None and p < 2)
    row("Main menu, real zmx, Xvfb: peak resident size", fmt(idle_xvfb.get("peak_rss_mb"), " MB"))
    row("Main menu, real zmx, SDL dummy display: peak resident size", fmt(idle_dummy.get("peak_rss_mb"), " MB"))

    think = c(main_b, "BM_ComputerPlayersThinking", "mean_us")
    row("Thinking of four hard computer players on the busy stage, per pass (mean CPU time)", fmt(think, " µs"),
        "< 200 µs", think is not None and think < 200)
    row("The same, median and slowest pass",
        f"{fmt(c(main_b, 'BM_ComputerPlayersThinking', 'median_us'), ' µs')}, "
        f"{fmt(c(main_b, 'BM_ComputerPlayersThinking', 'max_us'), ' µs')}")
    for match, target in (("hard_easy", 80), ("normal_easy", 65), ("hard_hard", None)):
        a = load_arena(os.path.join(results, f"arena_{match}.txt"))
        first, second = match.split("_")
        title = f"zmxarena, {first} against {second}, 200 rounds"
        if a is None:
            row(title, "not measured", f"≥ {target} % of decided rounds" if target else "reported",
                False if target else None)
            continue
        p1, p2 = a["places"][0], a["places"][1]
        decided = p1["wins"] + p2["wins"]
        share = 100.0 * p1["wins"] / decided if decided else None
        if target:
            row(f"{title}: {first}'s share of the decided rounds ({p1['wins']} of {decided})", fmt(share, " %"),
                f"≥ {target} %", share is not None and share >= target)
        else:
            row(f"{title}: place 1's share of the decided rounds ({p1['wins']} of {decided})", fmt(share, " %"))
        clock = 100.0 * a["clock"] / a["rounds"]
        row(f"{title}: rounds ended by the clock ({a['clock']} of {a['rounds']}); mean round {fmt(a['mean'], ' s')}",
            fmt(clock, " %"), "< 10 %", clock < 10)
        if first == "hard":
            own = 100.0 * p1["own"] / p1["deaths"] if p1["deaths"] else 0.0
            row(f"{title}: hard's own-bomb deaths ({p1['own']} of its {p1['deaths']} deaths)", fmt(own, " %"),
                "< 5 %", own < 5)

    cpu = "unknown processor"
    try:
        for line in open("/proc/cpuinfo"):
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    except OSError:
        pass
    try:
        compiler = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    except (OSError, IndexError):
        compiler = "unknown compiler"
    lines = ["<!-- results -->", ""]
    lines.append(f"Measured {context.get('date', 'at an unknown time')} by `bash scripts/bench.sh` on "
                 f"{cpu}, {os.cpu_count()} cores (each benchmark pinned to one), "
                 f"{platform.system()} {platform.release()}, {compiler}, build type RelWithDebInfo; "
                 f"load average at the start {', '.join(f'{x:.2f}' for x in context.get('load_avg', [])) or 'unknown'}.")
    lines.append("")
    lines.append("| Measure | Figure | Target | |")
    lines.append("|---|---|---|---|")
    for what, figure, target, met in rows:
        mark = "" if met is None else ("met" if met else "**missed**")
        lines.append(f"| {what} | {figure} | {target} | {mark} |")
    lines.append("")
    missed = [what for what, _, _, met in rows if met is False]
    lines.append(f"Targets met: {sum(1 for r in rows if r[3])} of {sum(1 for r in rows if r[3] is not None)}."
                 + (" Missed: " + "; ".join(missed) + "." if missed else ""))
    lines.append("")
    lines.append("<!-- end of results -->")

    try:
        text = open(doc).read()
    except OSError:
        text = "# Performance\n\n<!-- results -->\n<!-- end of results -->\n"
    begin, end = "<!-- results -->", "<!-- end of results -->"
    if begin in text and end in text:
        text = text[: text.index(begin)] + "\n".join(lines) + text[text.index(end) + len(end):]
    else:
        text += "\n" + "\n".join(lines) + "\n"
    with open(doc, "w") as f:
        f.write(text)
    print("\n".join(lines[2:-1]))


if __name__ == "__main__":
    main()
