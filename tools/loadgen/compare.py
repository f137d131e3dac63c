#!/usr/bin/env python3
"""Two tollaro-server binaries side by side under tollaro-loadgen: the join storm, matchmaking and
the mass departure, each run several times with the two servers alternating, and the median (with
the range) of every figure printed per server.

  tools/loadgen/compare.py --loadgen build/tools/loadgen/tollaro-loadgen \\
      --baseline /tmp/main/build/server/tollaro-server --candidate build/server/tollaro-server

The baseline may be a server without joinOrCreateRoom: matchmaking then runs the two-step form on
it, and both forms on the candidate.
"""
import argparse
import re
import statistics
import subprocess
import sys


def run(loadgen, server, label, args, timeout):
    cmd = [loadgen, "--spawn", server, "--label", label] + args
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout).stdout
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode() if isinstance(e.stdout, bytes) else (e.stdout or "")
        print("  (timed out)", " ".join(cmd), file=sys.stderr)
    return out


def numbers(line, keys):
    found = {}
    for k in keys:
        m = re.search(r"(?:^|\s)" + re.escape(k) + r"=([-\d.]+)", line)
        if m:
            found[k] = float(m.group(1))
    return found


def storm(out):
    figures = {}
    for line in out.splitlines():
        m = re.match(r"storm \S+\s+(before|during|after)\s", line)
        if m:
            for k, v in numbers(line, ["p50", "p99", "p99.9", "max", "worst_second_p99", "answered/s"]).items():
                figures[m.group(1) + " " + k] = v
    return figures


def matchmake(out):
    for line in out.splitlines():
        if line.startswith("matchmake ") and "all_joined_s=" in line:
            f = numbers(line, ["all_joined_s", "join_p50", "p99", "max", "rooms", "partly_filled", "of_one", "failures"])
            return {("join_p99" if k == "p99" else "join_max" if k == "max" else k): v for k, v in f.items()}
    return {}


def leave(out):
    figures = {}
    for line in out.splitlines():
        m = re.match(r"leave \S+\s+second\s+([-+]\d+):.*p50=([\d.]+) p99=([\d.]+) max=([\d.]+)", line)
        if m and int(m.group(1)) in (-2, -1, 0, 1, 2):
            s = int(m.group(1))
            figures["second %+d p99" % s] = float(m.group(3))
            figures["second %+d max" % s] = float(m.group(4))
        m = re.search(r"relay \(read to write\) p99 <= ([\d.]+) ms before, <= ([\d.]+) ms in it, max <= ([\d.]+) ms", line)
        if m:
            figures["server-side p99 before"] = float(m.group(1))
            figures["server-side p99 in it"] = float(m.group(2))
            figures["server-side max in it"] = float(m.group(3))
    return figures


def shown(v):
    return "%.0f" % v if abs(v) >= 1000 else "%.3g" % v


def report(title, results):
    print("\n== " + title)
    labels = list(results)
    keys = []
    for label in labels:
        for run_figures in results[label]:
            for k in run_figures:
                if k not in keys:
                    keys.append(k)
    width = max([len(k) for k in keys] + [10])
    print("  " + " " * width + "".join("%34s" % label for label in labels))
    for k in keys:
        cells = []
        for label in labels:
            values = [r[k] for r in results[label] if k in r]
            if not values:
                cells.append("%34s" % "-")
                continue
            cells.append("%34s" % ("%s  [%s..%s] n=%d" % (shown(statistics.median(values)), shown(min(values)), shown(max(values)), len(values))))
        print("  " + k.ljust(width) + "".join(cells))
    sys.stdout.flush()


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--loadgen", required=True)
    p.add_argument("--baseline", required=True)
    p.add_argument("--candidate", required=True)
    p.add_argument("--repeats", type=int, default=3)
    p.add_argument("--only", default="storm,matchmake,leave")
    a = p.parse_args()
    servers = [("baseline", a.baseline), ("candidate", a.candidate)]

    def alternate(title, args, parse, timeout, variants=None):
        # variants: (label, server, extra args) per column
        variants = variants or [(name, path, []) for name, path in servers]
        results = {label: [] for label, _, _ in variants}
        for rep in range(a.repeats):
            order = variants if rep % 2 == 0 else list(reversed(variants))
            for label, server, extra in order:
                print("  run %d: %s %s" % (rep + 1, title, label), file=sys.stderr)
                results[label].append(parse(run(a.loadgen, server, label, args + extra, timeout)))
        report(title, results)

    only = a.only.split(",")
    if "storm" in only:
        alternate("join storm: 3000 open rooms, 600 clients asking 40 random joins a second each that match none, "
                  "probe room of 2 calling every 10 ms; server --threads 4; probe relay latency, ms",
                  ["--scenario", "storm", "--open-rooms", "3000", "--stormers", "600", "--storm-rate", "40", "--duration", "10",
                   "--quiet", "5", "--server-args", "--threads 4"], storm, 300)
    if "matchmake" in only:
        for inflight in ("160", "1000"):
            alternate("matchmaking: 10000 clients into rooms of 4, %s joins in flight; server --threads 4; "
                      "seconds, ms, rooms" % inflight,
                      ["--scenario", "matchmake", "--clients", "10000", "--size", "4", "--in-flight", inflight, "--server-args", "--threads 4"],
                      matchmake, 300,
                      [("baseline two-step", a.baseline, ["--join", "two-step"]),
                       ("candidate two-step", a.candidate, ["--join", "two-step"]),
                       ("candidate atomic", a.candidate, ["--join", "atomic"])])
    if "leave" in only:
        for threads in ("1", "4"):
            alternate("mass departure: 10000 members in 2500 rooms of 4 calling once a second, 2000 close their sockets "
                      "at once (second +0); server --threads %s; others' relay latency by second, ms" % threads,
                      ["--scenario", "leave", "--rooms", "2500", "--size", "4", "--period", "1", "--leavers", "2000", "--duration", "10",
                       "--leave-after", "5", "--server-args", "--threads " + threads], leave, 300)


if __name__ == "__main__":
    main()
