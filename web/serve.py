#!/usr/bin/python3
# Serves the built page (plain static files) with the headers that make it cross-origin isolated:
# HTTP on every address (127.0.0.1 is a secure context), and HTTPS with a self-signed certificate for
# phones on the LAN (browsers give AudioWorklet and SharedArrayBuffer only to secure contexts).
import argparse
import functools
import http.server
import os
import socket
import ssl
import subprocess
import sys
import threading


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".ttf": "font/ttf", ".html": "text/html; charset=utf-8"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


def lan_address():
    """The address other machines on the network reach this one at (no packet is sent)."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        try:
            s.connect(("10.255.255.255", 1))
            return s.getsockname()[0]
        except OSError:
            return None


def certificate(folder, address):
    """A self-signed certificate for this machine's names, made once with openssl."""
    os.makedirs(folder, exist_ok=True)
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    if not (os.path.exists(cert) and os.path.exists(key)):
        names = f"DNS:localhost,IP:127.0.0.1" + (f",IP:{address}" if address else "")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "3650",
                        "-subj", "/CN=guzheng", "-addext", f"subjectAltName={names}",
                        "-keyout", key, "-out", cert], check=True, capture_output=True)
    return cert, key


def server(root, host, port, verbose, tls=None):
    handler = functools.partial(Handler, directory=root)
    httpd = http.server.ThreadingHTTPServer((host, port), handler)
    httpd.verbose = verbose
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*tls)
        httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
    return httpd


def main():
    parser = argparse.ArgumentParser(description="Serve the built page.")
    parser.add_argument("root", help="the built folder (site/)")
    parser.add_argument("--port", type=int, default=8000, help="HTTP port (HTTPS takes the next one)")
    parser.add_argument("--host", default="0.0.0.0", help="address to listen on")
    parser.add_argument("--no-tls", action="store_true", help="HTTP only")
    parser.add_argument("--cert-dir", help="where the self-signed certificate is kept")
    parser.add_argument("--verbose", action="store_true", help="log every request")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.root, "index.html")):
        sys.exit(f"no index.html in {args.root}: build the page first (scripts/web.sh)")
    plain = server(args.root, args.host, args.port, args.verbose)
    servers = [plain]
    print(f"Serving {args.root}")
    print(f"  on this machine:  http://127.0.0.1:{args.port}/")
    address = lan_address()
    if not args.no_tls:
        tls = certificate(args.cert_dir or os.path.join(args.root, "..", "cert"), address)
        servers.append(server(args.root, args.host, args.port + 1, args.verbose, tls))
        if address:
            print(f"  on the network:   https://{address}:{args.port + 1}/  "
                  "(self-signed: accept the browser's warning once)")
    elif address:
        print(f"  on the network:   http://{address}:{args.port}/  (no sound or threads outside a secure context)")
    sys.stdout.flush()
    for s in servers[1:]:
        threading.Thread(target=s.serve_forever, daemon=True).start()
    try:
        plain.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
