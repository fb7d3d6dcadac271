#!/usr/bin/python3
# Serves the built page (plain static files) under its own path, with the headers that make it
# cross-origin isolated: plain HTTP on 127.0.0.1 only (a secure context there), HTTPS with a
# self-signed certificate for phones on the LAN, and plain HTTP from the LAN sent on to the HTTPS
# address. Only regular files inside the site are served; a file's precompressed copy (.br, .gz)
# goes out instead where the browser takes it. Each connection has a thread and timeouts of its own.
import argparse
import email.utils
import http.server
import ipaddress
import os
import socket
import socketserver
import ssl
import stat
import subprocess
import sys
import threading
import urllib.parse

PAGE_PATH = "/guzheng/"    # the page's own path: its service worker's scope
CONNECTION_TIMEOUT = 30.0  # seconds a connection may stay idle (keep-alive included)
HANDSHAKE_TIMEOUT = 10.0   # seconds a TLS handshake may take
CERT_DAYS = 825            # the longest validity iOS accepts for a server certificate
CERT_RENEW_SECONDS = 30 * 86400

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".css": "text/css; charset=utf-8",
         ".wasm": "application/wasm", ".data": "application/octet-stream", ".json": "application/json",
         ".webmanifest": "application/manifest+json", ".png": "image/png", ".ttf": "font/ttf", ".txt": "text/plain; charset=utf-8",
         ".mp3": "audio/mpeg", ".wav": "audio/wav", ".svg": "image/svg+xml", ".ico": "image/x-icon"}
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))  # preferred first
# Served at /service-worker.js, where builds before the page had its own path put their worker: it
# unregisters itself and reloads the pages it held, so a browser that knew the old address is not
# left with the old page there for good.
RETIRED_WORKER = b"""self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.registration.unregister()
    .then(() => self.clients.matchAll({type: 'window'}))
    .then((clients) => clients.forEach((c) => c.navigate(c.url)))));
"""


def accepted_encodings(header):
    """The content codings an Accept-Encoding header takes (q=0 refuses one)."""
    taken = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            key, _, value = p.strip().partition("=")
            if key == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            taken.add(name.strip().lower())
    return taken


def site_file(root, rel):
    """The open regular file at `rel` inside `root` with its stat, or None: nothing outside the site (a
    symbolic link is followed only while it stays inside), no folders, no devices or pipes."""
    path = os.path.realpath(os.path.join(root, rel))
    if os.path.commonpath([root, path]) != root:
        return None
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | getattr(os, "O_CLOEXEC", 0))
    except OSError:
        return None
    info = os.fstat(fd)
    if not stat.S_ISREG(info.st_mode):
        os.close(fd)
        return None
    return os.fdopen(fd, "rb"), info


class PageHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive: the page's many files over few connections
    server_version = "guzheng-serve"
    timeout = CONNECTION_TIMEOUT

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def answer(self, send_body):
        url = urllib.parse.urlsplit(self.path)
        path = urllib.parse.unquote(url.path)
        if "\0" in path or not path.startswith("/"):
            return self.refuse(400, "bad path")
        if path == "/service-worker.js":
            return self.send_bytes(RETIRED_WORKER, TYPES[".js"], send_body)
        if path in ("/", PAGE_PATH.rstrip("/")):
            return self.redirect(PAGE_PATH + (("?" + url.query) if url.query else ""))
        if not path.startswith(PAGE_PATH):
            return self.refuse(404, "not found")
        rel = path[len(PAGE_PATH):]
        if rel == "" or rel.endswith("/"):
            rel += "index.html"
        parts = rel.split("/")
        if any(p in ("", ".", "..") for p in parts):
            return self.refuse(404, "not found")
        found = site_file(self.server.root, rel)
        if not found:
            return self.refuse(404, "not found")
        base, encoding = found, None
        taken = accepted_encodings(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            if name in taken:
                packed = site_file(self.server.root, rel + suffix)
                if packed:
                    found, encoding = packed, name
                    break
        if found is not base:
            base[0].close()
        body, info = found
        with body:
            tag = f'"{info.st_size:x}-{info.st_mtime_ns:x}{"-" + encoding if encoding else ""}"'
            if tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
                # No Content-Length: on a 304 it would stand for the cached body's (Firefox takes it so).
                self.send_response(304)
                self.send_header("ETag", tag)
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(rel)[1].lower(), "application/octet-stream"))
            self.send_header("Content-Length", str(info.st_size))
            self.send_header("ETag", tag)
            self.send_header("Last-Modified", email.utils.formatdate(info.st_mtime, usegmt=True))
            self.send_header("Vary", "Accept-Encoding")
            if encoding:
                self.send_header("Content-Encoding", encoding)
            self.end_headers()
            if send_body:
                while chunk := body.read(1 << 16):
                    self.wfile.write(chunk)

    def send_bytes(self, body, content_type, send_body=True, code=200):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def refuse(self, code, text):
        self.send_bytes((text + "\n").encode(), "text/plain; charset=utf-8", self.command != "HEAD", code)

    def redirect(self, location, code=302):
        self.send_response(code)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def send_error(self, code, message=None, explain=None):
        # The base class's errors (bad request lines, unknown methods, oversized headers), as plain text.
        self.close_connection = True
        try:
            self.refuse(code, message or self.responses.get(code, ("error",))[0])
        except OSError:
            pass

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


class ToHttps(PageHandler):
    """Plain HTTP from the LAN: every request is sent on to the same path over HTTPS."""

    def answer(self, send_body):
        host = self.server.https_host
        self.redirect(f"https://{host}:{self.server.https_port}{self.path if self.path.startswith('/') else '/'}", 308)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    """A thread per connection; with `tls`, the handshake runs in that thread under its own timeout, so
    a client that connects and says nothing holds only its own thread, never the accept loop."""
    daemon_threads = True
    block_on_close = False

    def __init__(self, address, handler, root, verbose, tls=None):
        super().__init__(address, handler)
        self.root = os.path.realpath(root)
        self.verbose = verbose
        self.tls = tls

    def finish_request(self, request, client_address):
        request.settimeout(HANDSHAKE_TIMEOUT)
        if self.tls:
            request = self.tls.wrap_socket(request, server_side=True)  # the handshake, in this thread
        request.settimeout(CONNECTION_TIMEOUT)
        try:
            super().finish_request(request, client_address)
        finally:
            if self.tls:
                request.close()

    def handle_error(self, request, client_address):
        # A client that went away, timed out or failed its handshake: only that connection ends.
        if self.verbose:
            print(f"{client_address[0]}: {sys.exc_info()[1]!r}", file=sys.stderr)


def lan_address():
    """The address other machines on the network reach this one at (no packet is sent)."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        try:
            s.connect(("10.255.255.255", 1))
            address = s.getsockname()[0]
        except OSError:
            return None
    return None if ipaddress.ip_address(address).is_loopback else address


def certificate_fits(cert, address):
    """True when the certificate names `address` (and this machine) and is not close to expiry."""
    try:
        fresh = subprocess.run(["openssl", "x509", "-in", cert, "-noout", "-checkend", str(CERT_RENEW_SECONDS)],
                               capture_output=True).returncode == 0
        names = subprocess.run(["openssl", "x509", "-in", cert, "-noout", "-ext", "subjectAltName"],
                               capture_output=True, text=True).stdout
    except OSError:
        return False
    named = {n.strip() for n in names.replace("\n", ",").split(",")}
    return fresh and "IP Address:127.0.0.1" in named and (not address or f"IP Address:{address}" in named)


def certificate(folder, address):
    """A self-signed certificate for this machine's names, made again when it does not name `address`
    or expires within 30 days. The key is readable by its owner only, and kept outside the site."""
    os.makedirs(folder, mode=0o700, exist_ok=True)
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    if os.path.isfile(cert) and os.path.isfile(key) and certificate_fits(cert, address):
        return cert, key
    names = "DNS:localhost,IP:127.0.0.1" + (f",IP:{address}" if address else "")
    old = os.umask(0o077)
    try:
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", str(CERT_DAYS),
                        "-subj", "/CN=guzheng", "-addext", f"subjectAltName={names}",
                        "-addext", "extendedKeyUsage=serverAuth", "-keyout", key, "-out", cert],
                       check=True, capture_output=True)
    finally:
        os.umask(old)
    print(f"  made a certificate for {names} in {folder}")
    return cert, key


def tls_context(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def main():
    parser = argparse.ArgumentParser(description="Serve the built page.")
    parser.add_argument("root", help="the built folder (site/)")
    parser.add_argument("--port", type=int, default=8000, help="HTTP port on 127.0.0.1 (HTTPS takes the next one)")
    parser.add_argument("--host", default="0.0.0.0",
                        help="address HTTPS listens on (plain HTTP is on 127.0.0.1 only, whatever this says)")
    parser.add_argument("--no-tls", action="store_true", help="HTTP on 127.0.0.1 only: nothing on the LAN")
    parser.add_argument("--cert-dir", help="where the self-signed certificate is kept")
    parser.add_argument("--verbose", action="store_true", help="log every request")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.root, "index.html")):
        sys.exit(f"no index.html in {args.root}: build the page first (scripts/web.sh)")
    servers = [Server(("127.0.0.1", args.port), PageHandler, args.root, args.verbose)]
    print(f"Serving {args.root}")
    print(f"  on this machine:  http://127.0.0.1:{args.port}{PAGE_PATH}")
    address = lan_address()
    if not args.no_tls:
        cert, key = certificate(args.cert_dir or os.path.join(args.root, "..", "cert"), address)
        servers.append(Server((args.host, args.port + 1), PageHandler, args.root, args.verbose, tls_context(cert, key)))
        if address and args.host in ("0.0.0.0", address):
            redirect = Server((address, args.port), ToHttps, args.root, args.verbose)
            redirect.https_host, redirect.https_port = address, args.port + 1
            servers.append(redirect)
            print(f"  on the network:   https://{address}:{args.port + 1}{PAGE_PATH}  "
                  "(self-signed: accept the browser's warning once; http://" f"{address}:{args.port}/ leads there)")
    sys.stdout.flush()
    for s in servers[1:]:
        threading.Thread(target=s.serve_forever, daemon=True).start()
    try:
        servers[0].serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
