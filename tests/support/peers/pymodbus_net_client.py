#!/usr/bin/python3
"""A pymodbus TCP client for tests: reads holding registers and prints them.

    pymodbus_net_client.py --port N [--framer socket|rtu|ascii] [--unit N]
                           --read ADDR:COUNT [--read ADDR:COUNT ...]

Prints one line per read: "OK v v ..." or "ERR text".
"""
import argparse
import logging

from pymodbus.client import ModbusTcpClient
from pymodbus.transaction import ModbusAsciiFramer, ModbusRtuFramer, ModbusSocketFramer

FRAMERS = {"socket": ModbusSocketFramer, "rtu": ModbusRtuFramer, "ascii": ModbusAsciiFramer}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--framer", choices=sorted(FRAMERS), default="socket")
    parser.add_argument("--unit", type=int, default=1)
    parser.add_argument("--read", action="append", default=[])
    args = parser.parse_args()
    logging.basicConfig(level=logging.CRITICAL)

    client = ModbusTcpClient("127.0.0.1", port=args.port, framer=FRAMERS[args.framer], timeout=3, retries=0)
    if not client.connect():
        print("ERR connect", flush=True)
        return
    for item in args.read:
        address, count = (int(part) for part in item.split(":"))
        reply = client.read_holding_registers(address, count, slave=args.unit)
        if reply.isError():
            print(f"ERR {reply}", flush=True)
        else:
            print("OK " + " ".join(str(value) for value in reply.registers), flush=True)
    client.close()


if __name__ == "__main__":
    main()
