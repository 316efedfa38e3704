#pragma once

// Lua scripts that try to hold or end whoever runs them: loops where no
// count hook reaches (inside Lua's C library, in finalizers), C calls longer
// than the budget, memory held, a fault of the Lua library itself, and the
// plain runaways. Each is a whole script with a MainProc of eight
// parameters; the hostile part is in the name.

#include <QList>
#include <QString>

// What a call of MainProc with eight ones comes to within a budget of 200 ms.
enum HOSTILE_CALL_EN {
    HOSTILE_CALL_RUNS,  // it returns its eight numbers
    HOSTILE_CALL_FAILS, // it fails: an error, the budget or the wait ends it
    HOSTILE_CALL_EITHER, // it runs close to the budget: which depends on the machine
};

struct HOSTILE_LUA_SCRIPT_S
{
    const char *pName;
    QString strScript;
    HOSTILE_CALL_EN enCall;
    // Whether closing the state after that call ends (its finalizers return).
    bool bCloseEnds;
};

QList<HOSTILE_LUA_SCRIPT_S> HostileLuaScripts();

// Statements that break Debian's Lua 5.4.4: the iterator of a pattern too
// complex, called again, recurses until the C stack overflows (SIGSEGV).
QString LuaGmatchFault();

// MainProc's opening line with the parameters X1 to X8.
QString LuaMainProcHead();
