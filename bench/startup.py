#!/usr/bin/env python3
"""Start-up side by side: time to the first frame and resident memory, for the smallest Qt Quick
window and one or more builds of the game, on one X display and renderer, medians of --runs.

Each program runs with --quit-after-first-frame (the minimal window always quits there). Per run:
  wall    from starting the process to its "first frame after" line (loading the libraries too)
  main    the program's own figure, from the start of main() to the first frame swapped
  rss     the process's peak resident memory; it quits right after the first frame, so this is
          the memory at that point
Two conditions: a first start (empty cache folder, so no compiled QML or shaders kept on disk from
an earlier run) and a later start (each program's own cache folder, filled by one run before).

  bench/startup.py --minimal build/app/tollaro_minimal_window --app after=build/app/tollaro \
      [--app before=/tmp/base/build/app/tollaro] [--runs 7] [--display 23]
"""
import argparse
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PREFS = """[General]
ProfileSetup=True
LocalPlayer_Mode=Guest
LocalPlayer_ID=bench
LocalPlayer_Name=Bench
"""


def free_display(start):
    for n in range(start, start + 200):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return n
    sys.exit("startup: no free X display number")


def start_xvfb(first):
    n = free_display(first)
    proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1080x1920x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while not os.path.exists(f"/tmp/.X11-unix/X{n}"):
        if proc.poll() is not None or time.monotonic() > deadline:
            proc.kill()
            sys.exit(f"startup: Xvfb did not start on :{n}")
        time.sleep(0.05)
    time.sleep(0.2)
    return proc, n


def run_once(cmd, env, timeout=60):
    """(wall ms, main ms, peak RSS MB) of one start, or None when no first frame came."""
    t0 = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    wall = main = None
    deadline = time.monotonic() + timeout
    # A program that hangs without a word is given up on at the deadline, not waited for.
    while wall is None and time.monotonic() < deadline:
        ready, _, _ = select.select([proc.stdout], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        line = proc.stdout.readline()
        if not line:
            break
        if line.startswith("first frame after"):
            wall = (time.perf_counter() - t0) * 1000
            main = float(line.split()[3])
    if wall is None:
        proc.kill()
    proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    if wall is None or status != 0:
        return None
    return wall, main, usage.ru_maxrss / 1024


def renderer(minimal, env):
    env = dict(env, QSG_INFO="1")
    out = subprocess.run([minimal], env=env, capture_output=True, text=True, timeout=60)
    found = [line.split("RENDERER:", 1)[1].split("VERSION")[0].strip() for line in out.stderr.splitlines()
             if "RENDERER:" in line]
    loop = [line.split(": ", 1)[1] for line in out.stderr.splitlines() if "render loop" in line]
    return ", ".join(found + loop) or "unknown"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--minimal", required=True, help="the minimal Qt Quick window program")
    ap.add_argument("--app", action="append", default=[], help="NAME=PATH of a tollaro build (repeatable)")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--display", type=int, default=23, help="first X display number to try")
    args = ap.parse_args()

    programs = [("minimal", [os.path.abspath(args.minimal)])]
    for entry in args.app:
        name, _, path = entry.partition("=")
        if not path or not os.access(path, os.X_OK):
            sys.exit(f"startup: --app wants NAME=PATH of an executable, not '{entry}'")
        programs.append((name, [os.path.abspath(path), "--quit-after-first-frame", "--server", ""]))

    work = tempfile.mkdtemp(prefix="tollaro-startup-")
    xvfb, display = start_xvfb(args.display)
    try:
        base_env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "QSG_", "QML_", "XDG_"))}
        base_env.update(DISPLAY=f":{display}", QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=work,
                        XDG_CONFIG_HOME=os.path.join(work, "config"))
        print(f"display :{display} (Xvfb 1080x1920x24), platform xcb, renderer: {renderer(programs[0][1][0], base_env)}")

        def command(name, cmd, run):
            if name == "minimal":
                return cmd
            prefs = os.path.join(work, f"{name}-{run}.ini")
            with open(prefs, "w") as f:
                f.write(PREFS)
            return cmd + ["--prefs", prefs]

        results = {}
        for cond in ("first start", "later start"):
            caches = {name: os.path.join(work, "cache-" + name) for name, _ in programs}
            if cond == "later start":
                for name, cmd in programs:
                    run_once(command(name, cmd, "warm"), dict(base_env, XDG_CACHE_HOME=caches[name]))
            for r in range(args.runs):
                # A different order each round, so no program always follows the same one.
                order = programs[r % len(programs):] + programs[:r % len(programs)]
                for name, cmd in order:
                    cache = caches[name]
                    if cond == "first start":
                        shutil.rmtree(cache, ignore_errors=True)
                    got = run_once(command(name, cmd, r), dict(base_env, XDG_CACHE_HOME=cache))
                    if got is None:
                        print(f"  {name}: run {r + 1} showed no first frame", file=sys.stderr)
                        continue
                    results.setdefault((cond, name), []).append(got)

        for cond in ("first start", "later start"):
            print(f"\n{cond}, medians of {args.runs}:")
            print(f"  {'program':<10} {'wall ms':>8} {'main ms':>8} {'RSS MB':>7} {'x minimal':>10} {'+ms':>6} {'+MB':>6}")
            ref = None
            for name, _ in programs:
                runs = results.get((cond, name), [])
                if not runs:
                    print(f"  {name:<10} (no runs)")
                    continue
                wall = statistics.median(x[0] for x in runs)
                mainms = statistics.median(x[1] for x in runs)
                rss = statistics.median(x[2] for x in runs)
                if ref is None:
                    ref = (wall, rss)
                print(f"  {name:<10} {wall:8.0f} {mainms:8.0f} {rss:7.1f} {wall / ref[0]:10.2f} {wall - ref[0]:6.0f} "
                      f"{rss - ref[1]:6.1f}   ({len(runs)} runs)")
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
