#!/usr/bin/env python3
"""Turns bench/run's raw measurements into the figures it prints.

Each round of a figure is one hyperfine call that times every command of the
figure once, in turn, so a slow spell of the shared machine hits all commands
of that round alike. Figures are therefore taken per round (a ratio, a
difference) and the median over rounds is reported, next to the plain medians
of each command. CPU time is user + system of the command and its children.

  summarize.py pair TITLE A B ROUND.json...     median of A, of B, and A/B
  summarize.py share TITLE ROUND.json...        (derive - pasted) for zorvex
                                                and for the yardstick
  summarize.py memory TITLE LOG                 median peak RSS per crate
  summarize.py instructions TITLE LOG           instructions per crate, and
                                                the two shares in them
  summarize.py units TITLE TIMINGS.html         where a build's time went
  summarize.py marginal TITLE [--server LOG] ROUND.json...
                                                what zorvex and the yardstick
                                                add to a crate that has neither
                                                (commands none, zorvex, syn);
                                                LOG: CPU of a compiler server
                                                per command, added to its own
  summarize.py cxx TITLE DIR...                 the C++ compiler's calls in a
                                                build, one DIR per build
"""

import json
import os
import re
import statistics
import sys


def round_number(path):
    match = re.search(r"-(\d+)\.json$", path)
    return int(match.group(1)) if match else 0


def load_rounds(paths):
    """{command name: [(wall, cpu), ...]} over the rounds, in round order."""
    runs = {}
    for path in sorted(paths, key=round_number):
        with open(path) as f:
            for result in json.load(f)["results"]:
                name = result["command"]
                # Older hyperfine exports only the mean CPU time of a command,
                # which with one run per call is that run's.
                times = result["times"]
                user, system = result["user"], result["system"]
                if not isinstance(user, list):
                    user, system = [user] * len(times), [system] * len(times)
                for wall, u, s in zip(times, user, system):
                    runs.setdefault(name, []).append((wall, u + s))
    return runs


def med(values):
    return statistics.median(values)


def seconds(x):
    return f"{x:7.2f} s"


def pair(title, a, b, paths):
    runs = load_rounds(paths)
    ra, rb = runs[a], runs[b]
    n = min(len(ra), len(rb))
    wall_ratio = med([ra[i][0] / rb[i][0] for i in range(n)])
    cpu_ratio = med([ra[i][1] / rb[i][1] for i in range(n)])
    print(f"{title}  ({n} rounds)")
    print(f"  {'':14} {'wall (median)':>14} {'cpu (median)':>14}")
    for name, r in ((a, ra), (b, rb)):
        print(f"  {name:14} {seconds(med([x[0] for x in r])):>14} "
              f"{seconds(med([x[1] for x in r])):>14}")
    print(f"  {a + ' / ' + b:14} {wall_ratio:12.2f} x {cpu_ratio:12.2f} x   (median of per-round ratios)")


def share(title, paths):
    runs = load_rounds(paths)
    print(f"{title}  ({len(runs['derive'])} rounds)")
    print(f"  {'crate':14} {'wall (median)':>14} {'cpu (median)':>14}")
    for name in ("derive", "pasted", "syn-derive", "syn-pasted"):
        r = runs[name]
        print(f"  {name:14} {seconds(med([x[0] for x in r])):>14} "
              f"{seconds(med([x[1] for x in r])):>14}")
    shares = {}
    for label, with_derive, pasted in (("zorvex", "derive", "pasted"),
                                       ("syn yardstick", "syn-derive", "syn-pasted")):
        d, p = runs[with_derive], runs[pasted]
        n = min(len(d), len(p))
        wall = med([d[i][0] - p[i][0] for i in range(n)])
        cpu = med([d[i][1] - p[i][1] for i in range(n)])
        shares[label] = (wall, cpu)
        print(f"  share {label:14} {seconds(wall):>8} wall, {seconds(cpu):>8} cpu"
              f"   ({with_derive} - {pasted}, median of per-round differences)")
    zw, zc = shares["zorvex"]
    sw, sc = shares["syn yardstick"]
    if sw > 0 and sc > 0:
        print(f"  zorvex share / syn share: {zw / sw:.2f} x wall, {zc / sc:.2f} x cpu")
    else:
        print("  zorvex share / syn share: n/a (the yardstick's share is not above zero)")


def spread(values):
    """How far the rounds strayed: the range as a share of the median."""
    m = med(values)
    return (max(values) - min(values)) / m if m else 0.0


def server_cpu(log, runs):
    """Adds to each round's CPU time what a compiler server spent on it: LOG
    has a line `command ticks` per build, in order; the last ones of each
    command are the rounds' (the first may be warm-up runs)."""
    tick = os.sysconf("SC_CLK_TCK")
    spent = {}
    with open(log) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                spent.setdefault(parts[0], []).append(int(parts[1]) / tick)
    for name, r in runs.items():
        extra = spent.get(name, [])[-len(r):]
        if len(extra) != len(r):
            sys.exit(f"summarize: {log} has {len(extra)} builds of {name}, not {len(r)}")
        runs[name] = [(wall, cpu + e) for (wall, cpu), e in zip(r, extra)]


def marginal(title, paths, server=None):
    runs = load_rounds(paths)
    if server:
        server_cpu(server, runs)
    none = runs["none"]
    n = min(len(r) for r in runs.values())
    print(f"{title}  ({n} rounds)")
    print(f"  {'':22} {'wall (median)':>14} {'cpu (median)':>14} {'wall spread':>12}")
    labels = {"none": "serde, no derive(Error)", "zorvex": "+ zorvex", "syn": "+ syn yardstick"}
    for name in ("none", "zorvex", "syn"):
        r = runs[name]
        print(f"  {labels[name]:22} {seconds(med([x[0] for x in r])):>14} "
              f"{seconds(med([x[1] for x in r])):>14} {spread([x[0] for x in r]):11.0%}")
    added = {}
    for name in ("zorvex", "syn"):
        r = runs[name]
        wall = [r[i][0] - none[i][0] for i in range(n)]
        cpu = [r[i][1] - none[i][1] for i in range(n)]
        added[name] = (wall, cpu)
        print(f"  added by {name:13} {seconds(med(wall)):>14} {seconds(med(cpu)):>14}"
              f"   (per-round differences, wall {min(wall):.2f} to {max(wall):.2f} s)")
    # A ratio of the medians: in a single round the yardstick's addition can
    # be within the noise, or below zero.
    parts = []
    for what, k in (("wall", 0), ("cpu", 1)):
        z, y = med(added["zorvex"][k]), med(added["syn"][k])
        parts.append(f"{z / y:.1f} x {what}" if y > 0 else f"n/a {what}")
    print(f"  zorvex added / syn added: {', '.join(parts)}   (ratio of the medians)")
    ratio_w = med([runs["zorvex"][i][0] / runs["syn"][i][0] for i in range(n)])
    ratio_c = med([runs["zorvex"][i][1] / runs["syn"][i][1] for i in range(n)])
    print(f"  + zorvex / + syn yardstick: {ratio_w:.2f} x wall, {ratio_c:.2f} x cpu")


def cxx(title, dirs):
    """Each DIR holds a file per compiler call: kind, start, end, user, system."""
    builds = []
    for d in dirs:
        calls = []
        for name in os.listdir(d):
            with open(os.path.join(d, name)) as f:
                parts = f.read().split()
            if len(parts) == 5:
                kind, start, end, user, system = parts
                calls.append((kind, float(start), float(end), float(user) + float(system)))
        units = [c for c in calls if c[0] == "compile"]
        if not units:
            continue
        span = max(c[2] for c in units) - min(c[1] for c in units)
        builds.append((sum(c[3] for c in units), sum(c[3] for c in calls), span, len(units)))
    if not builds:
        print(f"{title}\n  (no compiler calls recorded)")
        return
    print(f"{title}  ({len(builds)} builds)")
    unit_cpu = [b[0] for b in builds]
    print(f"  engine units: {med(unit_cpu):.2f} s cpu (median; {min(unit_cpu):.2f} to "
          f"{max(unit_cpu):.2f} s), {med([b[2] for b in builds]):.2f} s wall from the first "
          f"to the last, {sorted(b[3] for b in builds)[len(builds) // 2]} units")
    print(f"  every C++ compiler call, probes included: {med([b[1] for b in builds]):.2f} s cpu")


def memory(title, log):
    peaks = {}
    with open(log) as f:
        for line in f:
            parts = line.split()
            # GNU time writes a note before the figure when the command fails.
            if len(parts) == 2 and parts[1].isdigit():
                peaks.setdefault(parts[0], []).append(int(parts[1]))
    print(f"{title}")
    for crate, values in peaks.items():
        print(f"  {crate:20} {med(values) / 1024:8.1f} MiB   ({len(values)} runs)")
    names = {"bench_derive": "bench_pasted", "bench_syn_derive": "bench_syn_pasted"}
    for with_derive, pasted in names.items():
        if with_derive in peaks and pasted in peaks:
            d, p = med(peaks[with_derive]), med(peaks[pasted])
            print(f"  {with_derive} - {pasted}: {(d - p) / 1024:+.1f} MiB ({d / p:.2f} x)")


def instructions(title, log):
    counts = {}
    with open(log) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2 and parts[1].isdigit():
                counts[parts[0]] = int(parts[1])
    print(f"{title}  (valgrind, one round)")
    for crate, n in counts.items():
        print(f"  {crate:14} {n / 1e6:10.1f} M")
    shares = {}
    for label, with_derive, pasted in (("zorvex", "derive", "pasted"),
                                       ("syn yardstick", "syn-derive", "syn-pasted")):
        if with_derive in counts and pasted in counts:
            shares[label] = counts[with_derive] - counts[pasted]
            print(f"  share {label:14} {shares[label] / 1e6:10.1f} M   ({with_derive} - {pasted})")
    z, s = shares.get("zorvex"), shares.get("syn yardstick")
    if z is not None and s:
        print(f"  zorvex share / syn share: {z / s:.2f} x")
    else:
        print("  zorvex share / syn share: n/a (a count is missing, see the logs)")


def units(title, report):
    """Reads the unit table of a `cargo build --timings` report. Its layout is
    cargo's own and may change; then this says so and the other figures stand."""
    with open(report) as f:
        html = f.read()
    match = re.search(r"const UNIT_DATA = (\[.*?\]);\n", html, re.S)
    if not match:
        print(f"{title}\n  (no unit table in {report}: cargo's report format changed)\n")
        return
    data = json.loads(match.group(1))
    end = max(u["start"] + u["duration"] for u in data)
    print(f"{title}  (one build, {end:.1f} s)")
    for u in sorted(data, key=lambda u: -u["duration"])[:8]:
        target = u.get("target", "").strip() or "lib"
        print(f"  {u['name'] + ' ' + target:36} {u['duration']:6.2f} s  (from {u['start']:5.2f} s)")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    kind, title, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
    if kind == "pair":
        pair(title, rest[0], rest[1], rest[2:])
    elif kind == "share":
        share(title, rest)
    elif kind == "memory":
        memory(title, rest[0])
    elif kind == "instructions":
        instructions(title, rest[0])
    elif kind == "units":
        units(title, rest[0])
    elif kind == "marginal":
        server = None
        if rest and rest[0] == "--server":
            server, rest = rest[1], rest[2:]
        marginal(title, rest, server)
    elif kind == "cxx":
        cxx(title, rest)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
