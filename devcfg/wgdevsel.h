#pragma once

// Picks one device out of a given set: a channel box narrows the set, a
// device box lists the channel's devices by name. Every entry of the device
// box carries its device's ID, so devices that share a name stay apart.

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QComboBox;

class CWgDevSel : public QWidget
{
    Q_OBJECT

public:
    explicit CWgDevSel(QWidget *pParent = nullptr);
    ~CWgDevSel() override;

    // Starts from scratch with these devices: every channel of theirs, and
    // "All Channel" first, selected; emits the device then shown.
    void SetDevList(const QList<quint32> &lstDevIDs);

    QComboBox *ChannelBox() const { return m_pChannelBox; }
    QComboBox *DeviceBox() const { return m_pDeviceBox; }

signals:
    void siCurrDevChanged(quint32 nDevID);

public slots:
    void slChannlChanged();
    void slDeviceChanged();

private:
    void BuildUI();
    quint32 CurrentDeviceID() const;

    QComboBox *m_pChannelBox = nullptr;
    QComboBox *m_pDeviceBox = nullptr;
    // Channel name to the IDs of its devices, in the order given.
    QMap<QString, QList<quint32>> m_mapChannels;
};
