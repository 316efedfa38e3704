#!/usr/bin/python3
"""A pymodbus Modbus/TCP Security server on 127.0.0.1, for tests.

    pymodbus_tls_server.py --port N --ca FILE --cert FILE --key FILE [--unit N]

Started the way pymodbus's StartTlsServer starts one, with a TLS context
that asks for the client's certificate and checks it against the CA, and
TLS 1.2 at least. Frames are MBAP, as Modbus/TCP Security has them (the
default framer of pymodbus's TLS server leaves the MBAP header out).
Serves the data of pymodbus_testdata.py and prints READY once it listens.
"""
import argparse
import asyncio
import logging
import ssl

from pymodbus.server.async_io import StartAsyncTlsServer
from pymodbus.transaction import ModbusSocketFramer

from pymodbus_testdata import server_context


def tls_context(args):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.verify_mode = ssl.CERT_REQUIRED
    context.load_verify_locations(cafile=args.ca)
    context.load_cert_chain(certfile=args.cert, keyfile=args.key)
    return context


async def serve(args):
    server = await StartAsyncTlsServer(
        context=server_context(args.unit),
        address=("127.0.0.1", args.port),
        sslctx=tls_context(args),
        reqclicert=True,
        framer=ModbusSocketFramer,
        allow_reuse_address=True,
        defer_start=True,
        ignore_missing_slaves=True,
    )
    task = asyncio.create_task(server.serve_forever())
    await server.serving
    print("READY", flush=True)
    await task


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--ca", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--unit", type=int, default=1)
    logging.basicConfig(level=logging.CRITICAL)
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
