#pragma once

// Works the MQTT dialog as a user would: finds its tables by name, types
// into cells through their editors, clicks cells and switches.

#include "services/dlgmqttparamgr.h"
#include "widgets/kvtablewidget.h"
#include "widgets/switchbutton.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace mqttdlg {

inline CKvTableWidget *Table(const CDlgMqttParaMgr &objDlg, const char *pName)
{
    return objDlg.findChild<CKvTableWidget *>(QString::fromLatin1(pName));
}
inline CKvTableWidget *LinkTable(const CDlgMqttParaMgr &objDlg) { return Table(objDlg, "mqttLinkTable"); }
inline CKvTableWidget *LinkParaTable(const CDlgMqttParaMgr &objDlg) { return Table(objDlg, "mqttLinkParaTable"); }
inline CKvTableWidget *PubTable(const CDlgMqttParaMgr &objDlg) { return Table(objDlg, "mqttPubTopicTable"); }
inline CKvTableWidget *SubTable(const CDlgMqttParaMgr &objDlg) { return Table(objDlg, "mqttSubTopicTable"); }
inline CKvTableWidget *TopicParaTable(const CDlgMqttParaMgr &objDlg) { return Table(objDlg, "mqttTopicParaTable"); }
inline CKvTableWidget *FieldTable(const CDlgMqttParaMgr &objDlg) { return Table(objDlg, "mqttFieldTable"); }
inline CKvTableWidget *TopicDataTable(const CDlgMqttParaMgr &objDlg) { return Table(objDlg, "mqttTopicDataTable"); }

inline QPushButton *ConnectButton(const CDlgMqttParaMgr &objDlg)
{
    return objDlg.findChild<QPushButton *>(QStringLiteral("checkedButton"));
}

inline SwitchButton *CellSwitch(QTableWidget *pTable, int nRow)
{
    return qobject_cast<SwitchButton *>(pTable->cellWidget(nRow, 1));
}

// Opens the cell's editor, types the text and presses Enter; pEchoMode
// receives how the editor showed the typed characters.
inline bool TypeIntoCell(QTableWidget *pTable, int nRow, int nColumn, const QString &strText,
                         QLineEdit::EchoMode *pEchoMode = nullptr)
{
    QTableWidgetItem *pItem = pTable->item(nRow, nColumn);
    if (pItem == nullptr)
        return false;
    pTable->setCurrentItem(pItem);
    pTable->editItem(pItem);
    auto *pEditor = qobject_cast<QLineEdit *>(pTable->indexWidget(pTable->model()->index(nRow, nColumn)));
    if (pEditor == nullptr)
        return false;
    if (pEchoMode != nullptr)
        *pEchoMode = pEditor->echoMode();
    pEditor->setText(strText);
    QTest::keyClick(pEditor, Qt::Key_Return);
    // The delegate closes its editor through a queued call.
    QCoreApplication::processEvents();
    return pTable->indexWidget(pTable->model()->index(nRow, nColumn)) == nullptr;
}

inline void ClickCell(QTableWidget *pTable, int nRow, int nColumn)
{
    const QRect objRect = pTable->visualItemRect(pTable->item(nRow, nColumn));
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier, objRect.center());
}

inline void DoubleClickCell(QTableWidget *pTable, int nRow, int nColumn)
{
    const QRect objRect = pTable->visualItemRect(pTable->item(nRow, nColumn));
    // The view takes a double click only on the cell that was pressed first.
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier, objRect.center());
    QTest::mouseDClick(pTable->viewport(), Qt::LeftButton, Qt::NoModifier, objRect.center());
}

} // namespace mqttdlg
