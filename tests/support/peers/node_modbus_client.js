#!/usr/bin/env node
// A Modbus client as Node.js users run it (npm's modbus-serial), for the
// slave's conformance tests: runs each operation and prints one line each.
//
//   node node_modbus_client.js --modules DIR (--tcp PORT | --udp PORT |
//        --rtu-over-tcp PORT) [--unit N] OP [OP ...]
//
// DIR holds node_modules/modbus-serial. Over UDP the client sends from a
// port its system picks, as ordinary UDP masters do. OPs, as the libmodbus
// helper takes them: r1:ADDR:N, r2:ADDR:N, r3:ADDR:N, r4:ADDR:N, w5:ADDR:0|1,
// w6:ADDR:V, w15:ADDR:B,B,..., w16:ADDR:V,V,..., m22:ADDR:AND,OR,
// rw23:ADDR:N,WADDR,V,V,..., id17:0:0, unit:N (the unit of the next ones).
// Lines: "OK" and the values read, "EXC n" for an exception answer, "ERR
// text" for anything else (a time-out).
"use strict";

const path = require("path");

function parseArgs(argv) {
    const args = { unit: 1, ops: [] };
    for (let i = 0; i < argv.length; ++i) {
        const arg = argv[i];
        if (arg === "--modules") args.modules = argv[++i];
        else if (arg === "--tcp") args.tcp = Number(argv[++i]);
        else if (arg === "--udp") args.udp = Number(argv[++i]);
        else if (arg === "--rtu-over-tcp") args.rtuOverTcp = Number(argv[++i]);
        else if (arg === "--unit") args.unit = Number(argv[++i]);
        else args.ops.push(arg);
    }
    return args;
}

function numbers(text) {
    return text.split(",").map((part) => Number(part));
}

async function runOp(client, op) {
    const [kind, addrText, rest] = op.split(":");
    const addr = Number(addrText);
    switch (kind) {
    case "unit":
        client.setID(addr);
        return null;
    case "r1":
        return (await client.readCoils(addr, Number(rest))).data.slice(0, Number(rest)).map((b) => (b ? 1 : 0));
    case "r2":
        return (await client.readDiscreteInputs(addr, Number(rest))).data.slice(0, Number(rest)).map((b) => (b ? 1 : 0));
    case "r3":
        return (await client.readHoldingRegisters(addr, Number(rest))).data;
    case "r4":
        return (await client.readInputRegisters(addr, Number(rest))).data;
    case "w5":
        await client.writeCoil(addr, Number(rest) !== 0);
        return [];
    case "w6":
        await client.writeRegister(addr, Number(rest));
        return [];
    case "w15":
        await client.writeCoils(addr, numbers(rest).map((b) => b !== 0));
        return [];
    case "w16":
        await client.writeRegisters(addr, numbers(rest));
        return [];
    case "m22": {
        const [andMask, orMask] = numbers(rest);
        await client.maskWriteRegister(addr, andMask, orMask);
        return [];
    }
    case "rw23": {
        const values = numbers(rest);
        const count = values[0];
        const writeAddr = values[1];
        const written = values.slice(2);
        return (await client.readWriteRegisters(addr, count, writeAddr, written.length, written)).data;
    }
    case "id17": {
        // As the libmodbus helper prints it: the answer's bytes after its count, in hex.
        const reply = await client.reportServerID(0, 0);
        const bytes = Buffer.concat([Buffer.from([reply.serverId, reply.running ? 0xff : 0]), reply.additionalData]);
        return [bytes.toString("hex")];
    }
    default:
        throw new Error("unknown operation " + op);
    }
}

async function main() {
    const args = parseArgs(process.argv.slice(2));
    const ModbusRTU = require(path.resolve(args.modules, "node_modules", "modbus-serial"));
    const client = new ModbusRTU();
    try {
        if (args.udp) await client.connectUDP("127.0.0.1", { port: args.udp });
        else if (args.rtuOverTcp) await client.connectTelnet("127.0.0.1", { port: args.rtuOverTcp });
        else await client.connectTCP("127.0.0.1", { port: args.tcp });
    } catch (err) {
        console.log("ERR connect " + err.message);
        process.exit(1);
    }
    client.setTimeout(1000);
    client.setID(args.unit);
    for (const op of args.ops) {
        try {
            const values = await runOp(client, op);
            if (values !== null)
                console.log(["OK"].concat(values).join(" "));
        } catch (err) {
            if (err && err.modbusCode !== undefined)
                console.log("EXC " + err.modbusCode);
            else
                console.log("ERR " + (err && err.message ? err.message.replace(/\s+/g, " ") : String(err)));
        }
    }
    client.close(() => {});
    process.exit(0);
}

main();
