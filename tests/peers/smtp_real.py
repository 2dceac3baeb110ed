#!/usr/bin/env python3
"""A real SMTP server for the mail tests, and the reader of what it received.

serve CERT KEY USER PASSWORD FOLDER
    aiosmtpd on 127.0.0.1 offering STARTTLS (CERT and KEY, made by the test) and
    AUTH (only USER with PASSWORD). Prints "PORT <n>" once it listens; every
    message it accepts is written to FOLDER as <n>.eml (the data as received)
    and <n>.json (the envelope, whether it came over TLS, who logged in). It
    stops when its standard input closes.

parse FILE
    Reads a message with Python's own email parser and prints, as JSON, its
    subject, From, To and Cc addresses, its other headers' names, and every
    leaf part: content type, file name and the decoded bytes in base64.
"""

import asyncio
import base64
import email
import email.policy
import json
import os
import socket
import ssl
import sys


def serve(cert, key, user, password, folder):
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword

    class Handler:
        def __init__(self):
            self.count = 0

        async def handle_DATA(self, server, session, envelope):
            self.count += 1
            base = os.path.join(folder, str(self.count))
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content or envelope.content)
            auth = getattr(session, "auth_data", None)
            login = (auth.login.decode("utf-8", "replace")
                     if isinstance(auth, LoginPassword) else None)
            with open(base + ".json", "w", encoding="utf-8") as f:
                json.dump({"mail_from": envelope.mail_from,
                           "rcpt_tos": envelope.rcpt_tos,
                           "tls": session.ssl is not None,
                           "authenticated": bool(session.authenticated),
                           "login": login}, f)
            return "250 OK"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == user.encode()
              and auth_data.password == password.encode())
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    with socket.socket() as s:  # a free port; the controller needs a fixed one
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    controller = Controller(Handler(), hostname="127.0.0.1", port=port,
                            tls_context=context, require_starttls=False,
                            authenticator=authenticator, auth_require_tls=False,
                            auth_exclude_mechanism=["CRAM-MD5"])
    controller.start()
    print("PORT", port, flush=True)
    try:
        sys.stdin.read()
    finally:
        controller.stop()


def parse(path):
    with open(path, "rb") as f:
        msg = email.message_from_binary_file(f, policy=email.policy.default)

    def addresses(name):
        header = msg.get(name)
        if header is None:
            return []
        return [a.addr_spec for a in header.addresses]

    parts = []
    for part in msg.walk():
        if part.is_multipart():
            continue
        parts.append({"type": part.get_content_type(),
                      "filename": part.get_filename(),
                      "data": base64.b64encode(part.get_payload(decode=True) or b"").decode()})
    json.dump({"subject": str(msg.get("Subject", "")),
               "from": addresses("From"),
               "to": addresses("To"),
               "cc": addresses("Cc"),
               "headers": list(msg.keys()),
               "x_mailer": str(msg.get("X-Mailer", "")),
               "parts": parts}, sys.stdout)


if __name__ == "__main__":
    if len(sys.argv) == 7 and sys.argv[1] == "serve":
        serve(*sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "parse":
        parse(sys.argv[2])
    else:
        sys.exit(__doc__)
