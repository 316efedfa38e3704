#include "app/syspara.h"

SYS_PARA_S g_stSysPara;
