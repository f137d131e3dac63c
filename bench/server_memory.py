#!/usr/bin/env python3
"""tollaro-server's memory beside another build's, side by side, medians of --runs:

  idle       RSS of the relay with no connection (and what of it is shared libraries)
  per-conn   bytes per idle connection: tollaro-loadgen --idle, rooms of 4 (--rooms, 2500)
  trickle    --trickle connections (1000) each begin one final text frame, send 8 KiB of it at
             once and then a byte every 200 ms, under --frame-timeout-ms 2000: how many are
             closed by the deadline (plus the sweep's one-second pass), when the last one is, and
             RSS before, during (1.5 s) and 2 s after the last close

  python3 bench/server_memory.py --server build/server/tollaro-server \\
      --base /work/wt/base32/build/server/tollaro-server --loadgen build/tools/loadgen/tollaro-loadgen

Loopback only; every phase is bounded in time.
"""
import argparse
import os
import re
import resource
import selectors
import signal
import socket
import statistics
import subprocess
import time

CLOSE_TIMES = []  # of the last trickle run, seconds from the frames' start

UPGRADE = (b"GET /ws HTTP/1.1\r\nHost: bench\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def library_kb(pid):
    """Resident bytes of mapped shared libraries (.so files), in KiB."""
    total, name = 0, ""
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                parts = line.split()
                name = parts[5] if len(parts) > 5 else ""
            elif line.startswith("Rss:") and ".so" in os.path.basename(name):
                total += int(line.split()[1])
    return total


class Server:
    def __init__(self, binary, args):
        self.proc = subprocess.Popen([binary, "--port", "0", "--quiet", "1"] + args, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline()
        m = re.search(r":(\d+) threads", line)
        if not m:
            self.stop()
            raise RuntimeError(f"{binary} did not start: {line!r}")
        self.port = int(m.group(1))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def idle(binary):
    s = Server(binary, ["--threads", "4"])
    time.sleep(1.0)
    out = (rss_kb(s.proc.pid), library_kb(s.proc.pid))
    s.stop()
    return out


def per_connection(binary, loadgen, rooms):
    out = subprocess.run([loadgen, "--spawn", binary, "--server-args", "--threads 4", "--rooms", str(rooms), "--size", "4",
                          "--idle", "--duration", "1", "--cap", "120"], capture_output=True, text=True, timeout=180).stdout
    m = re.search(r"server idle: RSS ([\d.]+) MB, (\d+) bytes per connection", out)
    if not m:
        raise RuntimeError("loadgen gave no idle figure:\n" + out)
    return float(m.group(1)), int(m.group(2))


def frame_head(length):
    # FIN text frame, masked with a zero mask, 16-bit length.
    return bytes([0x81, 0x80 | 126, length >> 8, length & 0xFF, 0, 0, 0, 0])


def trickle(binary, count):
    s = Server(binary, ["--threads", "4", "--frame-timeout-ms", "2000", "--ping-timeout-ms", "60000",
                        "--max-connections-per-address", "100000"])
    try:
        time.sleep(0.5)
        before = rss_kb(s.proc.pid)
        sel = selectors.DefaultSelector()
        socks = []
        for _ in range(count):
            c = socket.create_connection(("127.0.0.1", s.port))
            c.sendall(UPGRADE)
            socks.append(c)
        for c in socks:  # the 101 answers
            c.settimeout(10)
            got = b""
            while b"\r\n\r\n" not in got:
                got += c.recv(4096)
            c.setblocking(False)
            sel.register(c, selectors.EVENT_READ)
        start = time.monotonic()
        for c in socks:
            c.sendall(frame_head(16000) + b" " * 8192)
        closed = {}  # fileno: seconds from the frame's start to the close
        during = 0
        deadline = start + 2.0 + 1.0  # the frame timeout, and the sweep's one-second pass
        while time.monotonic() < deadline + 3.0 and len(closed) < count:
            for c in socks:
                if c.fileno() not in closed:
                    try:
                        c.send(b" ")
                    except OSError:
                        closed.setdefault(c.fileno(), time.monotonic() - start)
            end = time.monotonic() + 0.2
            while time.monotonic() < end:
                for key, _ in sel.select(timeout=max(0, end - time.monotonic())):
                    try:
                        gone = not key.fileobj.recv(65536)
                    except OSError:
                        gone = True
                    if gone:
                        closed.setdefault(key.fileobj.fileno(), time.monotonic() - start)
                        sel.unregister(key.fileobj)
            if not during and time.monotonic() > start + 1.5:
                during = rss_kb(s.proc.pid)
        closed_by_deadline = sum(1 for t in closed.values() if t <= deadline - start)
        CLOSE_TIMES[:] = sorted(closed.values())
        last_close = max(closed.values()) if closed else 0
        for c in socks:
            if c.fileno() not in closed:
                sel.unregister(c)
            c.close()
        time.sleep(2.0)
        after = rss_kb(s.proc.pid)
        return before, during, after, closed_by_deadline, round(last_close, 2)
    finally:
        s.stop()


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--server", required=True)
    p.add_argument("--base", required=True)
    p.add_argument("--loadgen", required=True)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--rooms", type=int, default=2500)
    p.add_argument("--trickle", type=int, default=1000)
    a = p.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    builds = [("base", a.base), ("this", a.server)]
    results = {name: {"idle": [], "lib": [], "conn": [], "loaded": [], "tr": []} for name, _ in builds}
    for run in range(a.runs):
        for name, binary in builds:  # interleaved, so both see the same machine
            r = results[name]
            rss, lib = idle(binary)
            r["idle"].append(rss)
            r["lib"].append(lib)
            loaded, per = per_connection(binary, a.loadgen, a.rooms)
            r["loaded"].append(loaded)
            r["conn"].append(per)
            r["tr"].append(trickle(binary, a.trickle))
            print(f"run {run + 1} {name}: idle {rss} KiB ({lib} KiB libraries), {per} B/connection, "
                  f"trickle (RSS KiB before, during, after, closed by 3 s, last close s) {r['tr'][-1]}", flush=True)
    med = statistics.median
    print(f"\nmedians of {a.runs} runs (4 room threads)")
    print(f"{'':6} {'idle RSS':>10} {'libraries':>10} {'B/conn':>8} {'RSS, ' + str(a.rooms * 4) + ' idle':>16} "
          f"{'trickle: before':>16} {'during':>8} {'after':>8} {'closed':>8}")
    for name, _ in builds:
        r = results[name]
        tr = r["tr"]
        print(f"{name:6} {med(r['idle']) / 1024:8.1f}MB {med(r['lib']) / 1024:8.1f}MB {med(r['conn']):8.0f} "
              f"{med(r['loaded']):14.1f}MB {med(t[0] for t in tr) / 1024:14.1f}MB {med(t[1] for t in tr) / 1024:6.1f}MB "
              f"{med(t[2] for t in tr) / 1024:6.1f}MB {med(t[3] for t in tr):5.0f}/{a.trickle}")


if __name__ == "__main__":
    main()
