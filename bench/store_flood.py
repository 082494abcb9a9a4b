#!/usr/bin/env python3
"""Floods a sample store on loopback and times a normal request beside the flood.

  bench/store_flood.py --port P --kind paypw [--connections 1024] [--seconds 20]
  bench/store_flood.py --port P --kind body [--connections 400] [--seconds 20]

paypw: connections loop the gift-card use with the sample member's right pay password (each
pay-password check is a slow hash); body: connections send 16 MB bodies, again and again. The
flood's connections come from 127.0.0.2 on, at most 50 from an address (the store takes 64), in
a few worker processes; the normal request (the API token, a new connection each time, from
127.0.0.1) is sent every 0.1 s, the next once the last is answered. Everything stops by itself
after --seconds (at most 120); the figures are printed at the end.
"""
import argparse
import asyncio
import json
import multiprocessing
import os
import socket
import statistics
import time
import urllib.parse

PER_ADDRESS = 50
BODY_BYTES = 16 * 1024 * 1024
NORMAL_TARGET = "/api/app/100/auth/token.json"
MEMBER, PASSWORD, PAY_PASSWORD, CARD = "13800138000", "abc_123", "123456", "8801000000000014"


async def read_reply(loop, sock, buffered=b""):
    """Reads one reply; returns (status, body, keep-alive, bytes after it)."""
    data = buffered
    while b"\r\n\r\n" not in data:
        chunk = await loop.sock_recv(sock, 65536)
        if not chunk:
            raise ConnectionError("closed before a reply")
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1])
    fields = {k.strip().lower(): v.strip() for k, _, v in (l.partition(":") for l in lines[1:])}
    length = int(fields.get("content-length", "0"))
    while len(rest) < length:
        chunk = await loop.sock_recv(sock, 65536)
        if not chunk:
            raise ConnectionError("closed within a reply")
        rest += chunk
    return status, rest[:length], fields.get("connection", "").lower() != "close", rest[length:]


async def connect(loop, port, source):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setblocking(False)
    sock.bind((source, 0))
    await loop.sock_connect(sock, ("127.0.0.1", port))
    return sock


async def flood_connection(loop, port, source, request, body, deadline, counts):
    while time.monotonic() < deadline:
        try:
            sock = await connect(loop, port, source)
        except OSError:
            counts["connect failed"] = counts.get("connect failed", 0) + 1
            await asyncio.sleep(0.05)
            continue
        try:
            rest = b""
            while time.monotonic() < deadline:
                await loop.sock_sendall(sock, request)
                if body is not None:
                    await loop.sock_sendall(sock, body)
                status, _, keep, rest = await read_reply(loop, sock, rest)
                counts[status] = counts.get(status, 0) + 1
                if not keep:
                    break
        except OSError:
            counts["cut"] = counts.get("cut", 0) + 1
        finally:
            sock.close()


def flood_worker(port, kind, sources, token, seconds, queue):
    loop = asyncio.new_event_loop()
    counts = {}
    deadline = time.monotonic() + seconds
    if kind == "paypw":
        form = urllib.parse.urlencode({"bindFlag": "0", "cardPassword": CARD, "payPwd": PAY_PASSWORD}).encode()
        request = (b"POST /api/app/100/memberGiftcard/submitGiftCard.json HTTP/1.1\r\nHost: s\r\n"
                   b"Authorization: Bearer api-token " + token.encode() + b"\r\n"
                   b"Content-Type: application/x-www-form-urlencoded\r\n"
                   b"Content-Length: " + str(len(form)).encode() + b"\r\n\r\n" + form)
        body = None
    else:
        request = (b"POST /api/app/100/member/feedback.json HTTP/1.1\r\nHost: s\r\n"
                   b"Content-Type: application/octet-stream\r\n"
                   b"Content-Length: " + str(BODY_BYTES).encode() + b"\r\n\r\n")
        body = memoryview(bytes(BODY_BYTES))  # one body for every connection, sent without copies

    async def main():
        await asyncio.gather(*(flood_connection(loop, port, s, request, body, deadline, counts) for s in sources))

    loop.run_until_complete(main())
    queue.put(counts)


async def normal_requests(port, seconds, start_after):
    loop = asyncio.get_running_loop()
    await asyncio.sleep(start_after)
    deadline = time.monotonic() + seconds
    times, connects, statuses = [], [], {}
    request = b"GET " + NORMAL_TARGET.encode() + b" HTTP/1.1\r\nHost: s\r\nConnection: close\r\n\r\n"
    while time.monotonic() < deadline:
        started = time.monotonic()
        try:
            sock = await asyncio.wait_for(connect(loop, port, "127.0.0.1"), 15)
            connects.append(time.monotonic() - started)
            try:
                await loop.sock_sendall(sock, request)
                status, _, _, _ = await asyncio.wait_for(read_reply(loop, sock), 15)
            finally:
                sock.close()
        except (OSError, asyncio.TimeoutError) as e:
            status = type(e).__name__
        times.append(time.monotonic() - started)
        statuses[status] = statuses.get(status, 0) + 1
        await asyncio.sleep(max(0.0, 0.1 - (time.monotonic() - started)))
    return times, connects, statuses


def login_token(port):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as sock:
        query = urllib.parse.urlencode({"userName": MEMBER, "password": PASSWORD})
        sock.sendall(f"GET /api/app/100/member/login.json?{query} HTTP/1.1\r\nHost: s\r\n"
                     "Connection: close\r\n\r\n".encode())
        data = b""
        while chunk := sock.recv(65536):
            data += chunk
    return json.loads(data.partition(b"\r\n\r\n")[2])["data"]["token"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--kind", choices=["paypw", "body"], required=True)
    parser.add_argument("--connections", type=int)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--processes", type=int, default=3)
    args = parser.parse_args()
    connections = min(args.connections or (1024 if args.kind == "paypw" else 400), 4000)
    seconds = min(max(args.seconds, 1), 120)
    token = login_token(args.port) if args.kind == "paypw" else ""

    sources = [f"127.0.0.{2 + i // PER_ADDRESS}" for i in range(connections)]
    processes = max(1, min(args.processes, 8))
    queue = multiprocessing.Queue()
    workers = [multiprocessing.Process(target=flood_worker,
                                       args=(args.port, args.kind, sources[i::processes], token, seconds, queue))
               for i in range(processes)]
    for w in workers:
        w.start()
    # The flood gets a second to build up; the normal requests end with it.
    times, connects, statuses = asyncio.run(normal_requests(args.port, seconds - 1, 1))
    counts = {}
    for _ in workers:
        for k, v in queue.get(timeout=seconds + 60).items():
            counts[str(k)] = counts.get(str(k), 0) + v
    for w in workers:
        w.join()
    times.sort()
    print(f"flood {args.kind}: {connections} connections from {len(set(sources))} addresses, {seconds:.0f} s, "
          f"answers {dict(sorted(counts.items()))}")
    print(f"normal {NORMAL_TARGET}: {len(times)} requests, statuses {statuses}, "
          f"median {statistics.median(times) * 1000:.1f} ms, 90% {times[int(len(times) * 0.9)] * 1000:.1f} ms, "
          f"worst {times[-1] * 1000:.1f} ms; its connection made in median "
          f"{statistics.median(connects) * 1000:.1f} ms, worst {max(connects) * 1000:.1f} ms")


if __name__ == "__main__":
    main()
