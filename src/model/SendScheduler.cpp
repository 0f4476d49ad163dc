#include "model/SendScheduler.h"

int g_bSendSysLevel = 0;
int g_bSendSysInput = 0;
int g_bSendName = 0;
int g_bSendPassword = 0;
int g_bEditedSinceLoad = 0;
