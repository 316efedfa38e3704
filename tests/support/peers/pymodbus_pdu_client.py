#!/usr/bin/python3
"""A pymodbus client for conformance tables: sends PDUs and prints the answers.

    pymodbus_pdu_client.py (--tcp PORT | --udp PORT | --serial DEVICE)
                           [--framer socket|rtu|ascii] [--unit N]
                           [--source-port N] PDU [PDU ...]

Each PDU is hex text: the function code, then the data, exactly as given,
so malformed requests go out as they are; "unit=N" among them sends the
PDUs after it to unit N. Over UDP the datagrams leave from --source-port
when given, else from a port the system picks. pymodbus frames it and
parses the answer; one line is printed per PDU: the answer's PDU as
pymodbus read it (function code, then data, in hex), or "NONE" when no
answer came.
"""
import argparse
import logging
import struct

from pymodbus.client import ModbusSerialClient, ModbusTcpClient, ModbusUdpClient
from pymodbus.mei_message import ReadDeviceInformationResponse
from pymodbus.other_message import ReportSlaveIdResponse
from pymodbus.pdu import ExceptionResponse, ModbusRequest
from pymodbus.transaction import ModbusAsciiFramer, ModbusRtuFramer, ModbusSocketFramer

FRAMERS = {"socket": ModbusSocketFramer, "rtu": ModbusRtuFramer, "ascii": ModbusAsciiFramer}


class PduRequest(ModbusRequest):
    """A request whose function code and data are given as they are."""

    def __init__(self, pdu, unit):
        super().__init__(unit=unit)
        self.function_code = pdu[0]
        self.payload = pdu[1:]

    def encode(self):
        return self.payload


def answer_pdu(reply):
    """The answer as the peer understood it, back in PDU form."""
    if isinstance(reply, ExceptionResponse):
        return bytes([reply.function_code, reply.exception_code])
    if isinstance(reply, ReportSlaveIdResponse):
        # pymodbus reads the byte count and keeps what follows as it came.
        return bytes([reply.function_code, reply.byte_count]) + reply.identifier
    if isinstance(reply, ReadDeviceInformationResponse):
        pdu = struct.pack(">BBBBBBB", reply.function_code, reply.sub_function_code, reply.read_code,
                          reply.conformity, reply.more_follows, reply.next_object_id, reply.number_of_objects)
        for object_id, value in reply.information.items():
            pdu += struct.pack(">BB", object_id, len(value)) + value
        return pdu
    return bytes([reply.function_code]) + reply.encode()


def main():
    parser = argparse.ArgumentParser()
    where = parser.add_mutually_exclusive_group(required=True)
    where.add_argument("--tcp", type=int)
    where.add_argument("--udp", type=int)
    where.add_argument("--serial")
    parser.add_argument("--framer", choices=sorted(FRAMERS))
    parser.add_argument("--unit", type=int, default=1)
    parser.add_argument("--source-port", type=int)
    parser.add_argument("pdus", nargs="+")
    args = parser.parse_args()
    logging.basicConfig(level=logging.CRITICAL)

    if args.serial:
        framer = FRAMERS[args.framer or "rtu"]
        client = ModbusSerialClient(port=args.serial, framer=framer, baudrate=9600, timeout=1, retries=0)
    elif args.udp:
        framer = FRAMERS[args.framer or "socket"]
        client = ModbusUdpClient("127.0.0.1", port=args.udp, framer=framer, timeout=1, retries=0)
    else:
        framer = FRAMERS[args.framer or "socket"]
        client = ModbusTcpClient("127.0.0.1", port=args.tcp, framer=framer, timeout=1, retries=0)
    if not client.connect():
        print("ERR connect", flush=True)
        return
    if args.udp and args.source_port:
        client.socket.bind(("127.0.0.1", args.source_port))
    unit = args.unit
    for text in args.pdus:
        if text.startswith("unit="):
            unit = int(text[5:])
            continue
        try:
            reply = client.execute(PduRequest(bytes.fromhex(text), unit))
        except Exception:  # pylint: disable=broad-except
            reply = None
        if reply is None or not hasattr(reply, "function_code"):
            print("NONE", flush=True)
        else:
            print(answer_pdu(reply).hex(), flush=True)
    client.close()


if __name__ == "__main__":
    main()
