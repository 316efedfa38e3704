#!/usr/bin/python3
"""A pymodbus TCP client that reads points of a register map as their types.

    pymodbus_map_reader.py --port N [--unit N] AREA:ADDR:TYPE[:ORDER] ...

AREA is hr, ir, co or di; ADDR the first register or bit from 0; TYPE bit,
int16, uint16, int32, uint32, int64, uint64, float32 or float64; ORDER the
letters of the value's bytes as they lie on the wire (AB, BA, ABCD, CDAB,
BADC, DCBA, ABCDEFGH, GHEFCDAB ...), ABCD... when left out. The registers
are decoded by pymodbus's own payload decoder. One line is printed per
point: its value (floats in repr form), or "ERR" and the exception code.
"""
import argparse
import logging

from pymodbus.client import ModbusTcpClient
from pymodbus.constants import Endian
from pymodbus.payload import BinaryPayloadDecoder

SIZES = {"int16": 1, "uint16": 1, "int32": 2, "uint32": 2, "int64": 4, "uint64": 4, "float32": 2, "float64": 4}
# The decoder's reader of each type.
READERS = {"int16": "decode_16bit_int", "uint16": "decode_16bit_uint", "int32": "decode_32bit_int",
           "uint32": "decode_32bit_uint", "int64": "decode_64bit_int", "uint64": "decode_64bit_uint",
           "float32": "decode_32bit_float", "float64": "decode_64bit_float"}


def decode(registers, data_type, order):
    # The first pair of letters tells both orders: BA... swaps the bytes of
    # each register, a pair past AB/BA puts the least significant register first.
    byteorder = Endian.Little if order[0] > order[1] else Endian.Big
    wordorder = Endian.Little if order[0] not in "AB" else Endian.Big
    decoder = BinaryPayloadDecoder.fromRegisters(registers, byteorder=byteorder, wordorder=wordorder)
    return getattr(decoder, READERS[data_type])()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--unit", type=int, default=1)
    parser.add_argument("points", nargs="+")
    args = parser.parse_args()
    logging.basicConfig(level=logging.CRITICAL)

    client = ModbusTcpClient("127.0.0.1", port=args.port, timeout=3, retries=0)
    if not client.connect():
        print("ERR connect", flush=True)
        return
    for point in args.points:
        parts = point.split(":")
        area, address, data_type = parts[0], int(parts[1]), parts[2]
        order = parts[3] if len(parts) > 3 and parts[3] else "ABCDEFGH"
        if data_type == "bit":
            read = client.read_coils if area == "co" else client.read_discrete_inputs
            reply = read(address, 1, slave=args.unit)
        else:
            read = client.read_holding_registers if area == "hr" else client.read_input_registers
            reply = read(address, SIZES[data_type], slave=args.unit)
        if reply.isError():
            print("ERR", getattr(reply, "exception_code", ""), flush=True)
        elif data_type == "bit":
            print(int(reply.bits[0]), flush=True)
        else:
            print(repr(decode(reply.registers, data_type, order)), flush=True)
    client.close()


if __name__ == "__main__":
    main()
