#pragma once

#include "providers/comm/iwemcurrenttag.h"
#include "providers/comm/threadedprovider.h"

#include <QString>

class TnSvrThread;

// Connects a running project to a TnSvr controller server and mirrors the integer tags
// it offers for the filter. Every tag reads and writes as an int: the typed accessors
// convert to and from it. Writes go out in the thread's next cycle; with readOnlyTags on
// this station writes nothing at all, whichever accessor is used.
class TnSvrTcpClient : public ThreadedProvider, public IWemCurrentTag
{
    Q_OBJECT
    Q_INTERFACES(IWemProcessServer IWemCurrentTag)
    Q_PROPERTY(QString hostName READ hostName WRITE setHostName)
    Q_PROPERTY(int hostPort READ hostPort WRITE setHostPort)
    Q_PROPERTY(QString tagFilter READ tagFilter WRITE setTagFilter)
public:
    Q_INVOKABLE explicit TnSvrTcpClient(QObject *parent);
    Q_INVOKABLE TnSvrTcpClient();
    ~TnSvrTcpClient() override;

    QString hostName() const { return m_hostName; }
    void setHostName(const QString &value) { m_hostName = value; }
    int hostPort() const { return m_hostPort; }
    void setHostPort(int value) { m_hostPort = value; }
    QString tagFilter() const { return m_tagFilter; }
    void setTagFilter(const QString &value) { m_tagFilter = value; }
    bool readOnlyTags() const { return m_readOnlyTags; }
    void setReadOnlyTags(bool value) { m_readOnlyTags = value; }
    bool reloadOnWrgTags() const;
    void setReloadOnWrgTags(bool value);

    // For the administration panel.
    int tagCount() const;
    QString tagName(int index) const;
    // Writes the five settings under the full name and syncs; nothing before the first
    // start of work.
    // True only when the values reached the settings file.
    bool saveRuntimeSettings();

    TnSvrThread *thread() const;

    // --- IWemProcessServer
    bool isOnline() override;
    QString faultText() override;

    // --- IWemCurrentTag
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

public slots:
    // Kept for projects whose actions name it; the thread keeps its own cycle.
    void tcpClientNewCycle() {}
    void connectToHost();
    void disconnectFromHost();

protected:
    bool configureThread() override;
    QString connectingText() const override;
    QString disconnectingText() const override;
    QString linkText() const override;
    void loadRuntimeSettings() override;

private:
    QString m_hostName;
    int m_hostPort = 0;
    QString m_tagFilter;
    bool m_readOnlyTags = false;
};
