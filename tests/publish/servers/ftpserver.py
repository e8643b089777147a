#!/usr/bin/python3
"""A loopback FTP (or explicit FTPS) server for the publishing tests.

ftpserver.py ROOT LOG [--tls CERTDIR] [--readonly] [--port N] [--lifetime SECONDS]
Listens on 127.0.0.1 at a free port (or N, to come back after a stop), prints "PORT <n>" once ready, serves user "veltor"
with password "secret" in ROOT and writes its log to LOG. Ends when its standard input
closes (the test is gone) or after the lifetime.
"""
import argparse, os, sys, threading, time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, TLS_FTPHandler, TLS_DTPHandler
from pyftpdlib.servers import FTPServer
import logging


class SafeClose:
    # A client that vanishes while an upload ends leaves the data channel with its file closed;
    # pyftpdlib then asks that file for its descriptor while it describes the channel, and the
    # ValueError escapes its event loop: the server would take connections and never answer.
    def use_sendfile(self):
        try:
            return super().use_sendfile()
        except ValueError:
            return False


class PlainDataHandler(SafeClose, DTPHandler):
    pass


class DataHandler(SafeClose, TLS_DTPHandler):
    # curl starts the data channel's TLS handshake before it sends the transfer command;
    # pyftpdlib takes a data channel readable that early for a closed one.
    def readable(self):
        if self._ssl_accepting and not self._initialized:
            return True
        return super().readable()


def make_certificate(folder):
    from OpenSSL import crypto
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(int(time.time() * 1000))
    cert.gmtime_adj_notBefore(-60)
    cert.gmtime_adj_notAfter(86400)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.sign(key, "sha256")
    path = os.path.join(folder, "server.pem")
    with open(path, "wb") as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    return path


def main():
    p = argparse.ArgumentParser()
    p.add_argument("root")
    p.add_argument("log")
    p.add_argument("--tls")
    p.add_argument("--readonly", action="store_true")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--lifetime", type=float, default=300)
    a = p.parse_args()

    logging.basicConfig(filename=a.log, level=logging.INFO, format="%(message)s")
    authorizer = DummyAuthorizer()
    authorizer.add_user("veltor", "secret", a.root, perm="elr" if a.readonly else "elradfmwMT")
    if a.tls:
        handler = TLS_FTPHandler
        certificate = os.path.join(a.tls, "server.pem")
        if not os.path.exists(certificate):
            certificate = make_certificate(a.tls)
        handler.certfile = certificate
        handler.tls_control_required = True
        handler.tls_data_required = True
        handler.dtp_handler = DataHandler
    else:
        handler = FTPHandler
        handler.dtp_handler = PlainDataHandler
    handler.authorizer = authorizer
    handler.permit_foreign_addresses = False
    server = FTPServer(("127.0.0.1", a.port), handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)

    def watch():
        sys.stdin.read()
        os._exit(0)
    threading.Thread(target=watch, daemon=True).start()
    threading.Timer(a.lifetime, lambda: os._exit(0)).start()
    try:
        server.serve_forever()
    except BaseException:
        logging.exception("the server's loop stopped")
    # Gone rather than holding the port open with nobody answering.
    os._exit(1)


if __name__ == "__main__":
    main()
