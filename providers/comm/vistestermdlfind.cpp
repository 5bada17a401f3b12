/*
 * Polls the addresses of a serial line in an endless round and shows the answers in a table.
 * startTests() opens the port and arms a single-shot timer; each timeout runs probe(), which posts
 * one request to the bench thread, and probeDone() fills the row and arms the timer again. As only
 * a finished probe arms the next, two never overlap. Stop merely sets a flag that the next probe()
 * acts on, so the port is closed between probes.
 */
#include "providers/comm/vistestermdlfind.h"

#include "core/cp1251.h"
#include "core/vismessagedialog.h"
#include "core/wemtimer.h"
#include "providers/comm/serialbenchthread.h"
#include "providers/comm/serialline.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QSpinBox>
#include <QTableWidget>

#include <memory>

// The child widgets are parented to m_frame, which the base constructor has already made, so the
// base must stay first. The bench thread gets no parent and is deleted in the destructor.
VisTesterMdlFind::VisTesterMdlFind(QObject *parent)
    : VisServiceFrame(parent)
    , m_portBox(new QComboBox(m_frame))
    , m_waitSpin(new QSpinBox(m_frame))
    , m_start(new QPushButton(QStringLiteral("Start"), m_frame))
    , m_stop(new QPushButton(QStringLiteral("Stop"), m_frame))
    , m_table(new QTableWidget(addresses, 3, m_frame))
    , m_timer(new WemTimer(this))
    , m_bench(new SerialBenchThread)
{
    auto *grid = new QGridLayout(m_frame);
    grid->setContentsMargins(10, 10, 10, 10);

    auto *portRow = new QHBoxLayout;
    auto *portLabel = new QLabel(QStringLiteral("Порт"), m_frame);
    portLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Editable, so that a port missing from the list can be typed in.
    m_portBox->setEditable(true);
    auto *refresh = new QPushButton(QStringLiteral("O"), m_frame);
    refresh->setFixedWidth(20);
    portRow->addWidget(portLabel);
    portRow->addWidget(m_portBox, 1);
    portRow->addWidget(refresh);
    grid->addLayout(portRow, 1, 0);

    auto *waitRow = new QHBoxLayout;
    auto *waitLabel = new QLabel(QStringLiteral("Время ожидания "), m_frame);
    waitLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_waitSpin->setRange(0, 1000);
    m_waitSpin->setSingleStep(50);
    m_waitSpin->setValue(100);
    waitRow->addWidget(waitLabel);
    waitRow->addWidget(m_waitSpin);
    grid->addLayout(waitRow, 1, 1);

    m_stop->setEnabled(false);
    grid->addWidget(m_start, 3, 0);
    grid->addWidget(m_stop, 3, 1);

    // "Овет" is the heading the station has always shown.
    m_table->setHorizontalHeaderLabels({QStringLiteral("Адрес"), QStringLiteral("Овет"), QStringLiteral("Статус")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->setColumnWidth(0, 60);
    m_table->setColumnWidth(2, 60);
    // A font sized in points reports a pixel size of -1; the row height then comes from the font
    // metrics. The outer qMax keeps it at 1 or more.
    m_table->verticalHeader()->setDefaultSectionSize(qMax(1, m_table->font().pixelSize() > 0
                                                                  ? m_table->font().pixelSize()
                                                                  : QFontMetrics(m_table->font()).height()));
    grid->addWidget(m_table, 4, 0, 1, 2);

    QObject::connect(m_start, &QPushButton::clicked, this, &VisTesterMdlFind::startTests);
    QObject::connect(m_stop, &QPushButton::clicked, this, &VisTesterMdlFind::stopTests);
    QObject::connect(refresh, &QPushButton::clicked, this, &VisTesterMdlFind::refreshPortList);
    // Single-shot: the next probe waits until probeDone() starts the timer again, however long the
    // answer takes.
    m_timer->setSingleShot(true);
    QObject::connect(m_timer, &WemTimer::timeout, this, &VisTesterMdlFind::probe);
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        m_portBox->addItem(info.portName());
}

VisTesterMdlFind::VisTesterMdlFind()
    : VisTesterMdlFind(nullptr)
{
}

VisTesterMdlFind::~VisTesterMdlFind()
{
    m_timer->stop();
    delete m_bench;
}

QByteArray VisTesterMdlFind::probeRequest(quint8 address)
{
    // The length is given because these two bytes are raw data, not text. Address 26 becomes "1A",
    // so the whole request is 55 EF 31 41 4D 0D; address 5 is padded to "05".
    QByteArray request("\x55\xEF", 2);
    request.append(QByteArray::number(address, 16).rightJustified(2, '0').toUpper());
    request.append('M');
    request.append('\r');
    return request;
}

QByteArray VisTesterMdlFind::readAnswer(QSerialPort *port, int waitMs)
{
    QByteArray answer;
    // The outer loop waits for data, the inner one empties what has arrived. The wait starts anew
    // for each portion: at 100 ms, 20 characters coming singly can take close to 2 seconds.
    while (answer.size() < maxAnswer && SerialLine::waitForData(port, waitMs)) {
        char c;
        while (answer.size() < maxAnswer && port->getChar(&c)) {
            if (c == '\r')
                return answer;
            answer.append(c);
        }
    }
    return answer;
}

void VisTesterMdlFind::refreshPortList()
{
    // Cleared first, or the ports already listed would appear twice.
    m_portBox->clear();
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        m_portBox->addItem(info.portName());
}

void VisTesterMdlFind::startTests()
{
    // Both are set before the port opens: a stop flag left from the last run would make the first
    // probe() close the port again.
    m_stopRequested = false;
    m_address = 0;
    portConnect();
}

void VisTesterMdlFind::stopTests()
{
    m_stopRequested = true;
}

bool VisTesterMdlFind::portConnect()
{
    // On failure the buttons and the timer stay as they were, so Start can be pressed again with
    // another port.
    if (!m_bench->openPort(m_portBox->currentText())) {
        VisMessageDialog::alarm(QStringLiteral("Ошибка открытия порта!"), QStringLiteral("Поиск модулей"), m_frame);
        return false;
    }
    m_portOpen = true;
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    m_timer->start(1);
    return true;
}

bool VisTesterMdlFind::portDisconnect()
{
    // The buttons are restored even when no port was open; only the closing depends on m_portOpen.
    if (m_portOpen)
        m_bench->closePort();
    m_portOpen = false;
    m_start->setEnabled(true);
    m_stop->setEnabled(false);
    return true;
}

void VisTesterMdlFind::probe()
{
    if (m_stopRequested) {
        portDisconnect();
        return;
    }
    // After address 31 probeDone() leaves 32 here, which starts the next round at 0.
    if (m_address > uint(addresses - 1))
        m_address = 0;
    const quint8 address = quint8(m_address);
    setCell(address, 0, QString::number(address));
    // Read here and passed by value, since the job runs on the bench thread, where widgets must
    // not be touched.
    const int waitMs = m_waitSpin->value();
    // Shared by the job, which writes it, and the completion, which reads it afterwards; it lives
    // until both are gone. The completion ignores the job's result, so without a port the row
    // simply shows an empty answer.
    auto answer = std::make_shared<QByteArray>();
    m_bench->post(
        [address, waitMs, answer](QSerialPort *port) {
            if (!port)
                return false;
            // Emptied before sending, so that late bytes from the previous address are not taken
            // for this one's answer.
            SerialLine::drain(port);
            SerialLine::send(port, probeRequest(address));
            *answer = readAnswer(port, waitMs);
            return true;
        },
        this, [this, address, answer](bool) { probeDone(address, *answer); });
}

void VisTesterMdlFind::probeDone(quint8 address, const QByteArray &answer)
{
    ++m_probes;
    setCell(address, 1, fromCp1251(answer));
    setCell(address, 2, QString());
    m_address = address + 1u;
    // The asterisk marks the row to be asked next. After address 31 that is row 32, which
    // setCell() ignores, so row 0 gets no mark.
    setCell(int(m_address), 2, QStringLiteral("*"));
    m_timer->start(1);
}

void VisTesterMdlFind::setCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= m_table->rowCount())
        return;
    // A new table has no items, so a cell's item is made at its first text and reused in later
    // rounds; the table owns it.
    QTableWidgetItem *item = m_table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        m_table->setItem(row, column, item);
    }
    item->setText(text);
}
