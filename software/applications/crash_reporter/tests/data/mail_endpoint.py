"""A stand-in for the mail service's message endpoint, behind the test's TLS front.

Usage: mail_endpoint.py <folder> <mode: accept|refuse|close> <api key>
Prints the port it listens on (127.0.0.1), then serves until it is ended. Every accepted
post is stored as <folder>/request_<n>.body with its content type in request_<n>.type.
"""
import base64
import http.server
import os
import sys

folder, mode, key = sys.argv[1], sys.argv[2], sys.argv[3]
expected = "Basic " + base64.b64encode(("api:" + key).encode()).decode()
count = 0


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        global count
        if mode == "close":
            self.close_connection = True
            self.connection.close()
            return
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        if mode == "refuse" or self.headers.get("Authorization") != expected:
            self.send_response(401)
            self.send_header("WWW-Authenticate", 'Basic realm="mail"')
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        count += 1
        base = os.path.join(folder, "request_%d" % count)
        with open(base + ".body", "wb") as f:
            f.write(body)
        with open(base + ".type", "w") as f:
            f.write(self.headers.get("Content-Type", ""))
        with open(base + ".path", "w") as f:
            f.write(self.path)
        answer = b'{"message": "Queued. Thank you."}'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
