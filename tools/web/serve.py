#!/usr/bin/env python3
"""Serves the installed page (make serve-web) on 127.0.0.1 as a web server should serve a game.

Each file goes out with its own Content-Type; a request that accepts brotli or gzip gets the
FILE.br or FILE.gz the install made beside FILE (Content-Encoding), and every answer for a file
that has such a copy says Vary: Accept-Encoding, so that a cache keeps the two apart. Answers
carry Cache-Control: no-cache: the browser asks again each visit (a 304 when nothing changed),
and the page's service worker is what works offline.

    serve.py [--port PORT] [--directory DIR]

Port 0 takes a free port. The first line on standard output is the address served
("http://127.0.0.1:PORT/"). Ctrl+C or SIGTERM ends it.
"""

import argparse
import email.utils
import http.server
import os
import signal
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".css": "text/css; charset=utf-8",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".webm": "video/webm",
    ".ttf": "font/ttf",
    ".txt": "text/plain; charset=utf-8",
}
# The compressed copies, the better first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted_encodings(header):
    """The codings an Accept-Encoding header allows (q above 0), lower case."""
    allowed = set()
    for part in (header or "").split(","):
        fields = [field.strip() for field in part.split(";")]
        if not fields[0]:
            continue
        quality = 1.0
        for field in fields[1:]:
            name, _, value = field.partition("=")
            if name.strip().lower() == "q":
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if quality > 0:
            allowed.add(fields[0].lower())
    return allowed


class Handler(http.server.SimpleHTTPRequestHandler):
    # A client that sends nothing for this long loses its connection. The request line (64 kB)
    # and the header count (100) are bounded by http.server itself.
    timeout = 30

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not urllib.parse.urlsplit(self.path).path.endswith("/"):
                return super().send_head()  # the redirect to the folder's address
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        allowed = accepted_encodings(self.headers.get("Accept-Encoding"))
        if "*" in allowed:
            allowed.update(name for name, _ in ENCODINGS)
        served, encoding, has_copies = path, None, False
        for name, suffix in ENCODINGS:
            if os.path.isfile(path + suffix):
                has_copies = True
                if encoding is None and name in allowed:
                    served, encoding = path + suffix, name
        try:
            body = open(served, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        stat = os.fstat(body.fileno())
        modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        if self.headers.get("If-Modified-Since") == modified:
            body.close()
            self.send_response(304)
            if has_copies:
                self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return None
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1].lower(),
                                                   "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if has_copies:
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", modified)
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return body

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        if os.environ.get("VUMO_SERVE_QUIET") != "1":
            super().log_message(format, *args)


class Server(http.server.ThreadingHTTPServer):
    # The end never waits for a connection still open.
    daemon_threads = True
    block_on_close = False


def main():
    parser = argparse.ArgumentParser(description="Serves the installed page on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--directory", default=".")
    options = parser.parse_args()
    if not os.path.isfile(os.path.join(options.directory, "index.html")):
        print(f"serve.py: {options.directory} holds no index.html (make web installs it)",
              file=sys.stderr)
        return 1
    directory = os.path.abspath(options.directory)
    # SIGTERM and SIGINT end the server, also where SIGINT came ignored (a shell's background job).
    def stop(*_):
        raise KeyboardInterrupt()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    try:
        server = Server(
            ("127.0.0.1", options.port),
            lambda *args: Handler(*args, directory=directory))
    except OSError as error:
        print(f"serve.py: cannot listen on 127.0.0.1:{options.port}: {error}", file=sys.stderr)
        return 1
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever(poll_interval=0.25)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
