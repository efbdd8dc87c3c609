"""Serves a folder over HTTP on loopback with byte ranges, as a web server does for video.

Usage: range_http_server.py PORT FOLDER [LOG]
With PORT 0 the system picks a free port; "PORT <n>" is printed once it listens.
With LOG, each request's method and path is appended to that file as one line, as it comes.
Python's plain http.server ignores Range, so a player cannot seek on it.

A first path segment picks a misbehaving server for the file after it:
  /slow/NAME      sends the first 40 % of NAME at once, the rest at a tenth of its size a
                  second (the player's buffer fills, then runs dry)
  /nohead/NAME    refuses HEAD (405)
  /nolength/NAME  sends no Content-Length and ignores Range
  /stall/NAME     sends the first 30 % of NAME, then nothing more while the connection
                  stays open (a server that stops sending)
  /cut/NAME       sends NAME's bytes up to half of it, then closes the connection, though its
                  headers promised the whole (a server that goes away); a range past the half
                  gets its headers and nothing more
"""
import http.server
import os
import re
import sys
import time

MODES = ("slow", "nohead", "nolength", "stall", "cut")


class RangeHandler(http.server.SimpleHTTPRequestHandler):
    request_log = None

    def log_message(self, format, *args):
        pass

    def parse_request(self):
        parsed = super().parse_request()
        if parsed and RangeHandler.request_log:
            with open(RangeHandler.request_log, "a", encoding="utf-8") as log:
                log.write("%s %s\n" % (self.command, self.path))
        return parsed

    def _mode(self):
        parts = self.path.split("/", 2)
        if len(parts) > 2 and parts[1] in MODES:
            return parts[1]
        return None

    def translate_path(self, path):
        parts = path.split("/", 2)
        if len(parts) > 2 and parts[1] in MODES:
            path = "/" + parts[2]
        return super().translate_path(path)

    def do_HEAD(self):
        if self._mode() == "nohead":
            self.send_error(405)
            return
        super().do_HEAD()

    def send_head(self):
        self._range = None
        self._rate = None
        self._fast = 0
        self._stall = None
        self._cut = None
        mode = self._mode()
        path = self.translate_path(self.path)
        if mode == "cut" and os.path.isfile(path):
            self._cut = os.path.getsize(path) // 2
        if mode == "stall" and os.path.isfile(path):
            self._stall = os.path.getsize(path) * 3 // 10
        if mode == "slow" and os.path.isfile(path):
            self._rate = max(1, os.path.getsize(path) // 10)
            self._fast = os.path.getsize(path) * 4 // 10
        if mode == "nolength" and os.path.isfile(path):
            f = open(path, "rb")
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            return f
        header = self.headers.get("Range")
        if not header or not os.path.isfile(path):
            return super().send_head()
        match = re.fullmatch(r"bytes=(\d*)-(\d*)", header.strip())
        size = os.path.getsize(path)
        if not match or (not match.group(1) and not match.group(2)):
            self.send_error(416)
            return None
        if match.group(1):
            start = int(match.group(1))
            end = int(match.group(2)) if match.group(2) else size - 1
        else:
            start = max(0, size - int(match.group(2)))
            end = size - 1
        end = min(end, size - 1)
        if start > end:
            self.send_response(416)
            self.send_header("Content-Range", f"bytes */{size}")
            self.end_headers()
            return None
        f = open(path, "rb")
        f.seek(start)
        self._range = end - start + 1
        self.send_response(206)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Range", f"bytes {start}-{end}/{size}")
        self.send_header("Content-Length", str(self._range))
        self.end_headers()
        return f

    def copyfile(self, source, outputfile):
        remaining = getattr(self, "_range", None)
        rate = getattr(self, "_rate", None)
        stall = getattr(self, "_stall", None)
        cut = getattr(self, "_cut", None)
        try:
            if cut is not None:
                left = cut - source.tell()
                if remaining is not None:
                    left = min(left, remaining)
                if left > 0:
                    outputfile.write(source.read(left))
                    outputfile.flush()
                self.close_connection = True
                return
            if stall is not None:
                left = stall - source.tell()
                if left > 0:
                    outputfile.write(source.read(left))
                    outputfile.flush()
                time.sleep(120)
                return
            if remaining is None and rate is None:
                super().copyfile(source, outputfile)
                return
            if remaining is None:
                remaining = float("inf")
            step = min(65536, rate // 10) if rate else 65536
            fast = getattr(self, "_fast", 0) - source.tell()
            while remaining > 0:
                size = step if fast <= 0 else min(65536, fast)
                chunk = source.read(int(min(size, remaining)))
                if not chunk:
                    break
                outputfile.write(chunk)
                remaining -= len(chunk)
                if fast > 0:
                    fast -= len(chunk)
                elif rate:
                    time.sleep(len(chunk) / rate)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the player closed the stream, as it does on seek and stop


def main():
    port = int(sys.argv[1])
    folder = sys.argv[2]
    if len(sys.argv) > 3:
        RangeHandler.request_log = sys.argv[3]
    handler = lambda *a, **k: RangeHandler(*a, directory=folder, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
