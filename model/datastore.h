#pragma once

// The project store's data points: one ordered list per device, each record
// carrying its row index (its position in the list), which every operation
// that inserts, removes or reorders records rewrites. Lookups answer false,
// -1 or empty for devices or data IDs not in the store.

#include "model/configrecords.h"

#include <QBitArray>
#include <QList>
#include <QString>

quint32 NewDataID(const QList<DEVICE_DATA_PARA_S> &lstDataCfgs);
void InsertDeviceDataCfg(quint32 nDeviceID, DEVICE_DATA_PARA_S &stDataCfg, int nRow);
void InsertDeviceDataCfgs(quint32 nDeviceID, QList<DEVICE_DATA_PARA_S> &lstDataCfgs, int nRow);
void SetDataCfgDefaults(DEVICE_DATA_PARA_S &stDataCfg);
void InitNewDataCfg(quint32 nDeviceID, DEVICE_DATA_PARA_S &stDataCfg, int nRow);

bool SetDeviceDataCfg(quint32 nDeviceID, const DEVICE_DATA_PARA_S &stDataCfg);
void SetDeviceDataColor(quint32 nDeviceID, quint32 nDataID, const QString &strColor);
void DeleteDeviceDataCfgs(quint32 nDeviceID, const QList<quint32> &lstDataIDs);
// Stores a register map's points in one step. With bReplaceAll the device's
// list becomes these points, in their order; otherwise a point whose data ID
// the list holds replaces that record in place and the others are appended.
// Points with data ID 0 get new IDs, written back into lstDataCfgs.
void ImportDeviceDataCfgs(quint32 nDeviceID, QList<DEVICE_DATA_PARA_S> &lstDataCfgs, bool bReplaceAll);
void ClearDeviceDataCfgs(quint32 nDeviceID);
// Appends points a slave learnt, each with a new data ID, while the device
// holds fewer than nMaxPoints points; lstDataCfgs keeps the points appended,
// with their IDs and rows. False when some did not fit.
bool AppendLearntDataCfgs(quint32 nDeviceID, QList<DEVICE_DATA_PARA_S> &lstDataCfgs, int nMaxPoints);

bool GetDeviceDataCfgs(quint32 nDeviceID, QList<DEVICE_DATA_PARA_S> &lstDataCfgs);
bool GetDeviceDataCfg(quint32 nDeviceID, quint32 nDataID, DEVICE_DATA_PARA_S &stDataCfg);
bool GetDeviceDataCfgsByIDs(quint32 nDeviceID, const QList<quint32> &lstDataIDs,
                            QList<DEVICE_DATA_PARA_S> &lstDataCfgs);
QList<DEVICE_DATA_PARA_S> GetDeviceDataCfgsInRange(quint32 nDeviceID, quint16 nBlock,
                                                   quint16 nFirstAddr, quint16 nCount);
// Sets bit i of objCovered (nCount bits) for each address nFirstAddr + i of
// the block that a data point of the device covers: a point covers Addr to
// Addr + Size - 1, so an address inside a 2-register point counts.
void MarkDataCoverage(quint32 nDeviceID, quint16 nBlock, quint16 nFirstAddr, quint16 nCount,
                      QBitArray &objCovered);
// A number that grows at every change of any device's data points: what was
// read while it had an earlier value may be out of date.
quint64 DataCfgGeneration();
bool GetSameRegisterDataCfgs(quint32 nDeviceID, const QList<quint32> &lstDataIDs,
                             QList<DEVICE_DATA_PARA_S> &lstDataCfgs);
QString GetDataName(quint32 nDeviceID, quint32 nDataID);
// A data point's address as its device's tables show it: decimal, or four
// hexadecimal digits and "H" (nAddrUIMode 1).
QString DataAddressText(quint16 nAddrUIMode, quint16 nAddr);
// What a data point is called where it is picked or shown bound: its name,
// or where it has none (empty or "--") its data area and address, or on a
// host device (which has no addresses) its ID.
QString DataPointLabel(const DEVICE_DATA_PARA_S &stData, int nDevType, quint16 nAddrUIMode);
QString GetDataLabel(quint32 nDeviceID, quint32 nDataID);
int GetDataRowIndex(quint32 nDeviceID, quint32 nDataID);
int GetDataShowType(quint32 nDeviceID, quint32 nDataID);
bool FindDataCfgByName(const QString &strDeviceName, const QString &strDataName,
                       quint32 &nDeviceID, DEVICE_DATA_PARA_S &stDataCfg);
bool FindDataCfgByAddr(const QString &strDeviceName, quint16 nBlock, quint16 nAddr,
                       quint32 &nDeviceID, DEVICE_DATA_PARA_S &stDataCfg);
bool IsDataCfgExist(quint32 nDeviceID, quint32 nDataID);
bool IsDataCycleRead(quint32 nDeviceID, quint32 nDataID);

QList<DEVICE_DATA_PARA_S> SortBlockDataCfgs(quint16 nBlock, const QList<DEVICE_DATA_PARA_S> &lstDataCfgs);
void SortDeviceDataCfgsByBlock(quint32 nDeviceID);
void ReorderDeviceDataCfgs(quint32 nDeviceID, const QList<quint32> &lstDataIDs);
void RenumberDeviceDataCfgs(quint32 nDeviceID);
bool SyncDeviceDataCfgs(quint32 nSrcDeviceID, quint32 nDstDeviceID);
