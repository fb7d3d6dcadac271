#!/usr/bin/python3
# The page's development server (web/serve.py) as a client on this machine meets it: what it serves
# and refuses, precompressed files, an idle connection to its HTTPS port, the LAN's plain HTTP sent on
# to HTTPS, and when its certificate is made again. Run by ctest; the server runs on free ports.
import http.client
import importlib.util
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "..", "web", "serve.py")
spec = importlib.util.spec_from_file_location("serve", SERVE)
serve = importlib.util.module_from_spec(spec)
spec.loader.exec_module(serve)


def free_port_pair():
    """A port whose next one is free too, on every address."""
    for _ in range(50):
        with socket.socket() as s:
            s.bind(("0.0.0.0", 0))
            port = s.getsockname()[1]
        try:
            with socket.socket() as a, socket.socket() as b:
                a.bind(("0.0.0.0", port))
                b.bind(("0.0.0.0", port + 1))
            return port
        except OSError:
            continue
    raise RuntimeError("no two free ports in a row")


class Site:
    """A small built site, with planted links and folders beside it, and the server running on it."""

    def __init__(self, tls):
        self.work = tempfile.TemporaryDirectory()
        w = self.work.name
        self.root = os.path.join(w, "site")
        os.makedirs(os.path.join(self.root, "fonts"))
        os.makedirs(os.path.join(self.root, "empty"))
        self.write("index.html", b"<!doctype html><title>page</title>" + b" " * 2000)
        self.write("index.js", b"var x = 1;\n" * 300)
        self.write("index.js.gz", b"gzip bytes")
        self.write("index.js.br", b"brotli bytes")
        self.write("fonts/a.ttf", b"font")
        with open(os.path.join(w, "secret.txt"), "w") as f:
            f.write("private")
        os.symlink(os.path.join(w, "secret.txt"), os.path.join(self.root, "secret.txt"))
        os.symlink("/etc", os.path.join(self.root, "etc"))
        os.symlink("index.js", os.path.join(self.root, "alias.js"))  # stays inside: served
        os.mkfifo(os.path.join(self.root, "pipe.js"))
        self.port = free_port_pair()
        args = [sys.executable, SERVE, self.root, "--port", str(self.port), "--cert-dir", os.path.join(w, "cert")]
        if not tls:
            args += ["--no-tls", "--host", "0.0.0.0"]  # an old caller's --host leaves plain HTTP on 127.0.0.1
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.banner = ""
        deadline = time.time() + 30
        while "on this machine" not in self.banner or (tls and "cert" not in self.banner and "network" not in self.banner):
            line = self.process.stdout.readline()
            if not line or time.time() > deadline:
                raise RuntimeError("the server did not start: " + self.banner + self.process.stderr.read())
            self.banner += line
        self.wait_listening(("127.0.0.1", self.port))
        if tls:
            self.wait_listening(("127.0.0.1", self.port + 1))

    def write(self, rel, data):
        with open(os.path.join(self.root, rel), "wb") as f:
            f.write(data)

    @staticmethod
    def wait_listening(address):
        for _ in range(100):
            try:
                socket.create_connection(address, timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)

    def get(self, path, headers=None, method="GET", port=None, host="127.0.0.1"):
        c = http.client.HTTPConnection(host, port or self.port, timeout=10)
        c.request(method, path, headers=headers or {})
        r = c.getresponse()
        body = r.read()
        c.close()
        return r.status, dict((k.lower(), v) for k, v in r.getheaders()), body

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        self.process.stdout.close()
        self.process.stderr.close()
        self.work.cleanup()


class PlainHttp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site(tls=False)

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def test_serves_the_page_under_its_own_path(self):
        status, headers, body = self.site.get("/guzheng/")
        self.assertEqual(status, 200)
        self.assertIn(b"<title>page</title>", body)
        self.assertEqual(headers["cross-origin-opener-policy"], "same-origin")
        self.assertEqual(headers["cross-origin-embedder-policy"], "require-corp")
        self.assertTrue(headers["content-type"].startswith("text/html"))
        status, headers, body = self.site.get("/service-worker.js")  # where older builds kept their worker
        self.assertEqual(status, 200)
        self.assertIn(b"unregister()", body)
        for path, to in (("/", "/guzheng/"), ("/?log=all", "/guzheng/?log=all"), ("/guzheng", "/guzheng/")):
            status, headers, _ = self.site.get(path)
            self.assertEqual((status, headers.get("location")), (302, to), path)

    def test_refuses_what_is_not_a_file_of_the_site(self):
        cases = [
            ("/other.html", 404),             # outside the page's path
            ("/index.html", 404),
            ("/guzheng/no/such/file", 404),
            ("/guzheng/secret.txt", 404),     # a link out of the site
            ("/guzheng/etc/passwd", 404),     # a linked folder out of the site
            ("/guzheng/etc/", 404),
            ("/guzheng/empty/", 404),         # a folder: never listed
            ("/guzheng/fonts", 404),
            ("/guzheng/pipe.js", 404),        # not a regular file
            ("/guzheng/../secret.txt", 404),
            ("/guzheng/%2e%2e/secret.txt", 404),
            ("/guzheng/fonts/..%2f..%2fsecret.txt", 404),
            ("/guzheng/index.js%00.png", 400),
            ("/guzheng/%00", 400),
        ]
        for path, code in cases:
            status, _, body = self.site.get(path)
            self.assertEqual(status, code, path)
            self.assertNotIn(b"private", body, path)
            self.assertNotIn(b"Traceback", body, path)
        status, _, body = self.site.get("/guzheng/alias.js", {"Accept-Encoding": "identity"})
        self.assertEqual((status, body[:10]), (200, b"var x = 1;"))  # a link that stays inside
        self.assertEqual(self.site.get("/guzheng/index.js", method="POST")[0], 501)
        self.assertEqual(self.site.get("/guzheng/index.js")[0], 200)  # still serving after all that

    def test_precompressed_copies_by_what_the_browser_takes(self):
        cases = [
            ("gzip, deflate, br", "br", b"brotli bytes"),
            ("gzip", "gzip", b"gzip bytes"),
            ("br;q=0, gzip;q=0.5", "gzip", b"gzip bytes"),
            ("", None, b"var x = 1;\n" * 300),
        ]
        for accept, encoding, body in cases:
            status, headers, got = self.site.get("/guzheng/index.js", {"Accept-Encoding": accept})
            self.assertEqual((status, headers.get("content-encoding"), got), (200, encoding, body), accept)
            self.assertEqual(headers["vary"], "Accept-Encoding")
            self.assertTrue(headers["content-type"].startswith("text/javascript"))
        _, headers, _ = self.site.get("/guzheng/fonts/a.ttf", {"Accept-Encoding": "gzip, br"})
        self.assertNotIn("content-encoding", headers)  # no copy: the file as it is

    def test_revalidation_answers_not_modified(self):
        _, headers, _ = self.site.get("/guzheng/index.js", {"Accept-Encoding": "gzip"})
        status, again, body = self.site.get("/guzheng/index.js", {"Accept-Encoding": "gzip", "If-None-Match": headers["etag"]})
        self.assertEqual((status, body), (304, b""))
        self.assertNotIn("content-length", again)  # it would stand for the cached copy's length
        status, _, _ = self.site.get("/guzheng/index.js", {"If-None-Match": headers["etag"]})
        self.assertEqual(status, 200)  # another coding, another tag

    def test_plain_http_is_not_on_the_lan_whatever_the_host_option_says(self):
        address = serve.lan_address()
        if not address:
            self.skipTest("this machine has no LAN address")
        with self.assertRaises(OSError):
            socket.create_connection((address, self.site.port), timeout=2).close()


class Https(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site(tls=True)
        cls.client = ssl.create_default_context()
        cls.client.check_hostname = False
        cls.client.verify_mode = ssl.CERT_NONE

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def https_get(self, path):
        c = http.client.HTTPSConnection("127.0.0.1", self.site.port + 1, timeout=5, context=self.client)
        c.request("GET", path)
        r = c.getresponse()
        body = r.read()
        c.close()
        return r.status, body

    def test_idle_connections_do_not_block_others(self):
        idle = [socket.create_connection(("127.0.0.1", self.site.port + 1)) for _ in range(5)]
        half = socket.create_connection(("127.0.0.1", self.site.port + 1))
        half.sendall(b"\x16\x03\x01")  # the start of a ClientHello, never finished
        try:
            started = time.monotonic()
            self.assertEqual(self.https_get("/guzheng/")[0], 200)
            self.assertLess(time.monotonic() - started, 4)
            self.assertEqual(self.site.get("/guzheng/")[0], 200)
        finally:
            for s in idle + [half]:
                s.close()

    def test_lan_http_leads_to_https(self):
        address = serve.lan_address()
        if not address:
            self.skipTest("this machine has no LAN address")
        status, headers, _ = self.site.get("/guzheng/?log=all", host=address)
        self.assertEqual(status, 308)
        self.assertEqual(headers["location"], f"https://{address}:{self.site.port + 1}/guzheng/?log=all")
        self.assertEqual(self.site.get("/guzheng/")[0], 200)  # 127.0.0.1 still serves the page itself


def read(path):
    with open(path) as f:
        return f.read()


class Certificate(unittest.TestCase):
    def make(self, folder, names, days):
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", str(days), "-subj", "/CN=old",
                        "-addext", f"subjectAltName={names}", "-keyout", os.path.join(folder, "key.pem"),
                        "-out", os.path.join(folder, "cert.pem")], check=True, capture_output=True)

    def test_made_again_when_it_does_not_fit(self):
        cases = [  # (names, days, made again)
            ("DNS:localhost,IP:127.0.0.1,IP:10.1.2.3", 800, False),
            ("DNS:localhost,IP:127.0.0.1,IP:10.9.9.9", 800, True),   # another address
            ("DNS:localhost,IP:127.0.0.1,IP:10.1.2.3", 10, True),    # expires within 30 days
        ]
        for names, days, renewed in cases:
            with tempfile.TemporaryDirectory() as folder:
                self.make(folder, names, days)
                before = read(os.path.join(folder, "cert.pem"))
                cert, key = serve.certificate(folder, "10.1.2.3")
                self.assertEqual(read(cert) != before, renewed, (names, days))
                self.assertTrue(serve.certificate_fits(cert, "10.1.2.3"))
                if renewed:
                    self.assertEqual(os.stat(key).st_mode & 0o077, 0)  # the new key is its owner's only


if __name__ == "__main__":
    unittest.main(verbosity=2)
