#pragma once

// A channel of the project set to take Modbus TCP masters, for the slave
// tests that run the device runtime on the stores.

#include "model/portparastore.h"

namespace serverchannel {

// The channel takes masters on nPort, with no pause between frames.
inline bool ListenAsServer(const QString &strChannel, quint16 nPort)
{
    NET_LINK_PARA_S stPara;
    GetNetLinkCfg(strChannel, stPara);
    stPara.cip = "--";
    stPara.LinkMode = 1;
    stPara.TransMode = 2;
    stPara.LocalPortID = nPort;
    stPara.mintv = 0;
    return SetNetLinkCfg(stPara);
}

} // namespace serverchannel
