#!/usr/bin/python3
"""A Modbus TCP master whose steps the test gives, one line at a time on its
standard input, so a test can act between its connecting and its first
request: pymodbus's asynchronous client, plain or TLS, or Python's ssl with
MBAP frames (--raw), whose handshake then waits for the first read.

    pymodbus_stepped_client.py --port N [--tls --ca FILE --cert FILE --key FILE] [--raw]

Steps and what each prints:
    connect             CONNECTED, or CLOSED when the server ended the
                        connection in its handshake
    read ADDR COUNT     OK v v ..., EXC code, CLOSED when the connection
                        ended before the answer, or ERR text (a time-out)
    close               CLOSED
    churn TRIES PAUSE_MS ADDR
                        TRIES times connect, read one register at ADDR and
                        close, PAUSE_MS apart: "TRY n " and what the read
                        printed (or the connect's CLOSED), then DONE
The client never connects again by itself: a connection the server ended
is one the test must see.
"""
import argparse
import asyncio
import logging
import socket
import ssl
import struct
import sys

from pymodbus.client import AsyncModbusTcpClient, AsyncModbusTlsClient
from pymodbus.exceptions import ConnectionException
from pymodbus.pdu import ExceptionResponse
from pymodbus.transaction import ModbusSocketFramer

# The client context of the TLS client beside this script.
from pymodbus_tls_client import tls_context

TIMEOUT_S = 3
UNIT = 1


def without_reconnect(base):
    """pymodbus 3.0 connects again after a lost connection or a failed
    connect; here a lost connection stays lost."""

    class Client(base):
        def protocol_lost_connection(self, protocol):
            self.connected = False
            self.protocol = None

        async def _reconnect(self):
            return None

    return Client


class PymodbusMaster:
    def __init__(self, args):
        self.args = args
        self.client = None

    async def connect(self):
        if self.args.tls:
            self.client = without_reconnect(AsyncModbusTlsClient)(
                "127.0.0.1", port=self.args.port, framer=ModbusSocketFramer, sslctx=tls_context(self.args),
                timeout=TIMEOUT_S, retries=0)
        else:
            self.client = without_reconnect(AsyncModbusTcpClient)(
                "127.0.0.1", port=self.args.port, framer=ModbusSocketFramer, timeout=TIMEOUT_S, retries=0)
        await self.client.connect()
        return "CONNECTED" if self.client.connected else "CLOSED"

    async def read(self, address, count):
        if not self.client or not self.client.connected:
            return "CLOSED"
        try:
            reply = await self.client.read_holding_registers(address, count, slave=UNIT)
        except ConnectionException:
            return "CLOSED"
        except asyncio.TimeoutError:
            return "ERR no answer within the time-out"
        if isinstance(reply, ExceptionResponse):
            return f"EXC {reply.exception_code}"
        if reply.isError():
            return f"ERR {reply}"
        return ("OK " + " ".join(str(value) for value in reply.registers)).strip()

    async def close(self):
        if self.client:
            await self.client.close()
        self.client = None
        return "CLOSED"


class RawMaster:
    """A socket of Python's own; on TLS its handshake comes with the first read."""

    def __init__(self, args):
        self.args = args
        self.sock = None
        self.transaction = 0

    async def connect(self):
        self.sock = socket.create_connection(("127.0.0.1", self.args.port), timeout=TIMEOUT_S)
        return "CONNECTED"

    def exchange(self, request):
        if self.args.tls and not isinstance(self.sock, ssl.SSLSocket):
            self.sock = tls_context(self.args).wrap_socket(self.sock)
        self.sock.sendall(request)
        head = self.receive(7)
        return head + self.receive(struct.unpack(">H", head[4:6])[0] - 1)

    def receive(self, size):
        data = b""
        while len(data) < size:
            chunk = self.sock.recv(size - len(data))
            if not chunk:
                raise ConnectionResetError("closed")
            data += chunk
        return data

    async def read(self, address, count):
        if not self.sock:
            return "CLOSED"
        self.transaction = (self.transaction + 1) & 0xFFFF
        request = struct.pack(">HHHBBHH", self.transaction, 0, 6, UNIT, 3, address, count)
        try:
            answer = self.exchange(request)
        except socket.timeout:
            return "ERR no answer within the time-out"
        except (OSError, ssl.SSLError):
            return "CLOSED"
        if answer[7] & 0x80:
            return f"EXC {answer[8]}"
        values = struct.unpack(f">{answer[8] // 2}H", answer[9:9 + answer[8]])
        return ("OK " + " ".join(str(value) for value in values)).strip()

    async def close(self):
        if self.sock:
            self.sock.close()
        self.sock = None
        return "CLOSED"


async def churn(master, tries, pause_ms, address):
    for number in range(1, tries + 1):
        result = await master.connect()
        if result == "CONNECTED":
            result = await master.read(address, 1)
        await master.close()
        print(f"TRY {number} {result}", flush=True)
        await asyncio.sleep(pause_ms / 1000)
    return "DONE"


async def run(args):
    master = RawMaster(args) if args.raw else PymodbusMaster(args)
    loop = asyncio.get_running_loop()
    while True:
        # Read in a thread, so the loop sees a connection end meanwhile.
        line = await loop.run_in_executor(None, sys.stdin.readline)
        if not line:
            break
        step = line.split()
        if not step:
            continue
        if step[0] == "connect":
            result = await master.connect()
        elif step[0] == "read":
            result = await master.read(int(step[1]), int(step[2]))
        elif step[0] == "close":
            result = await master.close()
        elif step[0] == "churn":
            result = await churn(master, int(step[1]), int(step[2]), int(step[3]))
        else:
            result = f"ERR unknown step {step[0]}"
        print(result, flush=True)
    await master.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--ca")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--raw", action="store_true")
    args = parser.parse_args()
    logging.basicConfig(level=logging.CRITICAL)
    asyncio.run(run(args))


if __name__ == "__main__":
    main()
