#include "device/deviceagent.h"

CDeviceAgent *CDeviceAgent::GetInstance()
{
    static CDeviceAgent *s_pInstance = new CDeviceAgent;
    return s_pInstance;
}
