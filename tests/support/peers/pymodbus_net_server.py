#!/usr/bin/python3
"""A pymodbus TCP or UDP server on 127.0.0.1, for tests.

    pymodbus_net_server.py --port N [--udp] [--framer socket|rtu|ascii] [--unit N]
                           [--holding A,B,...]

Serves the data of pymodbus_testdata.py (with --holding, only those holding
registers). Over TCP the framer may be RTU or ASCII as well as the Modbus TCP one.
Prints READY once it listens.
"""
import argparse
import asyncio
import logging

from pymodbus.server.async_io import ModbusTcpServer, ModbusUdpServer
from pymodbus.transaction import ModbusAsciiFramer, ModbusRtuFramer, ModbusSocketFramer

from pymodbus_testdata import server_context

FRAMERS = {"socket": ModbusSocketFramer, "rtu": ModbusRtuFramer, "ascii": ModbusAsciiFramer}


async def serve(args):
    holding = [int(word) for word in args.holding.split(",")] if args.holding else None
    context = server_context(args.unit, holding)
    address = ("127.0.0.1", args.port)
    framer = FRAMERS[args.framer]
    if args.udp:
        server = ModbusUdpServer(context, framer=framer, address=address, ignore_missing_slaves=True)
    else:
        server = ModbusTcpServer(context, framer=framer, address=address, allow_reuse_address=True,
                                 ignore_missing_slaves=True)
    task = asyncio.create_task(server.serve_forever())
    await server.serving
    print("READY", flush=True)
    await task


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--udp", action="store_true")
    parser.add_argument("--framer", choices=sorted(FRAMERS), default="socket")
    parser.add_argument("--unit", type=int, default=1)
    parser.add_argument("--holding", default="")
    logging.basicConfig(level=logging.CRITICAL)
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
