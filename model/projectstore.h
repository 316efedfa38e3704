#pragma once

// The project store: process-wide containers of the open project reached only
// through free functions, grouped by topic in the headers below. Only the GUI
// thread changes the store; other threads read copies.

#include "model/alarmstore.h"
#include "model/datastore.h"
#include "model/devicestore.h"
#include "model/mqttstore.h"
#include "model/pagestore.h"
#include "model/selectionstore.h"

// Empties every container, each under its own lock, one at a time.
void ClearProjectCfg();
