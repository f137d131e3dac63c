#!/usr/bin/env python3
"""Hostile clients against a tollaro-server on loopback, for a bounded time: malformed requests and
frames, floods, slow readers, stalled, dribbling and half-closed connections, and a swarm of more
connections from one address than it may hold. Each kind runs --each clients
at once, each one reconnecting when the server has closed it, until --duration is up; then how
each kind's connections ended is printed (the close code the server sent, a reset, a plain end),
and how long the server took to end them. Run it beside tollaro-loadgen (--port, --server-pid)
to see what the abuse costs the well-behaved members.

  tools/loadgen/abuse.py --port 8765 --duration 30 --each 8
  tools/loadgen/abuse.py --spawn build/server/tollaro-server --duration 30   (its peak RSS and CPU too)

Only loopback addresses are accepted; the abusers connect from --source (127.0.0.2 by default) so
the per-address limits of the members the load generator plays are not theirs (the swarm, which
opens more connections at once than one address may hold, comes from the address after it).
"""
import argparse
import asyncio
import collections
import ipaddress
import json
import os
import socket
import struct
import subprocess
import sys
import time

KINDS = ["garbage", "badframe", "jsonflood", "bigflood", "hugeframe", "slowreader", "silent", "partial", "halfframe", "noping",
         "halfclose", "dribble", "dribbleframe", "swarm"]


def frame(op, payload, fin=True, masked=True, rsv=0):
    head = bytes([(0x80 if fin else 0) | rsv | op])
    m = 0x80 if masked else 0
    n = len(payload)
    if n < 126:
        head += bytes([m | n])
    elif n <= 0xFFFF:
        head += bytes([m | 126]) + struct.pack("!H", n)
    else:
        head += bytes([m | 127]) + struct.pack("!Q", n)
    if not masked:
        return head + payload
    key = os.urandom(4)
    body = bytes(b ^ key[i & 3] for i, b in enumerate(payload)) if n < 4096 else xor_long(payload, key)
    return head + key + body


def xor_long(payload, key):
    k = int.from_bytes(key * (len(payload) // 4 + 1), "little") >> 0
    v = int.from_bytes(payload, "little") ^ (k & ((1 << (8 * len(payload))) - 1))
    return v.to_bytes(len(payload), "little")


def text(obj):
    return frame(1, json.dumps(obj).encode())


class Stats:
    def __init__(self):
        self.ends = collections.defaultdict(collections.Counter)  # kind -> outcome -> count
        self.times = collections.defaultdict(list)  # kind -> seconds from the offence to the end

    def end(self, kind, outcome, seconds=None):
        self.ends[kind][outcome] += 1
        if seconds is not None:
            self.times[kind].append(seconds)


class Conn:
    """One raw connection: the handshake, then frames read as they come."""

    def __init__(self, args, rcvbuf=0, source=None):
        self.args = args
        self.rcvbuf = rcvbuf
        self.source = source or args.source
        self.buf = b""
        self.reader = self.writer = None

    async def open(self, handshake=True):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setblocking(False)
        if self.rcvbuf:
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, self.rcvbuf)
        # The port is chosen at connect, by the whole address pair, so the many connections
        # closed meanwhile (waiting out TIME_WAIT) do not use up the ports a bind alone may take.
        s.setsockopt(socket.IPPROTO_IP, getattr(socket, "IP_BIND_ADDRESS_NO_PORT", 24), 1)
        s.bind((self.source, 0))
        await asyncio.get_running_loop().sock_connect(s, (self.args.host, self.args.port))
        self.reader, self.writer = await asyncio.open_connection(sock=s, limit=1 << 20)
        if not handshake:
            return
        key = "dGhlIHNhbXBsZSBub25jZQ=="
        self.writer.write(f"GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n".encode())
        head = await self.reader.readuntil(b"\r\n\r\n")
        if not head.startswith(b"HTTP/1.1 101"):
            raise ConnectionError("handshake refused: " + head.split(b"\r\n")[0].decode(errors="replace"))

    async def hello(self):
        self.writer.write(text({"op": "connect", "protocol": 1, "gameVersion": "abuse"}))
        return await self.expect("connected")

    async def next_frame(self):
        """(opcode, payload); raises on the end of the stream."""
        while True:
            if len(self.buf) >= 2:
                n = self.buf[1] & 0x7F
                at = 2
                if n == 126 and len(self.buf) >= 4:
                    n, at = struct.unpack("!H", self.buf[2:4])[0], 4
                elif n == 127 and len(self.buf) >= 10:
                    n, at = struct.unpack("!Q", self.buf[2:10])[0], 10
                if n < 126 or at > 2:
                    if len(self.buf) >= at + n:
                        op, payload = self.buf[0] & 0x0F, self.buf[at:at + n]
                        self.buf = self.buf[at + n:]
                        return op, payload
            chunk = await self.reader.read(65536)
            if not chunk:
                raise EOFError
            self.buf += chunk

    async def expect(self, ev):
        while True:
            op, payload = await self.next_frame()
            if op == 8:
                raise ConnectionAbortedError(close_code(payload))
            if op == 1 and json.loads(payload).get("ev") == ev:
                return json.loads(payload)

    async def until_end(self):
        """How the server ended the connection: 'close NNNN', 'reset', 'eof' (no close frame)."""
        try:
            while True:
                op, payload = await self.next_frame()
                if op == 8:
                    return "close " + close_code(payload)
        except EOFError:
            return "eof"
        except (ConnectionResetError, BrokenPipeError):
            return "reset"

    def close(self):
        if self.writer:
            self.writer.transport.abort()


def close_code(payload):
    return str(struct.unpack("!H", payload[:2])[0]) if len(payload) >= 2 else "none"


async def flood_until_closed(c, make, stats, kind):
    """Writes `make()` as fast as the socket takes it while reading; the end as the client saw it."""
    start = time.monotonic()
    ended = asyncio.ensure_future(c.until_end())
    failed = None
    while not ended.done():
        c.writer.write(make())
        drain = asyncio.ensure_future(c.writer.drain())
        # A server that stopped reading stalls the drain: the close frame is still read meanwhile.
        await asyncio.wait({drain, ended}, timeout=0.5, return_when=asyncio.FIRST_COMPLETED)
        if not drain.done():
            drain.cancel()
        elif isinstance(drain.exception(), (ConnectionResetError, BrokenPipeError)):
            failed = type(drain.exception()).__name__
            break
        elif drain.exception():
            raise drain.exception()
    try:
        outcome = await asyncio.wait_for(ended, 15)
    except asyncio.TimeoutError:
        outcome = "still open"
    # What the client saw first decides: a write that failed before the close frame was read is
    # exactly what a lingering close is for.
    if failed and not outcome.startswith("close"):
        outcome = "write failed (" + failed + ") before any close"
    stats.end(kind, outcome, time.monotonic() - start)


async def dribble(c, data, stats, kind):
    """Sends `data` a byte every half second until the server ends the connection."""
    t0 = time.monotonic()
    ended = asyncio.ensure_future(c.until_end())
    for b in data:
        c.writer.write(bytes([b]))
        await asyncio.wait({ended}, timeout=0.5)
        if ended.done():
            break
    try:
        stats.end(kind, await asyncio.wait_for(ended, 30), time.monotonic() - t0)
    except asyncio.TimeoutError:
        ended.cancel()
        stats.end(kind, "still open")


async def one(kind, n, args, stats):
    c = Conn(args)
    try:
        if kind == "garbage":
            await c.open(handshake=False)
            t0 = time.monotonic()
            c.writer.write(os.urandom(2048) + b"\r\n\r\n")
            data = await asyncio.wait_for(c.reader.read(65536), 15)
            rest = await asyncio.wait_for(c.reader.read(65536), 15)
            stats.end(kind, data.split(b"\r\n")[0].decode(errors="replace") + (" then eof" if not rest else ""), time.monotonic() - t0)
        elif kind == "badframe":
            await c.open()
            bad = [frame(1, b"{}", masked=False), frame(1, b"{}", rsv=0x40), frame(3, b""), frame(9, b"p" * 200, masked=False),
                   frame(0, b"x")][n % 5]
            t0 = time.monotonic()
            c.writer.write(bad)
            stats.end(kind, await asyncio.wait_for(c.until_end(), 15), time.monotonic() - t0)
        elif kind == "jsonflood":
            await c.open()
            await c.hello()
            await flood_until_closed(c, lambda: frame(1, b"x") * 64, stats, kind)
        elif kind == "bigflood":
            await c.open()
            await c.hello()
            big = frame(1, b" " * 20000)
            await flood_until_closed(c, lambda: big, stats, kind)
        elif kind == "hugeframe":
            await c.open()
            await c.hello()
            head = bytes([0x81, 0x80 | 127]) + struct.pack("!Q", 64 << 20) + os.urandom(4)
            first = [True]

            def make():
                if first[0]:
                    first[0] = False
                    return head + b"z" * 65536
                return b"z" * 65536

            await flood_until_closed(c, make, stats, kind)
        elif kind == "slowreader":
            # A room of two: the writer calls the reader, who never reads on a small buffer.
            reader = Conn(args, rcvbuf=4096)
            try:
                await c.open()
                await c.hello()
                name = f"abuse-slow-{os.getpid()}-{n}-{time.monotonic_ns()}"
                c.writer.write(text({"op": "createRoom", "name": name, "maxPlayers": 2, "isVisible": False}))
                await c.expect("joinedRoom")
                await reader.open()
                await reader.hello()
                reader.writer.write(text({"op": "joinRoom", "name": name}))
                await c.expect("playerEntered")
                pads = ["z" * 1000] * 15  # near the largest message a client may send
                t0 = time.monotonic()
                left = asyncio.ensure_future(c.expect("playerLeft"))
                while not left.done() and time.monotonic() - t0 < 20:
                    c.writer.write(text({"op": "call", "name": "Fill", "params": pads, "target": "others"}))
                    await c.writer.drain()
                    await asyncio.sleep(1 / 45)  # within the default message rate
                try:
                    ev = await asyncio.wait_for(left, 15)
                    stats.end(kind, "dropped: " + ev.get("cause", "?"), time.monotonic() - t0)
                except asyncio.TimeoutError:
                    left.cancel()
                    stats.end(kind, "never dropped")
            finally:
                reader.close()
        elif kind == "silent":
            await c.open(handshake=False)
            t0 = time.monotonic()
            stats.end(kind, await asyncio.wait_for(c.until_end(), 30), time.monotonic() - t0)
        elif kind == "partial":
            await c.open(handshake=False)
            c.writer.write(b"GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: web")
            t0 = time.monotonic()
            stats.end(kind, await asyncio.wait_for(c.until_end(), 30), time.monotonic() - t0)
        elif kind == "halfframe":
            await c.open()
            await c.hello()
            whole = text({"op": "ping", "t": 1})
            c.writer.write(whole[: len(whole) // 2])
            t0 = time.monotonic()
            stats.end(kind, await asyncio.wait_for(c.until_end(), 30), time.monotonic() - t0)
        elif kind == "noping":
            await c.open()
            await c.hello()
            t0 = time.monotonic()
            # Reads (so sees the pings) but never answers them.
            stats.end(kind, await asyncio.wait_for(c.until_end(), 30), time.monotonic() - t0)
        elif kind == "halfclose":
            await c.open()
            await c.hello()
            t0 = time.monotonic()
            c.writer.write_eof()
            stats.end(kind, await asyncio.wait_for(c.until_end(), 30), time.monotonic() - t0)
        elif kind == "dribble":
            await c.open(handshake=False)
            await dribble(c, b"GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n", stats, kind)
        elif kind == "dribbleframe":
            await c.open()
            await c.hello()
            await dribble(c, text({"op": "ping", "t": 1, "pad": "x" * 40}), stats, kind)
        elif kind == "swarm":
            # More connections from one address at once than it may hold: the rest are refused.
            # From the next address, so the other kinds keep their own allowance.
            swarmer = str(ipaddress.ip_address(args.source) + 1)
            many = [Conn(args, source=swarmer) for _ in range(100)]

            async def attempt(x):
                try:
                    await x.open()
                    await x.hello()
                    return "served"
                except ConnectionAbortedError as e:
                    return f"refused ({e})"
                except (ConnectionError, EOFError, asyncio.IncompleteReadError, OSError) as e:
                    return f"failed: {type(e).__name__}"

            try:
                for outcome in await asyncio.wait_for(asyncio.gather(*(attempt(x) for x in many)), 30):
                    stats.end(kind, outcome)
                await asyncio.sleep(2)
            finally:
                for x in many:
                    x.close()
    except asyncio.TimeoutError:
        stats.end(kind, "still open")
    except ConnectionAbortedError as e:
        stats.end(kind, f"closed early ({e})")
    except (ConnectionError, EOFError, asyncio.IncompleteReadError, OSError) as e:
        stats.end(kind, f"failed: {type(e).__name__}")
    finally:
        c.close()


async def worker(kind, n, args, stats, deadline):
    while time.monotonic() < deadline:
        await one(kind, n, args, stats)
        n += args.each


def proc_figures(pid):
    """Peak RSS (MB) and CPU seconds of a process."""
    rss = 0.0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                rss = int(line.split()[1]) / 1024
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return rss, (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


async def main(args):
    stats = Stats()
    deadline = time.monotonic() + args.duration
    kinds = args.kinds.split(",") if args.kinds else KINDS
    tasks = [asyncio.ensure_future(worker(k, i, args, stats, deadline)) for k in kinds for i in range(args.each)]
    # A connection under way when the time is up gets the longest wait above, no more.
    await asyncio.wait(tasks, timeout=args.duration + 40)
    for t in tasks:
        t.cancel()
    print(f"abuse: {args.duration:g} s, {args.each} clients of each kind from {args.source}")
    for k in kinds:
        times = sorted(stats.times[k])
        median = f"{times[len(times) // 2]:.2f}" if times else "-"
        worst = f"{times[-1]:.2f}" if times else "-"
        ends = ", ".join(f"{o}: {c}" for o, c in stats.ends[k].most_common())
        print(f"  {k:<11} {sum(stats.ends[k].values()):>6} ended; median {median} s, max {worst} s to the end; {ends}")


if __name__ == "__main__":
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--spawn", default="", help="a tollaro-server binary to start on a free port and stop after")
    p.add_argument("--server-args", default="", help="for --spawn")
    p.add_argument("--source", default="127.0.0.2")
    p.add_argument("--duration", type=float, default=30)
    p.add_argument("--each", type=int, default=4)
    p.add_argument("--kinds", default="", help="comma-separated, of: " + ",".join(KINDS))
    a = p.parse_args()
    for h in (a.host, a.source):
        if not ipaddress.ip_address(h).is_loopback:
            sys.exit("loopback addresses only")
    a.duration = min(a.duration, 600)
    server = None
    if a.spawn:
        server = subprocess.Popen([a.spawn, "--port", "0", "--quiet", "1"] + a.server_args.split(), stdout=subprocess.PIPE, text=True)
        line = server.stdout.readline()  # "tollaro-server listening on HOST:PORT threads=N"
        a.port = int(line[: line.find(" threads")].rsplit(":", 1)[1])
    elif not a.port:
        sys.exit("--port or --spawn")
    try:
        asyncio.run(main(a))
        if server:
            rss, cpu = proc_figures(server.pid)
            print(f"server: peak RSS {rss:.1f} MB, {cpu:.1f} CPU seconds")
    finally:
        if server:
            server.terminate()
            server.wait(10)
