#!/usr/bin/python3
"""Loopback HTTP server for the update download tests.

Prints its port on the first line, then serves:
  /pkg?size=N            N bytes with their Content-Length
  /nolength?size=N       N bytes, no Content-Length
  /length?value=V        a Content-Length of V and no body
  /cut?size=N&send=M     announces N, sends M < N bytes, closes
  /long?size=N&send=M    announces N, sends M > N bytes, closes
  /slow?size=N&pieces=K&delay=MS   N bytes in K pieces, MS milliseconds apart
  /stall?size=N&send=M&sleep=S     announces N, sends M bytes, waits S seconds
  /twolengths?size=N&second=M   N bytes, announced as N and then again as M
  /keepalive?size=N&sleep=S     N bytes with their Content-Length, the connection kept
                                open S seconds afterwards
  /status?code=C         an error status
  /redirect?size=N       302 to /pkg?size=N
  /requests              how many requests came before this one
  /file/NAME             a file of the folder given as the first argument
"""
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

count_lock = threading.Lock()
request_count = 0
serve_dir = sys.argv[1] if len(sys.argv) > 1 else None


def body(n):
    pattern = bytes((i * 7 + 3) % 251 for i in range(251))
    return (pattern * (n // 251 + 1))[:n]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def head(self, code, length=None, extra=None, close=True):
        self.send_response(code)
        self.send_header("Content-Type", "application/octet-stream")
        if length is not None:
            self.send_header("Content-Length", str(length))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        if close:
            self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True

    def send_slowly(self, data, pieces, delay):
        step = max(1, -(-len(data) // pieces))
        for i in range(0, len(data), step):
            self.wfile.write(data[i:i + step])
            self.wfile.flush()
            time.sleep(delay)

    def do_GET(self):
        global request_count
        url = urlparse(self.path)
        q = {k: v[0] for k, v in parse_qs(url.query).items()}
        size = int(q.get("size", "0"))
        if url.path == "/requests":
            with count_lock:
                text = str(request_count).encode()
            self.head(200, len(text))
            self.wfile.write(text)
            return
        with count_lock:
            request_count += 1
        if url.path == "/pkg":
            self.head(200, size)
            self.wfile.write(body(size))
        elif url.path == "/keepalive":
            # the client's "Connection: close" is not heeded, as by some servers
            self.head(200, size, close=False)
            self.wfile.write(body(size))
            self.wfile.flush()
            time.sleep(float(q.get("sleep", "5")))
        elif url.path == "/twolengths":
            self.head(200, size, {"Content-Length": q["second"]})
            self.wfile.write(body(size))
        elif url.path == "/nolength":
            self.head(200)
            self.wfile.write(body(size))
        elif url.path == "/length":
            self.head(200, q.get("value", ""))
        elif url.path in ("/cut", "/long"):
            self.head(200, size)
            self.wfile.write(body(int(q["send"])))
        elif url.path == "/slow":
            self.head(200, size)
            self.send_slowly(body(size), int(q.get("pieces", "8")), int(q.get("delay", "100")) / 1000)
        elif url.path == "/stall":
            self.head(200, size)
            self.wfile.write(body(int(q["send"])))
            self.wfile.flush()
            time.sleep(float(q.get("sleep", "5")))
        elif url.path == "/status":
            text = b"not here"
            self.head(int(q.get("code", "404")), len(text))
            self.wfile.write(text)
        elif url.path == "/redirect":
            self.head(302, 0, {"Location": "/pkg?size=%d" % size})
        elif url.path.startswith("/file/") and serve_dir:
            path = os.path.join(serve_dir, os.path.basename(url.path))
            length = os.path.getsize(path)
            self.head(200, length)
            with open(path, "rb") as f:
                while True:
                    data = f.read(1 << 20)
                    if not data:
                        break
                    self.wfile.write(data)
        else:
            self.head(404, 0)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
