#include "services/corefunc.h"

namespace {

// Created and deleted by the core-services thread only.
CCoreFunc *s_pCoreFunc = nullptr;

} // namespace

CCoreFunc *CCoreFunc::GetInstance()
{
    if (!s_pCoreFunc)
        s_pCoreFunc = new CCoreFunc;
    return s_pCoreFunc;
}

void CCoreFunc::DeleteInstance()
{
    delete s_pCoreFunc;
    s_pCoreFunc = nullptr;
}
