#!/usr/bin/env python3
"""Opens N connections to a server, sends one request on each while all stay open, and counts the
connections that got a complete answer within a time limit (wrk cannot see unanswered ones).

    count_answered.py HOST PORT PATH N [SECONDS]
Prints "answered A of N in T s".
"""
import resource
import selectors
import socket
import sys
import time


def main():
    host, port, path, n = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
    limit = float(sys.argv[5]) if len(sys.argv) > 5 else 10.0
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    request = f"GET {path} HTTP/1.1\r\nHost: {host}\r\n\r\n".encode()
    sel = selectors.DefaultSelector()
    socks = []
    for _ in range(n):
        s = socket.create_connection((host, port))
        s.setblocking(False)
        socks.append(s)
    start = time.monotonic()
    received = {}
    for s in socks:
        s.sendall(request)
        received[s] = b""
        sel.register(s, selectors.EVENT_READ)
    answered = 0
    while answered < n and time.monotonic() - start < limit:
        for key, _ in sel.select(timeout=0.1):
            s = key.fileobj
            try:
                data = s.recv(65536)
            except OSError:
                data = b""
            if not data:
                sel.unregister(s)
                continue
            received[s] += data
            head, sep, body = received[s].partition(b"\r\n\r\n")
            if not sep:
                continue
            length = 0
            for line in head.split(b"\r\n")[1:]:
                name, _, value = line.partition(b":")
                if name.strip().lower() == b"content-length":
                    length = int(value)
            if len(body) >= length:
                answered += 1
                sel.unregister(s)
    print(f"answered {answered} of {n} in {time.monotonic() - start:.2f} s")
    for s in socks:
        s.close()


if __name__ == "__main__":
    main()
