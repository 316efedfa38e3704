#pragma once

// The preview of a register map import: what the map would add to the
// device, replace and refuse (every refused line with its number and
// reason), which points overlap, and the choices that change it: the
// encoding the file is read in (read again on a change), the notation of
// the addresses (Modicon, from 0, from 1), the area of lines that name none,
// and whether the map's points join the device's or take the place of all
// of them. One line states the notation and area rule in use. Nothing
// changes before Import; Cancel leaves the device as it was. The rules live
// in CRegMapImport.

#include "devcfg/regmapimport.h"

#include <QDialog>

class CKvRadioButton;
class CRegMapPreviewModel;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

class CDlgImportRegMap : public QDialog
{
    Q_OBJECT

public:
    // strSource: the file's path, or empty for pasted rows.
    CDlgImportRegMap(CRegMapImport objMap, const QString &strSource, const DEVICE_PARA_S &stDevice,
                     const QList<DEVICE_DATA_PARA_S> &lstExisting, QWidget *pParent = nullptr);

    // The plan shown last; what Import stores.
    const REGMAP_PLAN_S &GetPlan() const { return m_stPlan; }
    bool IsReplaceAll() const;

    CRegMapPreviewModel *Model() const { return m_pModel; }

public slots:
    void slOptionsChanged();
    void slEncodingChanged();

private:
    void BuildUI(const QString &strSource);
    // The line that says how the addresses and areas were read.
    QString NotationText(const REGMAP_OPTIONS_S &stOptions) const;

    CRegMapImport m_objMap;
    const DEVICE_PARA_S m_stDevice;
    const QList<DEVICE_DATA_PARA_S> m_lstExisting;
    REGMAP_PLAN_S m_stPlan;
    CRegMapPreviewModel *m_pModel = nullptr;
    QComboBox *m_pEncodingBox = nullptr;
    QComboBox *m_pNotationBox = nullptr;
    QComboBox *m_pAreaRuleBox = nullptr;
    QLabel *m_pNotationLabel = nullptr;
    CKvRadioButton *m_pAppendButton = nullptr;
    CKvRadioButton *m_pReplaceButton = nullptr;
    QLabel *m_pSummaryLabel = nullptr;
    QLabel *m_pNoteLabel = nullptr;
    QTableView *m_pView = nullptr;
    QPushButton *m_pImportButton = nullptr;
};
