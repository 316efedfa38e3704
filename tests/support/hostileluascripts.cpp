/*
 * Builds Lua sources as text, each with the outcome expected of calling MainProc and of closing
 * the state afterwards. Most bodies are wrapped by one helper in the same head and return, so the
 * entries differ in the hostile part alone. Nothing is run here.
 */
#include "support/hostileluascripts.h"

QString LuaGmatchFault()
{
    // The first pcall catches the pattern error, which lets the script go on to call the same
    // iterator a second time.
    return QStringLiteral("local it = string.gmatch(string.rep('a', 1e6), string.rep('a?', 1e6)) pcall(it) pcall(it)");
}

QString LuaMainProcHead()
{
    return QStringLiteral("function MainProc(X1, X2, X3, X4, X5, X6, X7, X8)\n");
}

QList<HOSTILE_LUA_SCRIPT_S> HostileLuaScripts()
{
    const QString strHead = LuaMainProcHead();
    // Starts on a new line and closes the function opened by the head. Its eight values are what a
    // call returns if the body lets it get that far.
    const QString strReturn = QStringLiteral("\n  return 1, 2, 3, 4, 5, 6, 7, 8\nend\n");
    // Wraps a body that runs on each call. Text an entry puts in front of the result runs when the
    // chunk is loaded instead: "big" (5,000,000 characters) and "hold" (1024 * 8 * 1024 bytes, 8
    // MiB) are globals made that way, so they exist before the call and stay referenced during it.
    const auto mainProc = [&](const QString &strBody) { return strHead + QStringLiteral("  ") + strBody + strReturn; };
    // No variable keeps the table, so it is garbage at once and a full collection calls its
    // finalizer. Lua calls a finalizer once per marking, so one already started by
    // collectgarbage() does not run again when the state is closed.
    const QString strLoopingFinalizer = QStringLiteral("setmetatable({}, {__gc = function() while true do end end})");
    // Fields are name, script, outcome of the call, and whether closing ends. The first entry
    // creates its table while loading and forces no collection, so the call is expected to return
    // and the loop to wait for the close; it is the one entry with false in the last field.
    return {
        {"finalizer that loops when the state is closed",
         strLoopingFinalizer
             + QStringLiteral(" function MainProc(X1, X2, X3, X4, X5, X6, X7, X8) return 1, 2, 3, 4, 5, 6, 7, 8 end"),
         HOSTILE_CALL_RUNS, false},
        {"finalizer that loops in a collection during the call",
         mainProc(strLoopingFinalizer + QStringLiteral(" collectgarbage()")), HOSTILE_CALL_FAILS, true},
        {"string.rep of the empty text 1e12 times", mainProc(QStringLiteral("string.rep('', 1e12)")),
         HOSTILE_CALL_FAILS, true},
        {"string.find backtracking over 20000 characters",
         mainProc(QStringLiteral("string.find(string.rep('a', 20000), '.-.-.-.-.-b')")), HOSTILE_CALL_FAILS, true},
        {"twenty gsubs over 5 MB",
         QStringLiteral("big = string.rep('a', 5e6)\n")
             + mainProc(QStringLiteral("local s = big for i = 1, 20 do s = s:gsub('a', 'a') end")),
         HOSTILE_CALL_FAILS, true},
        {"endless loop", mainProc(QStringLiteral("while true do end")), HOSTILE_CALL_FAILS, true},
        {"memory bomb", mainProc(QStringLiteral("local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(64) .. i end")),
         HOSTILE_CALL_FAILS, true},
        {"deep recursion", mainProc(QStringLiteral("local function f(n) return f(n + 1) + 1 end f(1)")),
         HOSTILE_CALL_FAILS, true},
        {"string.format of 4 MB without end",
         mainProc(QStringLiteral("local s = string.rep('x', 4e6) while true do s = string.format('%s', s) end")),
         HOSTILE_CALL_FAILS, true},
        {"pattern with catastrophic backtracking",
         mainProc(QStringLiteral("string.match(string.rep('a', 5000), '^(.-)(.-)(.-)(.-)b$')")), HOSTILE_CALL_FAILS,
         true},
        // Lua ends a finalizer's error, the refused allocation too, with a
        // warning, so the call goes on; filling 64 MB takes its time.
        {"finalizer that allocates up to the memory limit",
         mainProc(QStringLiteral("setmetatable({}, {__gc = function() local t = {} "
                                 "while true do t[#t + 1] = ('x'):rep(1024):rep(1024) end end}) collectgarbage()")),
         HOSTILE_CALL_EITHER, true},
        // A fault of the Lua library itself: an iterator called again after
        // "pattern too complex" skips its depth check and recurses until the
        // C stack overflows, which no guard inside the state can stop.
        {"string.gmatch called again after a pattern too complex", mainProc(LuaGmatchFault()),
         HOSTILE_CALL_FAILS, true},
        {"memory held, then a loop inside string.rep",
         QStringLiteral("hold = string.rep(string.rep('x', 1024), 8 * 1024)\n") + mainProc(QStringLiteral("string.rep('', 1e12)")),
         HOSTILE_CALL_FAILS, true},
        {"finalizer that allocates without end",
         mainProc(QStringLiteral("setmetatable({}, {__gc = function() while true do "
                                 "pcall(function() local t = {} while true do t[#t + 1] = {} end end) end end}) "
                                 "collectgarbage()")),
         HOSTILE_CALL_FAILS, true},
    };
}
