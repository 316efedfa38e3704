#!/usr/bin/python3
"""A pymodbus serial server on one line, for tests.

    pymodbus_serial_server.py --port DEVICE --framer rtu|ascii [--unit N]

Serves the data of pymodbus_testdata.py. Prints READY once the line is open.
"""
import argparse
import asyncio
import logging

from pymodbus.server.async_io import ModbusSerialServer
from pymodbus.transaction import ModbusAsciiFramer, ModbusRtuFramer

from pymodbus_testdata import server_context


async def serve(args):
    context = server_context(args.unit)
    framer = ModbusAsciiFramer if args.framer == "ascii" else ModbusRtuFramer
    server = ModbusSerialServer(context, framer=framer, port=args.port, baudrate=9600,
                                ignore_missing_slaves=True)
    await server.start()
    if server.transport is None:
        raise SystemExit(f"cannot open {args.port}")
    print("READY", flush=True)
    await server.serve_forever()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", required=True)
    parser.add_argument("--framer", choices=["rtu", "ascii"], default="rtu")
    parser.add_argument("--unit", type=int, default=1)
    logging.basicConfig(level=logging.ERROR)
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
