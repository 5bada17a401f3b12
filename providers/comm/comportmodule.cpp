/*
 * Holds what the modules on a serial line share: their stored properties, the orderly end of
 * polling and two kinds of request and answer. Both transactions return true on failure, the
 * reverse of poll. Each try drops old input, sends the request and collects a fixed number of
 * bytes; a failed try is followed by a recovery pause. Settings can be read or saved only after
 * start has fetched them from the controller.
 */
#include "providers/comm/comportmodule.h"

#include "core/processcontroller.h"
#include "core/wemclock.h"
#include "core/wemfunctions.h"
#include "core/wemsettings.h"
#include "providers/comm/comport.h"
#include "providers/comm/modbusframe.h"
#include "providers/comm/moduleframe.h"
#include "providers/comm/serialline.h"

#include <QDebug>
#include <QSerialPort>
#include <QTime>

ComPortModule::ComPortModule(QObject *parent)
    : Component(parent)
{
}

ComPortModule::~ComPortModule()
{
    // Returns at once when the derived destructor has already called it; the children go only
    // after polling has ended.
    stopPolling();
    deleteChildren();
}

void ComPortModule::stopPolling()
{
    if (m_pollingStopped)
        return;
    // Set before the calls below, so a nested call, for instance from a slot of aboutToGo, returns
    // at once.
    m_pollingStopped = true;
    // When the line itself is being destroyed, its ComPort part is already gone and the cast gives
    // null; its destructor has stopped the thread by then.
    if (ComPort *line = comPort())
        line->releaseModule(this);
    emit aboutToGo(this);
}

void ComPortModule::setAdress(uint value)
{
    // The comparison uses the reduced value: 300 is stored as 44, and setting 257 while the
    // address is 1 changes nothing and emits nothing.
    const quint8 address = quint8(value & 0xFF);
    if (m_adress == address)
        return;
    m_adress = address;
    emit adressChanged();
}

void ComPortModule::setEnable(bool value)
{
    if (m_enable == value)
        return;
    m_enable = value;
    emit enableChanged();
}

void ComPortModule::setEmulate(bool value)
{
    if (m_emulate == value)
        return;
    m_emulate = value;
    emit emulateChanged();
}

void ComPortModule::setTimeOut(int value)
{
    if (m_timeOut == value)
        return;
    m_timeOut = value;
    emit timeOutChanged();
}

ComPort *ComPortModule::comPort() const
{
    return qobject_cast<ComPort *>(parent());
}

void ComPortModule::loadRuntimeSettings()
{
    if (!m_settings)
        return;
    const QString group = fullName();
    QVariant v = m_settings->value(group, QStringLiteral("NetAddress"));
    if (v.isValid())
        setAdress(uint(v.toInt()));
    v = m_settings->value(group, QStringLiteral("enable"));
    if (v.isValid())
        setEnable(v.toBool());
    v = m_settings->value(group, QStringLiteral("emulation"));
    if (v.isValid())
        setEmulate(v.toBool());
    v = m_settings->value(group, QStringLiteral("timeOut"));
    if (v.isValid())
        setTimeOut(v.toInt());
}

bool ComPortModule::saveRuntimeSettings()
{
    if (!m_settings)
        return false;
    const QString group = fullName();
    m_settings->setValue(group, QStringLiteral("NetAddress"), int(adress()));
    m_settings->setValue(group, QStringLiteral("enable"), enable());
    m_settings->setValue(group, QStringLiteral("emulation"), emulate());
    m_settings->setValue(group, QStringLiteral("timeOut"), timeOut());
    return m_settings->sync();
}

void ComPortModule::start(ProcessController *controller)
{
    // The stored values are in place before the base class starts the component. Without a
    // controller the properties keep their present values.
    m_settings = controller ? controller->projectSettings() : nullptr;
    loadRuntimeSettings();
    Component::start(controller);
}

void ComPortModule::workStop()
{
    Component::workStop();
}

void ComPortModule::copyContentTo(Component *target)
{
    Component::copyContentTo(target);
}

bool ComPortModule::canBeChildOf(Component *parent, int)
{
    return qobject_cast<ComPort *>(parent) != nullptr;
}

void ComPortModule::recoverAfterFailedTry(QSerialPort *port)
{
    // The pause comes before the drain so that the rest of a late answer can still arrive and be
    // dropped with it.
    SerialLine::pause(failPauseMs);
    port->flush();
    SerialLine::drain(port);
}

bool ComPortModule::frameTransaction(QSerialPort *port, const QByteArray &request, int answerSize, bool checkSum,
                                     int pauseMs, QByteArray &answer, const char *signature, bool reportTimeOut,
                                     quint8 code)
{
    SerialLine::pause(pauseMs);
    const quint8 address = quint8(adress());
    // An interrupt ends the tries early and counts as failure, even when no request was sent. With
    // the defaults a silent module costs about 3 x (1000 + 50) = 3150 ms, plus the first pause.
    for (int attempt = 1; attempt <= tries && !SerialLine::interrupted(); ++attempt) {
        // What a long answer left behind must not become the start of this one.
        SerialLine::drain(port);
        SerialLine::send(port, request);
        // Sets the length and clears the bytes of the previous try, so a short answer is logged at
        // full length with zeros at its end.
        answer.fill(0, answerSize);
        ModuleFrame::Unescaper unescaper;
        int received = 0;
        while (received < answerSize) {
            // The time-out applies to each wait, not to the whole answer: one that arrives in
            // pieces may take longer in total.
            if (!SerialLine::waitForData(port, timeOut()))
                break;
            char in;
            while (received < answerSize && port->getChar(&in)) {
                quint8 byte;
                // Only decoded bytes are counted, so answerSize is the length after unescaping,
                // and the raw answer may be longer.
                if (unescaper.take(quint8(in), &byte))
                    answer[received++] = char(byte);
            }
            if (received == answerSize && port->bytesAvailable() > 0)
                port->getChar(&in);
        }
        if (received == answerSize) {
            // Without checkSum the right length alone is enough. The last byte of the answer is
            // the sum, which is why the log computes it over answerSize - 1 bytes.
            if (!checkSum || ModuleFrame::sumOk(address, answer))
                return false;
            qDebug().noquote() << QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) << signature << "CRC"
                               << byteArrayToHexText(answer) << ModuleFrame::sum(address, answer.left(answerSize - 1))
                               << "true";
        } else if (reportTimeOut) {
            qDebug().noquote() << QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) << signature
                               << "TIMEOUT" << byteArrayToHexText(answer) << attempt << received << answerSize
                               << QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'));
        }
        recoverAfterFailedTry(port);
    }
    return true;
}

bool ComPortModule::modbusTransaction(QSerialPort *port, const QByteArray &request, int answerSize,
                                      QByteArray &answer)
{
    for (int attempt = 1; attempt <= tries && !SerialLine::interrupted(); ++attempt) {
        SerialLine::drain(port);
        SerialLine::send(port, request);
        answer.fill(0, answerSize);
        int received = 0;
        while (received < answerSize && SerialLine::waitForData(port, timeOut())) {
            // Reads no more than is still missing, so replace overwrites the zeros in place and
            // the answer keeps its length.
            const QByteArray part = port->read(answerSize - received);
            answer.replace(received, part.size(), part);
            received += part.size();
        }
        // The length is tested first, so the CRC is never computed over an answer padded with
        // zeros.
        if (received == answerSize && ModbusFrame::crcOk(answer))
            return false;
        recoverAfterFailedTry(port);
    }
    return true;
}
