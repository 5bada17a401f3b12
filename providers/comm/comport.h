#pragma once

#include "providers/comm/iwemcurrenttag.h"
#include "providers/comm/threadedprovider.h"

#include <QString>

class ComPortModule;
class ComPortThread;

// The data provider of one serial line. Its children are the modules on the line, which
// its thread polls once per cycle while the project runs; their readings reach their
// users through the modules themselves (the thermometry modules' IDPTermoMB, the
// accessors of the discrete modules), so the line publishes no tags of its own.
//
// A disabled line is never started: its open posts the connecting text and returns.
// Under emulation no port is opened and the modules are told so.
class ComPort : public ThreadedProvider, public IWemCurrentTag
{
    Q_OBJECT
    Q_INTERFACES(IWemProcessServer IWemCurrentTag)
    Q_PROPERTY(QString portName READ portName WRITE setPortName NOTIFY portNameChanged)
    Q_PROPERTY(bool enable READ enable WRITE setEnable NOTIFY enableChanged)
    Q_PROPERTY(bool emulation READ emulation WRITE setEmulation NOTIFY emulationChanged)
public:
    Q_INVOKABLE explicit ComPort(QObject *parent);
    Q_INVOKABLE ComPort();
    ~ComPort() override;

    QString portName() const { return m_portName; }
    void setPortName(const QString &value);
    bool enable() const { return m_enable; }
    void setEnable(bool value);
    bool emulation() const { return m_emulation; }
    void setEmulation(bool value);

    ComPortThread *thread() const;
    // The children that are modules, in child order.
    QList<ComPortModule *> modules();
    // Writes "portName", "enable" and "emulation" under the full name and syncs; nothing
    // before the first start of work.
    // True only when the values reached the settings file.
    bool saveRuntimeSettings();
    // A module of the line is going: the thread is stopped before it may touch the
    // module again, and the module leaves its list. The controller opens the line anew.
    void releaseModule(ComPortModule *module);

    // The thread has left run before the modules start and rebuild what the thread reads.
    void start(ProcessController *controller) override;
    void copyContentTo(Component *target) override;
    bool canAddChild(Component *child) override;

    // --- IWemProcessServer
    QString faultText() override;

    // --- IWemCurrentTag: the line holds no tags.
    bool isReady() override;
    int tagType(int index) override;
    bool getBool(int index) override;
    int getInt(int index) override;
    qint64 getLong(int index) override;
    double getDouble(int index) override;
    QString getString(int index) override;
    void setBool(int, bool) override {}
    void setInt(int, int) override {}
    void setLong(int, qint64) override {}
    void setDouble(int, double) override {}
    void setString(int, QString) override {}
    int tagIndex(QString name) override;
    int readValue(int index) override;
    void writeValue(int, int) override {}
    QString readText(int index) override;
    void writeText(int, QString) override {}

signals:
    void portNameChanged();
    void enableChanged();
    void emulationChanged();

private slots:
    // Kept under these names for projects whose actions name them; they hide QObject's
    // connect and disconnect inside this class.
    void connect();
    void disconnect();

protected:
    bool configureThread() override;
    QString connectingText() const override;
    QString disconnectingText() const override;
    QString linkText() const override;
    void loadRuntimeSettings() override;

private:
    QString m_portName;
    bool m_enable = true;
    bool m_emulation = false;
};
