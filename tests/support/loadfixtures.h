#pragma once

// Files that make the program's loads long: a flow file of many nodes and a
// profile with one value of megabytes. The program tests of quitting while
// loading and the benchmark of the same share them.

#include <QByteArray>
#include <QString>

// A flow file of nNodes nodes: number sources, each feeding the addition
// after it, on a grid.
QByteArray BigFlowText(int nNodes);

// An empty profile whose flow path is strFlowPath.
QByteArray ProfileWithFlow(const QString &strFlowPath);

// An empty profile with one value of nBytes: the flow path ("fwpath") or
// the remark of a TCP server channel ("Remarks").
QByteArray ProfileWithLongValue(const QByteArray &objAttribute, qint64 nBytes);

// The peak resident size of a running process so far, in MiB; 0 when gone.
double PeakResidentMiB(qint64 nPid);

// The SHA-1 of a file's bytes; empty when it cannot be read.
QByteArray FileHash(const QString &strPath);
