#!/usr/bin/env python3
"""The web site of the update check tests, on 127.0.0.1 only.

Usage: UpdateServer.py FOLDER LOG [CERTIFICATE]
Serves the files of FOLDER; a missing file is 404; any path under /silent/
is accepted and never answered. Every request's path and query go to LOG, one
line each. With CERTIFICATE (a PEM file holding the certificate and its
key) it speaks HTTPS. The port goes to standard output once the server
listens.
"""
import http.server
import os
import ssl
import sys
import threading

folder, log = sys.argv[1], sys.argv[2]
certificate = sys.argv[3] if len(sys.argv) > 3 else None
log_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with log_lock, open(log, "a") as out:
            out.write(self.path + "\n")
        name = self.path.split("?", 1)[0]
        if name.startswith("/silent/"):
            threading.Event().wait()  # until the test ends the server
        path = os.path.join(folder, os.path.basename(name))
        if not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if certificate:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate)
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
