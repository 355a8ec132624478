#!/usr/bin/env python3
"""Servers on localhost for the online tests; each writes its port to PORTFILE.

  servers.py http ROOT PORTFILE
      serves the files of ROOT, and besides them:
        /stall/NAME    200 with a long body of which only a few bytes come
        /huge/NAME     100 MB with its length announced
        /chunked/NAME  100 MB in chunks, no length announced
        /loop/NAME     a redirect to itself, for ever
        /moved/PATH    a redirect to /PATH
        /ftp/NAME      a redirect to an ftp address
  servers.py smtp OUTDIR PORTFILE [accept|reject|stall]
      an SMTP server (aiosmtpd); every accepted message is written as
      OUTDIR/N.eml with its envelope in OUTDIR/N.env (MAIL FROM, then RCPT TO);
      reject answers DATA with 554, stall never answers DATA.
"""
import asyncio
import os
import sys
import time
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

HUGE = 100 * 1024 * 1024


def write_port(portfile, port):
    tmp = portfile + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.replace(tmp, portfile)


class Handler(SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def redirect(self, where):
        self.send_response(302)
        self.send_header("Location", where)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        path = self.path
        try:
            if path.startswith("/stall/"):
                self.send_response(200)
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(b"[Saifuna2]\r\n")
                self.wfile.flush()
                time.sleep(120)
            elif path.startswith("/huge/"):
                self.send_response(200)
                self.send_header("Content-Length", str(HUGE))
                self.end_headers()
                block = b"0" * 65536
                for _ in range(HUGE // len(block)):
                    self.wfile.write(block)
            elif path.startswith("/chunked/"):
                self.send_response(200)
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                block = b"0" * 65536
                chunk = b"%x\r\n" % len(block) + block + b"\r\n"
                for _ in range(HUGE // len(block)):
                    self.wfile.write(chunk)
                self.wfile.write(b"0\r\n\r\n")
            elif path.startswith("/loop/"):
                self.redirect(path)
            elif path.startswith("/moved/"):
                self.redirect(path[len("/moved"):])
            elif path.startswith("/ftp/"):
                self.redirect("ftp://127.0.0.1/" + path[len("/ftp/"):])
            else:
                super().do_GET()
        except (BrokenPipeError, ConnectionResetError):
            pass


def serve_http(root, portfile):
    server = ThreadingHTTPServer(("127.0.0.1", 0), partial(Handler, directory=root))
    server.daemon_threads = True
    write_port(portfile, server.server_address[1])
    server.serve_forever()


def serve_smtp(outdir, portfile, mode):
    from aiosmtpd.smtp import SMTP

    class Store:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            if mode == "reject":
                return "554 Transaction failed: test server refuses"
            if mode == "stall":
                await asyncio.sleep(120)
            Store.count += 1
            base = os.path.join(outdir, str(Store.count))
            with open(base + ".env", "w") as f:
                f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
            with open(base + ".eml.tmp", "wb") as f:
                f.write(envelope.original_content)
            os.replace(base + ".eml.tmp", base + ".eml")
            return "250 Message accepted for delivery"

    async def main():
        loop = asyncio.get_running_loop()
        handler = Store()
        server = await loop.create_server(
            lambda: SMTP(handler, hostname="localhost", enable_SMTPUTF8=False), "127.0.0.1", 0)
        write_port(portfile, server.sockets[0].getsockname()[1])
        await server.serve_forever()

    asyncio.run(main())


if __name__ == "__main__":
    kind = sys.argv[1]
    if kind == "http":
        serve_http(sys.argv[2], sys.argv[3])
    elif kind == "smtp":
        serve_smtp(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else "accept")
    else:
        sys.exit("unknown server kind " + kind)
