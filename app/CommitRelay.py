#!/usr/bin/env python3
"""A relay between kvz and a PostgreSQL server that loses the answer to a COMMIT.

Usage: CommitRelay.py SERVER_HOST SERVER_PORT ARM_TEXT

Every connection is passed through as it is, until a message from the client holds ARM_TEXT (in
any case); on that connection the next COMMIT goes to the server, which carries it out, and the
relay then cuts the connection before any answer reaches the client: the client cannot know
whether its work was stored. Prints "listening PORT" (a free port of 127.0.0.1) once it takes
connections.
"""
import socket
import struct
import sys
import threading


def pump_server(server, client, state):
    try:
        while True:
            data = server.recv(65536)
            if not data or state["cut"]:
                # The server's answer once the COMMIT went: it was carried out; none of it is passed on.
                state["answered"].set()
                break
            client.sendall(data)
    except OSError:
        pass
    finally:
        for s in (client, server):
            try:
                s.close()
            except OSError:
                pass


def relay(client, host, port, arm):
    server = socket.create_connection((host, port))
    state = {"cut": False, "answered": threading.Event()}
    threading.Thread(target=pump_server, args=(server, client, state), daemon=True).start()
    buf = b""
    started = False
    armed = False
    try:
        while True:
            data = client.recv(65536)
            if not data:
                break
            buf += data
            out = b""
            commit = False
            while True:
                if not started:
                    # Startup, SSL or GSS requests: a length, then the body, no type byte.
                    if len(buf) < 4:
                        break
                    (n,) = struct.unpack("!I", buf[:4])
                    if len(buf) < n:
                        break
                    msg, buf = buf[:n], buf[n:]
                    code = struct.unpack("!I", msg[4:8])[0] if n >= 8 else 0
                    if code not in (80877103, 80877104):  # SSLRequest, GSSENCRequest
                        started = True
                    out += msg
                    continue
                if len(buf) < 5:
                    break
                (n,) = struct.unpack("!I", buf[1:5])
                if len(buf) < n + 1:
                    break
                msg, buf = buf[: n + 1], buf[n + 1 :]
                body = msg[5:].upper()
                if arm.upper().encode() in body:
                    armed = True
                if armed and msg[:1] in (b"Q", b"P") and b"COMMIT" in body and b"SAVEPOINT" not in body:
                    commit = True
                out += msg
            if out:
                if commit:
                    # The COMMIT goes, its answer never comes back.
                    state["cut"] = True
                    server.sendall(out)
                    state["answered"].wait(30)
                    break
                server.sendall(out)
    except OSError:
        pass
    finally:
        for s in (client, server):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            try:
                s.close()
            except OSError:
                pass


def main():
    host, port, arm = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    lsock = socket.socket()
    lsock.bind(("127.0.0.1", 0))
    lsock.listen(16)
    print("listening", lsock.getsockname()[1], flush=True)
    while True:
        client, _ = lsock.accept()
        threading.Thread(target=relay, args=(client, host, port, arm), daemon=True).start()


if __name__ == "__main__":
    main()
