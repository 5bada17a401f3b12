#pragma once

#include "core/iwemprocessserver.h"
#include "core/wemdataprovider.h"
#include "providers/comm/iwemcurrenttag.h"
#include "providers/comm/iwemiomodchan.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class ProcessController;

// A field provider over a tag table the test writes: a tag list with typed values that
// convert between the access types the way the tag server's tags do, readiness, a fault
// with its texts, the read-only setting, and channel maps from "SYSTEM.CHANNELMAP.0"
// string tags. Writes are logged and change no value (as with a real provider, a value
// changes when the peer reports it: setValue). Fits under any parent and registers as
// a server when started.
//
//     FakeTagProvider tags;
//     tags.addTag("M1_Sost", IWemCurrentTag::TagInt, 3);
//     ... the equipment writes ...
//     QCOMPARE(tags.writes().last().value, QVariant(1));
class FakeTagProvider : public WemDataProvider,
                        public IWemProcessServer,
                        public IWemCurrentTag,
                        public IWemIOModChan
{
    Q_OBJECT
    Q_INTERFACES(IWemProcessServer IWemCurrentTag IWemIOModChan)
public:
    // One write that reached the provider; value in the tag's type, as it would be sent.
    struct Write
    {
        int index;
        QString name;
        QVariant value;
    };

    Q_INVOKABLE explicit FakeTagProvider(QObject *parent = nullptr);

    // --- Script ---
    // Appends a tag; value converted into the type (none: false, 0, 0.0 or empty).
    // Returns its index.
    int addTag(const QString &name, int type = TagInt, const QVariant &value = QVariant());
    // The value as received from the peer, converted into the tag's type; the first tag
    // whose name equals the name ignoring case (as tagIndex finds it). Unknown: nothing.
    void setValue(const QString &name, const QVariant &value);
    void setValue(int index, const QVariant &value);
    // The stored value in the tag's type; invalid for no such tag.
    QVariant value(const QString &name) const;
    QVariant value(int index) const;
    int tagCount() const { return m_tags.size(); }
    // The name of the tag at the index; empty for none.
    QString tagName(int index) const;
    void clearTags()
    {
        m_tags.clear();
        m_index.clear();
        ++m_listSerial;
    }

    // Not ready: tagIndex -2, neutral reads, writes ignored, no channel maps. Ready from
    // the start.
    void setReady(bool ready)
    {
        m_ready = ready;
        ++m_listSerial;
    }
    void setFault(bool fault, const QString &title = QString(), const QString &text = QString());
    // Read-only: writeValue and writeText are ignored; the typed setters still write.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    const QList<Write> &writes() const { return m_writes; }
    // The int values written to the tag of that exact name, in order.
    QList<int> writesTo(const QString &name) const;
    void clearWrites() { m_writes.clear(); }
    // tagIndex calls, and reads of a value (getBool .. getString, readValue, readText).
    int lookupCount() const { return m_lookups; }
    int readCount() const { return m_reads; }
    void resetCounters() { m_lookups = m_reads = 0; }
    int openCount() const { return m_opens; }
    int closeCount() const { return m_closes; }
    ProcessController *controller() const { return m_controller; }

    // --- Component ---
    bool canBeChildOf(Component *parent, int mode) override;
    void start(ProcessController *controller) override;

    // --- IWemProcessServer ---
    void open() override;
    void close() override;
    bool isOpen() override { return m_open; }
    bool isOnline() override { return m_ready; }
    bool isFault() override { return m_fault; }
    QString faultText() override { return m_faultText; }
    QString stateText() override { return m_stateText; }

    // --- IWemCurrentTag ---
    bool isReady() override { return m_ready; }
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
    // Moves with every tag added, the list cleared and the readiness set.
    quint64 tagListSerial() override { return m_listSerial; }
    int readValue(int index) override;
    void writeValue(int index, int value) override;
    QString readText(int index) override;
    void writeText(int index, QString value) override;

    // --- IWemIOModChan ---
    void channelMaps(QList<IOModChanMap *> &maps) override;

    // The tag-server conversion of a value of one type code into another.
    static QVariant convert(const QVariant &value, int fromType, int toType);

private:
    struct Tag
    {
        QString name;
        int type;
        QVariant value;
    };

    int find(const QString &name) const;
    // The tag a read or write may use: ready and in range; else null.
    const Tag *usable(int index) const;
    QVariant read(int index, int asType);
    void write(int index, const QVariant &value, int fromType);

    QList<Tag> m_tags;
    // Case-folded name to the index of the first tag of that name: look-ups stay cheap in
    // the benchmarks' plants of thousands of tags.
    QHash<QString, int> m_index;
    quint64 m_listSerial = 1;
    QList<Write> m_writes;
    bool m_ready = true;
    bool m_open = false;
    bool m_fault = false;
    bool m_readOnly = false;
    QString m_faultText;
    QString m_stateText;
    int m_lookups = 0;
    int m_reads = 0;
    int m_opens = 0;
    int m_closes = 0;
    ProcessController *m_controller = nullptr;
};
