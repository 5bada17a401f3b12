#pragma once

#include "providers/comm/iwemcurrenttag.h"
#include "providers/comm/iwemiomodchan.h"
#include "providers/comm/threadedprovider.h"

#include <QString>

class KvBusThread;
class KvBusValue;

// The project's link to a KvBus tag server: a data provider that equipment objects read
// and write tags through (IWemCurrentTag), that answers channel maps (IWemIOModChan), and
// that the process controller opens, watches and closes. All network work is done by its
// KvBusThread; the component holds the settings and forwards the calls.
//
// A station set read-only (readOnlyTags) writes nothing, whichever setter is used.
class KvBusClient : public ThreadedProvider, public IWemCurrentTag, public IWemIOModChan
{
    Q_OBJECT
    Q_INTERFACES(IWemProcessServer IWemCurrentTag IWemIOModChan)
    Q_PROPERTY(QString hostName READ hostName WRITE setHostName)
    Q_PROPERTY(int hostPort READ hostPort WRITE setHostPort)
    Q_PROPERTY(QString tagFilter READ tagFilter WRITE setTagFilter)
public:
    Q_INVOKABLE explicit KvBusClient(QObject *parent);
    Q_INVOKABLE KvBusClient();
    ~KvBusClient() override;

    QString hostName() const { return m_hostName; }
    void setHostName(const QString &name) { m_hostName = name; }
    int hostPort() const { return m_hostPort; }
    void setHostPort(int port) { m_hostPort = port; }
    QString tagFilter() const { return m_tagFilter; }
    void setTagFilter(const QString &filter) { m_tagFilter = filter; }
    bool readOnlyTags() const { return m_readOnlyTags; }
    void setReadOnlyTags(bool on) { m_readOnlyTags = on; }
    bool useCRC() const { return m_useCRC; }
    void setUseCRC(bool on) { m_useCRC = on; }
    bool reloadOnWrgTags() const;
    void setReloadOnWrgTags(bool on);

    // Run-time settings under the component's full name; nothing before the first start
    // of work.
    void loadRuntimeSettings() override;
    // True only when the values reached the settings file.
    bool saveRuntimeSettings();

    int tagCount() const;
    QString tagName(int index) const;
    KvBusThread *thread() const { return m_thread; }

    // --- IWemProcessServer ---
    QString faultText() override;

    // --- IWemCurrentTag ---
    bool isReady() override;
    int tagType(int index) override;
    bool getBool(int index) override;
    int getInt(int index) override;
    qint64 getLong(int index) override;
    double getDouble(int index) override;
    QString getString(int index) override;
    void setBool(int index, bool value) override;
    void setInt(int index, int value) override;
    void setLong(int index, qint64 value) override;
    void setDouble(int index, double value) override;
    void setString(int index, QString value) override;
    int tagIndex(QString name) override;
    quint64 tagListSerial() override;
    int readValue(int index) override;
    void writeValue(int index, int value) override;
    void writeCommand(int index, int value) override;
    QString readText(int index) override;
    void writeText(int index, QString value) override;

    // --- IWemIOModChan ---
    void channelMaps(QList<IOModChanMap *> &maps) override;

public slots:
    // Kept for projects' actions that name it; the thread keeps its own cycle.
    void tcpClientNewCycle() {}
    void connectToHost();
    void disconnectFromHost();

protected:
    bool configureThread() override;
    QString connectingText() const override;
    QString disconnectingText() const override;
    QString linkText() const override;

private slots:
    void writeLogLine(int type, const QString &text);

private:
    // The thread is created before the base takes it.
    KvBusClient(KvBusThread *thread, QObject *parent);
    // Shared by the typed setters, writeValue, writeCommand and writeText.
    void write(int index, const KvBusValue &value, bool command = false);

    KvBusThread *m_thread;  // owned by ThreadedProvider
    QString m_hostName;
    int m_hostPort = 0;
    QString m_tagFilter = QStringLiteral("*");
    bool m_readOnlyTags = false;
    bool m_useCRC = false;
};
