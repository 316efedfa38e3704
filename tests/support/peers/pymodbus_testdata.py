"""The data every pymodbus test server serves, from address 0: 64 coils
(cleared), discrete inputs (input i is i % 2), holding registers (register
i starts at 10 * i) and input registers (register i at 1000 + i). With a
list of holding registers only those are there, and a request that touches
any other holding address is refused with exception 2."""
from pymodbus.datastore import (ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext,
                                ModbusSparseDataBlock)

AREA_SIZE = 64


def server_context(unit, holding=None):
    """A server context answering unit `unit` only."""
    if holding:
        registers = ModbusSparseDataBlock({address: 10 * address for address in holding})
    else:
        registers = ModbusSequentialDataBlock(0, [10 * i for i in range(AREA_SIZE)])
    slave = ModbusSlaveContext(
        co=ModbusSequentialDataBlock(0, [0] * AREA_SIZE),
        di=ModbusSequentialDataBlock(0, [i % 2 for i in range(AREA_SIZE)]),
        hr=registers,
        ir=ModbusSequentialDataBlock(0, [1000 + i for i in range(AREA_SIZE)]),
        zero_mode=True,
    )
    return ModbusServerContext(slaves={unit: slave}, single=False)
