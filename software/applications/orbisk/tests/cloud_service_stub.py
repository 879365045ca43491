#!/usr/bin/env python3
"""A stand-in for the cloud service's REST API behind the tests' TLS front.

Usage: cloud_service_stub.py PORT ROUTES_JSON ARRIVALS_LOG

The login, two-factor and current-user requests follow a small account
table. Every other request is answered from the routes file, a JSON object
whose keys are "METHOD /path" or "METHOD /path?query" and whose values give
"status", "body" (JSON, or a text sent as it stands), optional "delay"
seconds, optional "headers" and optional "after": the route then answers
only from that many earlier requests on (a session that expires while in
use); before that the request is served as if the route were not there.
Unknown routes get a JSON:API 404. Each
request's "METHOD /path?query" is appended to the arrivals log as it comes in.

Unless a route takes it over, "GET /file_uploads/sign" signs the string to
sign as the service does, with the S3 peer's test key pair. A route for one of
the account requests (login, two-factor, current user) takes it over too; one
that gives no "status" only holds the request back by its "delay" before the
account table answers.
"""
import hashlib
import hmac
import json
import sys
import threading
import time
from urllib.parse import parse_qs
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PASSWORD = "correct horse"
ONE_TIME_PASSWORD = "123456"
# email -> the two-factor status the login reply reports (None: no member)
ACCOUNTS = {
    "plain@example.test": None,
    "twofactor@example.test": "active",
    "setup@example.test": "needs_setup",
    "capital@example.test": "Active",
    "nouser@example.test": None,
}
USER_ID = "user-7"
# The S3 test peer's key pair; it exists in the tests only.
ACCESS_KEY_ID = "S3RVER"
SECRET_ACCESS_KEY = "S3RVER"


def error_body(*details):
    return {"errors": [{"status": "422", "title": "Unprocessable", "detail": d} for d in details]}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    routes = {}
    arrivals = None
    seen = {}
    seen_lock = threading.Lock()

    def log_message(self, *args):
        pass

    def reply(self, status, body, headers=None, delay=0):
        if delay:
            time.sleep(min(float(delay), 10.0))
        data = body if isinstance(body, (bytes, bytearray)) else (
            body.encode() if isinstance(body, str) else json.dumps(body, separators=(",", ":")).encode())
        try:
            self.send_response(status)
            sent_type = False
            for name, value in (headers or {}).items():
                self.send_header(name, value)
                sent_type = sent_type or name.lower() == "content-type"
            if not sent_type:
                self.send_header("Content-Type", "application/vnd.api+json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        try:
            return json.loads(raw.decode() or "null")
        except ValueError:
            return None

    def token(self):
        value = self.headers.get("Authorization") or ""
        return value[len("Bearer "):] if value.startswith("Bearer ") else None

    def login(self):
        body = self.body() or {}
        email = body.get("email") if isinstance(body, dict) else None
        if email not in ACCOUNTS or body.get("password") != PASSWORD:
            return self.reply(401, error_body("Invalid email or password"))
        # A token that still waits for the second factor, or a session's.
        if email == "nouser@example.test":
            token = "broken-token"
        elif ACCOUNTS[email] in ("active", "needs_setup"):
            token = "login-token"
        else:
            token = "session-token"
        meta = {"token": token}
        if ACCOUNTS[email] is not None:
            meta["two_factor_status"] = ACCOUNTS[email]
        self.reply(200, {"meta": meta})

    def two_factor(self):
        body = self.body() or {}
        if self.token() != "login-token":
            return self.reply(401, error_body("Not logged in"))
        if not isinstance(body, dict) or body.get("one_time_password") != ONE_TIME_PASSWORD:
            return self.reply(422, error_body("Invalid one-time password"))
        self.reply(200, {"meta": {"token": "session-token"}})

    def current_user(self):
        token = self.token()
        if token == "broken-token":
            return self.reply(500, "<html>Internal Server Error</html>", {"Content-Type": "text/html"})
        if token not in ("session-token", "renewed-token"):
            return self.reply(401, error_body("Not logged in"))
        self.reply(200, {"data": {"id": USER_ID, "type": "users"}})

    def sign(self, query):
        if self.token() not in ("session-token", "renewed-token"):
            return self.reply(401, error_body("Not logged in"))
        params = parse_qs(query, keep_blank_values=True)
        to_sign = params.get("to_sign", [""])[0]
        when = params.get("datetime", [""])[0]
        lines = to_sign.split("\n")
        scope = lines[2].split("/") if len(lines) == 4 else []
        if len(lines) != 4 or lines[1] != when or len(scope) != 4 or scope[0] != when[:8]:
            return self.reply(422, error_body("Bad string to sign"))
        key = ("AWS4" + SECRET_ACCESS_KEY).encode()
        for part in scope:
            key = hmac.new(key, part.encode(), hashlib.sha256).digest()
        signature = hmac.new(key, to_sign.encode(), hashlib.sha256).hexdigest()
        self.reply(200, {"data": {"type": "signatures",
                                  "attributes": {"signature": signature, "accessKeyId": ACCESS_KEY_ID}}})

    def routed(self, key):
        entry = self.routes.get(key)
        if entry is None:
            return None
        with self.seen_lock:
            count = self.seen.get(key, 0)
            self.seen[key] = count + 1
        return entry if count >= int(entry.get("after", 0)) else None

    def route(self, method):
        with open(self.arrivals, "a") as log:
            log.write(method + " " + self.path + "\n")
        path, _, query = self.path.partition("?")
        if method == "GET" and path == "/file_uploads/sign":
            entry = self.routed("GET " + path)
            if entry is None:
                return self.sign(query)
            return self.reply(entry.get("status", 200), entry.get("body", {}), entry.get("headers"),
                              entry.get("delay", 0))
        account = {("POST", "/authenticate"), ("POST", "/two_factor_authenticate"), ("GET", "/users/current")}
        if (method, path) in account:
            entry = self.routed(method + " " + path)
            if entry is not None and "status" not in entry:
                time.sleep(min(float(entry.get("delay", 0)), 10.0))
            elif entry is not None:
                if method == "POST":
                    self.body()
                return self.reply(entry["status"], entry.get("body", {}), entry.get("headers"),
                                  entry.get("delay", 0))
        if method == "POST" and path == "/authenticate":
            return self.login()
        if method == "POST" and path == "/two_factor_authenticate":
            return self.two_factor()
        if method == "GET" and path == "/users/current":
            return self.current_user()
        if method in ("POST", "PUT"):
            self.body()
        entry = self.routed(method + " " + self.path) or self.routed(method + " " + path)
        if entry is None:
            return self.reply(404, error_body("Not found"))
        self.reply(entry.get("status", 200), entry.get("body", {}), entry.get("headers"), entry.get("delay", 0))

    def do_GET(self):
        self.route("GET")

    def do_POST(self):
        self.route("POST")

    def do_PUT(self):
        self.route("PUT")

    def do_DELETE(self):
        self.route("DELETE")


def main():
    port = int(sys.argv[1])
    with open(sys.argv[2]) as f:
        Handler.routes = json.load(f)
    Handler.arrivals = sys.argv[3]
    server = ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    print("listening", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
