#!/usr/bin/python3
"""A pymodbus serial server on one line, for tests.

    pymodbus_serial_server.py --port DEVICE --framer rtu|ascii [--unit N]

Serves 64 coils, discrete inputs, holding and input registers (addresses
from 0): holding register i starts at 10 * i, input register i at 1000 + i,
discrete input i at i % 2. Prints READY once the line is open.
"""
import argparse
import asyncio
import logging

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server.async_io import ModbusSerialServer
from pymodbus.transaction import ModbusAsciiFramer, ModbusRtuFramer

AREA_SIZE = 64


async def serve(args):
    slave = ModbusSlaveContext(
        co=ModbusSequentialDataBlock(0, [0] * AREA_SIZE),
        di=ModbusSequentialDataBlock(0, [i % 2 for i in range(AREA_SIZE)]),
        hr=ModbusSequentialDataBlock(0, [10 * i for i in range(AREA_SIZE)]),
        ir=ModbusSequentialDataBlock(0, [1000 + i for i in range(AREA_SIZE)]),
        zero_mode=True,
    )
    context = ModbusServerContext(slaves={args.unit: slave}, single=False)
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
