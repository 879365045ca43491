#!/usr/bin/env python3
"""Serves release feeds from a folder on 127.0.0.1 for the feed checker tests.

Prints the port, then serves until its standard input closes or 60 s pass
(or as many seconds as a second argument gives).
Paths: /feeds/<name> a file of the folder, /<name> the same (where a
program looks for its feed at the server's root), /redirect/<name> a 302 to it,
/short a reply cut short, /big 5 MB, /endless a feed that goes on until the
client leaves or the server stops, /elsewhere/<scheme> a 302 to an address
of that scheme.
"""
import http.server
import os
import sys
import threading
import time

folder = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_body(self, body, length=None):
        self.send_response(200)
        self.send_header("Content-Type", "application/xml")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path.startswith("/feeds/"):
            path = os.path.join(folder, os.path.basename(self.path))
            if not os.path.isfile(path):
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            with open(path, "rb") as f:
                self.send_body(f.read())
        elif self.path.startswith("/redirect/"):
            self.send_response(302)
            self.send_header("Location", "/feeds/" + os.path.basename(self.path))
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path == "/short":
            self.send_body(b"<releases><release version=\"9.0.0\">", length=4000)
            self.wfile.flush()
            self.close_connection = True
        elif self.path == "/big":
            head = (b"<releases><release version=\"2.1.5\"><platform os=\"win32\">"
                    b"<downloadpage>http://127.0.0.1/p</downloadpage></platform></release>")
            filler = b"<message version=\"1\">" + b"x" * 1000 + b"</message>"
            body = head + filler * 5200 + b"<release version=\"2.1.9\"><platform os=\"win32\"/></release></releases>"
            self.send_body(body)
        elif self.path == "/endless":
            self.send_response(200)
            self.send_header("Content-Type", "application/xml")
            self.end_headers()
            self.wfile.write(b"<releases><release version=\"2.1.6\"><platform os=\"win32\">"
                             b"<downloadpage>http://127.0.0.1/p</downloadpage></platform></release>")
            filler = (b"<message>" + b"x" * 1000 + b"</message>") * 64
            # Paced, so that a client that keeps it all grows slowly.
            try:
                while not stopping.is_set():
                    self.wfile.write(filler)
                    time.sleep(0.01)
            except OSError:
                pass
            self.close_connection = True
        elif self.path.startswith("/elsewhere/"):
            scheme = os.path.basename(self.path)
            target = {"file": "file:///etc/hostname", "ftp": "ftp://127.0.0.1:9/feed.xml",
                      "javascript": "javascript:alert(1)"}[scheme]
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path.count("/") == 1 and os.path.isfile(os.path.join(folder, self.path[1:])):
            with open(os.path.join(folder, self.path[1:]), "rb") as f:
                self.send_body(f.read())
        else:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()


stopping = threading.Event()
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_port, flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
done = threading.Event()
threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
done.wait(float(sys.argv[2]) if len(sys.argv) > 2 else 60)
stopping.set()
server.shutdown()
