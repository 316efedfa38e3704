#pragma once

// How a profile names its flow file. A flow that lies in the profile's
// folder (or below it) is named from that folder, so a profile copied
// together with its flow finds it; one kept elsewhere is named by its whole
// path. The program itself always works with the whole path.

#include <QString>

// The text the profile written into strProfileDir holds for the flow.
QString FlowPathForProfile(const QString &strFlowPath, const QString &strProfileDir);

// The whole path of the flow a profile in strProfileDir names: a relative
// name is taken from that folder.
QString FlowPathFromProfile(const QString &strWritten, const QString &strProfileDir);

// Whether strPath lies in the folder strDir or below it (both whole paths).
bool LiesInFolder(const QString &strPath, const QString &strDir);

// The names a profile saved as strProfile offers the flow it takes along,
// beside it and after it, in the order to try: plant.kel gives plant.klcc
// (nTry 1), then plant-2.klcc, plant-3.klcc, ...
QString FlowCopyName(const QString &strProfile, int nTry);
