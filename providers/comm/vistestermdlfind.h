#pragma once

#include "providers/comm/visserviceframe.h"

#include <QByteArray>

class QComboBox;
class QPushButton;
class QSerialPort;
class QSpinBox;
class QTableWidget;
class SerialBenchThread;
class WemTimer;

// Finds the modules on a serial line: asks every address from 0 to 31 in turn for its
// identification and lists each answer in the row of its address, over and over, until
// Stop. The port is the screen's own; a port that a running line holds cannot be opened
// and is reported. The probes run on a thread of their own, one at a time.
class VisTesterMdlFind : public VisServiceFrame
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
public:
    static constexpr int addresses = 32;
    // Characters of an answer taken at most.
    static constexpr int maxAnswer = 20;

    Q_INVOKABLE explicit VisTesterMdlFind(QObject *parent);
    Q_INVOKABLE VisTesterMdlFind();
    ~VisTesterMdlFind() override;

    // The identification request of an address: 0x55 0xEF, the address as two upper-case
    // hexadecimal digits, 'M', carriage return.
    static QByteArray probeRequest(quint8 address);
    // Reads an answer: up to a carriage return (not kept) or maxAnswer characters; every
    // wait for more lasts up to waitMs; a wait without data ends the answer.
    static QByteArray readAnswer(QSerialPort *port, int waitMs);

    // For tests and the demo.
    QComboBox *portBox() const { return m_portBox; }
    QSpinBox *waitSpin() const { return m_waitSpin; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *stopButton() const { return m_stop; }
    QTableWidget *table() const { return m_table; }
    // Probes finished so far; tests wait for it to move.
    int probesDone() const { return m_probes; }

public slots:
    void startTests();
    void stopTests();
    bool portConnect();
    bool portDisconnect();
    void refreshPortList();

private:
    void probe();
    void probeDone(quint8 address, const QByteArray &answer);
    void setCell(int row, int column, const QString &text);

    QComboBox *m_portBox;
    QSpinBox *m_waitSpin;
    QPushButton *m_start;
    QPushButton *m_stop;
    QTableWidget *m_table;
    WemTimer *m_timer;
    SerialBenchThread *m_bench;
    bool m_stopRequested = false;
    bool m_portOpen = false;
    uint m_address = 0;
    int m_probes = 0;
};
