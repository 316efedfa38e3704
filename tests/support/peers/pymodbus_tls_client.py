#!/usr/bin/python3
"""A pymodbus Modbus/TCP Security client (ModbusTlsClient) for tests.

    pymodbus_tls_client.py --port N --ca FILE --cert FILE --key FILE [--unit N]
                           --op read:ADDR:COUNT|write:ADDR:VALUE [--op ...]

It checks the server's certificate against the CA and shows its own; frames
are MBAP, as Modbus/TCP Security has them. Reads holding registers and
writes single registers in the order given, one line each: "OK v v ..."
(a write: "OK"), "EXC code" for an exception answer, or "ERR text".
"""
import argparse
import logging
import socket
import ssl

from pymodbus.client import ModbusTlsClient
from pymodbus.pdu import ExceptionResponse
from pymodbus.transaction import ModbusSocketFramer


def tls_context(args):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.check_hostname = False
    context.verify_mode = ssl.CERT_REQUIRED
    context.load_verify_locations(cafile=args.ca)
    context.load_cert_chain(certfile=args.cert, keyfile=args.key)
    return context


class TlsClient(ModbusTlsClient):
    """pymodbus 3.0's client reads a socket that select() finds readable
    without blocking. A TLS 1.3 record that carries no data (a session
    ticket, which OpenSSL servers send after the handshake) makes such a read
    fail; this one reads blocking, within the client's time-out."""

    def recv(self, size):
        if not self.socket:
            return super().recv(size)
        self.socket.settimeout(self.params.timeout)
        data = b""
        try:
            while not data or (size and len(data) < size):
                chunk = self.socket.recv(size - len(data) if size else 4096)
                if not chunk:
                    break
                data += chunk
        except (socket.timeout, ssl.SSLError):
            pass
        return data


def report(reply, values):
    if isinstance(reply, ExceptionResponse):
        print(f"EXC {reply.exception_code}", flush=True)
    elif reply.isError():
        print(f"ERR {reply}", flush=True)
    else:
        print(("OK " + " ".join(str(value) for value in values)).strip(), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--ca", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--unit", type=int, default=1)
    parser.add_argument("--op", action="append", default=[])
    args = parser.parse_args()
    logging.basicConfig(level=logging.CRITICAL)

    client = TlsClient("127.0.0.1", port=args.port, framer=ModbusSocketFramer, sslctx=tls_context(args),
                             timeout=3, retries=0)
    if not client.connect():
        print("ERR connect", flush=True)
        return
    try:
        for item in args.op:
            kind, address, number = item.split(":")
            if kind == "read":
                reply = client.read_holding_registers(int(address), int(number), slave=args.unit)
                report(reply, getattr(reply, "registers", []))
            else:
                report(client.write_register(int(address), int(number), slave=args.unit), [])
    except Exception as error:  # a refused handshake surfaces here
        print(f"ERR {error}", flush=True)
    client.close()


if __name__ == "__main__":
    main()
