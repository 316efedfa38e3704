#pragma once

// Describes one device's data-point configuration as a template and writes
// it to a template file.

#include "model/devicetemplate.h"

#include <QDialog>

class CKvTableWidget;
class QPushButton;

// The template description; the file keeps all but the author.
struct DEV_ATTACH_INFO_S
{
    QString strFactory;
    QString strDeviceName;
    QString strDeviceModel;
    QString strCfgVersion;
    QString strAuthor;
};

class CDlgExportDeviceCfg : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgExportDeviceCfg(QWidget *pParent = nullptr);

    void SetDeviceID(quint32 nDeviceID) { m_nDeviceID = nDeviceID; }

    // The proposed path "<folder>/[<type>]<fac>_<name>_<model>_<version>";
    // characters that would leave the folder or are not allowed in file
    // names become "_".
    static QString ProposeFilePath(const QString &strFolder, const QString &strTypeText,
                                   const DEV_ATTACH_INFO_S &stInfo);
    // The text with the characters a file name may not hold made "_"; a
    // text of dots only becomes underscores.
    static QString SafeFileNamePart(QString strText);
    // Message id of the first missing required field, or 0.
    static int CheckAttach(const DEV_ATTACH_INFO_S &stInfo);

public slots:
    void slExportCfg();

private:
    void BuildUI();
    DEV_ATTACH_INFO_S ReadAttach() const;
    void ExportFile(const DEV_ATTACH_INFO_S &stInfo);

    quint32 m_nDeviceID = 0;
    CKvTableWidget *m_pTable = nullptr;
    QPushButton *m_pActionButton = nullptr;
};
