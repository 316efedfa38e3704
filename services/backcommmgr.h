#pragma once

// The link to the vendor's back-end server. No such server is part of this
// build, so the link stays idle and opens no network connection.

#include <QObject>

class CBackCommMgr : public QObject
{
    Q_OBJECT

public:
    // Created on the first call, in the calling thread; never deleted.
    static CBackCommMgr *GetInstance();

    void StartLink();

private:
    CBackCommMgr() = default;
};
