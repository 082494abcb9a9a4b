#!/usr/bin/env python3
"""Floods a sample store on loopback and times a normal request beside the flood.

  bench/store_flood.py --port P --kind paypw [--connections 1024] [--seconds 20]
  bench/store_flood.py --port P --kind body [--connections 400] [--seconds 20]
  bench/store_flood.py --port P --kind login [--connections 200] [--per-address 1] [--seconds 15]

paypw: connections loop the gift-card use with the sample member's right pay password (each
pay-password check is a slow hash); body: connections send 16 MB bodies, again and again; login:
connections loop password logins with a wrong password, each under a login name no member has
and no try before it used (each a slow hash, and a name that never locks). The flood's connections
come from loopback addresses other than 127.0.0.1 (127.0.0.2, 127.0.0.3, ..., 127.0.1.2, ...),
--per-address from each (50 unless given, at most 60: the store takes 64), in a few worker
processes; the normal request (the API token, a new connection each time, from 127.0.0.1) is
sent every 0.1 s, the next once the last is answered. In the login flood the sample member also
logs in from 127.0.0.1 every 2 s (each one timed). Everything stops by itself after --seconds (at
most 120); the figures are printed at the end.
"""
import argparse
import asyncio
import json
import multiprocessing
import os
import re
import socket
import statistics
import time
import urllib.parse

PER_ADDRESS = 50
MAX_ADDRESSES = 1000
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


def answer_kind(status, body):
    """The status, with the answer's message when it is a JSON refusal ("200 账号或密码错误")."""
    try:
        answer = json.loads(body)
        if status == 200 and answer.get("success") in (0, "0"):
            return "200 " + re.sub(r"\d+", "N", str(answer.get("message", "")))
    except (ValueError, AttributeError):
        pass
    return status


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
                await loop.sock_sendall(sock, bytes(request))
                if body is not None:
                    await loop.sock_sendall(sock, body)
                status, answer, keep, rest = await read_reply(loop, sock, rest)
                key = answer_kind(status, answer)
                counts[key] = counts.get(key, 0) + 1
                if not keep:
                    break
        except OSError:
            counts["cut"] = counts.get("cut", 0) + 1
        finally:
            sock.close()


def flood_worker(port, kind, sources, token, seconds, queue, worker):
    loop = asyncio.new_event_loop()
    counts = {}
    deadline = time.monotonic() + seconds
    if kind == "login":
        # A request that makes itself anew each time it is sent: a fresh login name each.
        class FreshLogin:
            def __init__(self):
                self.sent = 0

            def __bytes__(self):
                self.sent += 1
                query = urllib.parse.urlencode({"userName": f"flood{worker}x{self.sent}", "password": "wrong_1"})
                return f"GET /api/app/100/member/login.json?{query} HTTP/1.1\r\nHost: s\r\n\r\n".encode()

        request = FreshLogin()
        body = None
    elif kind == "paypw":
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


def member_login(port):
    """The sample member's login from 127.0.0.1: (status, its answer, seconds taken)."""
    started = time.monotonic()
    with socket.create_connection(("127.0.0.1", port), timeout=30) as sock:
        query = urllib.parse.urlencode({"userName": MEMBER, "password": PASSWORD})
        sock.sendall(f"GET /api/app/100/member/login.json?{query} HTTP/1.1\r\nHost: s\r\n"
                     "Connection: close\r\n\r\n".encode())
        data = b""
        while chunk := sock.recv(65536):
            data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    return int(head.split()[1]), json.loads(body), time.monotonic() - started


def login_token(port):
    return member_login(port)[1]["data"]["token"]


async def member_logins(port, seconds, start_after):
    """The member logs in every 2 s beside the flood: (status, success, seconds) of each."""
    results = []
    await asyncio.sleep(start_after)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            status, answer, took = await asyncio.to_thread(member_login, port)
            results.append((status, answer.get("success"), took))
        except (OSError, ValueError) as e:
            results.append((type(e).__name__, None, 0.0))
        await asyncio.sleep(2)
    return results


def loopback_source(k):
    """The k-th flooding address: 127.0.0.2 to 127.0.0.251, then 127.0.1.2 on."""
    return f"127.0.{k // 250}.{2 + k % 250}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--kind", choices=["paypw", "body", "login"], required=True)
    parser.add_argument("--connections", type=int)
    parser.add_argument("--per-address", type=int)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--processes", type=int, default=3)
    args = parser.parse_args()
    default_connections = {"paypw": 1024, "body": 400, "login": 200}[args.kind]
    per_address = max(1, min(args.per_address or (1 if args.kind == "login" else PER_ADDRESS), 60))
    connections = min(args.connections or default_connections, 4000, MAX_ADDRESSES * per_address)
    seconds = min(max(args.seconds, 1), 120)
    token = login_token(args.port) if args.kind == "paypw" else ""

    sources = [loopback_source(i // per_address) for i in range(connections)]
    processes = max(1, min(args.processes, 8))
    queue = multiprocessing.Queue()
    workers = [multiprocessing.Process(target=flood_worker,
                                       args=(args.port, args.kind, sources[i::processes], token, seconds, queue, i))
               for i in range(processes)]
    for w in workers:
        w.start()

    # The flood gets a second to build up; the normal requests (and the member's logins) end with it.
    async def beside():
        logins = member_logins(args.port, seconds - 2, 1.5) if args.kind == "login" else asyncio.sleep(0, [])
        return await asyncio.gather(normal_requests(args.port, seconds - 1, 1), logins)

    (times, connects, statuses), logins = asyncio.run(beside())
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
    if args.kind == "login":
        succeeded = sum(1 for status, success, _ in logins if status == 200 and success == 1)
        print(f"member's login {MEMBER}: {succeeded} of {len(logins)} succeeded; each (status, success, ms): " +
              ", ".join(f"({status}, {success}, {took * 1000:.0f})" for status, success, took in logins))


if __name__ == "__main__":
    main()
