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
"""

import json
import re
import statistics
import sys


def load_rounds(paths):
    """{command name: [(wall, cpu), ...]} over the rounds, in round order."""
    runs = {}
    for path in paths:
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
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
