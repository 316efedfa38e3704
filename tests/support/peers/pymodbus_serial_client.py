#!/usr/bin/python3
"""A pymodbus serial client for tests: writes and reads holding registers.

    pymodbus_serial_client.py --port DEVICE [--framer rtu|ascii] [--unit N]
                              OP [OP ...]

OPs run in order: r3:ADDR:COUNT reads holding registers, w6:ADDR:VALUE
writes one. Prints one line per OP: "OK v v ..." for reads, "OK" for
writes, "EXC code" for a Modbus exception or "ERR text".
"""
import argparse
import logging

from pymodbus.client import ModbusSerialClient
from pymodbus.pdu import ExceptionResponse
from pymodbus.transaction import ModbusAsciiFramer, ModbusRtuFramer


def run(client, unit, op):
    kind, address, value = op.split(":")
    if kind == "r3":
        reply = client.read_holding_registers(int(address), int(value), slave=unit)
    elif kind == "w6":
        reply = client.write_register(int(address), int(value), slave=unit)
    else:
        return f"ERR unknown op {kind}"
    if isinstance(reply, ExceptionResponse):
        return f"EXC {reply.exception_code}"
    if reply.isError():
        return f"ERR {reply}"
    if kind == "r3":
        return "OK " + " ".join(str(v) for v in reply.registers)
    return "OK"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", required=True)
    parser.add_argument("--framer", choices=["rtu", "ascii"], default="rtu")
    parser.add_argument("--unit", type=int, default=1)
    parser.add_argument("ops", nargs="+")
    args = parser.parse_args()
    logging.basicConfig(level=logging.CRITICAL)

    framer = ModbusAsciiFramer if args.framer == "ascii" else ModbusRtuFramer
    client = ModbusSerialClient(port=args.port, framer=framer, baudrate=9600, timeout=2, retries=0)
    if not client.connect():
        print("ERR connect", flush=True)
        return
    for op in args.ops:
        print(run(client, args.unit, op), flush=True)
    client.close()


if __name__ == "__main__":
    main()
