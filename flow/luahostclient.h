#pragma once

// What a Lua script host process tells the scripts it holds, through their
// managers: the answer to each of their requests, in order, and its end.
// The process knows its clients only through this, so the managers stand
// above the processes, and the processes above the frames they speak.

#include "luahost/luahostprotocol.h"

#include <QString>

class CLuaHostClient
{
public:
    enum END_EN {
        END_NONE,
        END_OVERRUN,  // a request past its budget: killed
        END_EXITED,   // the host ended on its own (a crash, most likely)
        END_BROKEN,   // it sent what is no answer to the request: killed
        END_QUIT,     // a quit signal ended a wait: killed
        END_STOPPED,  // the program is done with it: killed, nobody told
    };

    struct HOST_END_S
    {
        END_EN enEnd = END_NONE;
        // The place among the client's requests out of the one the host was
        // running, -1 when it ran none of them.
        int nCauseOp = -1;
        QString strWhy;     // what happened, to the cause or to all others
        QString strLogWhy;  // the same in English, for the log
    };

    // The answer to the client's oldest request out.
    virtual void OnHostAnswer(const LUA_HOST_FRAME_S &stAnswer) = 0;
    // The host has ended and the client's state in it is gone.
    virtual void OnHostEnded(const HOST_END_S &stEnd) = 0;

protected:
    ~CLuaHostClient() = default;
};
