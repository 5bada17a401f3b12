#pragma once

#include "providers/comm/kvbusvalue.h"

#include <QObject>
#include <QString>

class QMutex;
class KvBusTagRW;

// The client's mirror of one tag of the KvBus tag server: its name, its type, the value
// last received and an operator write waiting to be sent. Any tag reads and takes any of
// the five access types, converted by the rules of KvBusValue.
//
// Locking: all tags of one protocol thread share its value mutex (not recursive, may be
// null). The operator setters take it themselves. The value getters do not: a reader on
// the GUI thread holds the mutex around them (the thread's accessors do), while the
// protocol thread, the only writer of the value, may read without it. A long, a double
// or a text is therefore never seen half-written.
class KvBusTag : public QObject
{
    Q_OBJECT
public:
    // The server's type codes.
    enum TagTypes {
        ttBOOL = 1,
        ttINT = 2,
        ttLONG = 3,
        ttDOUBLE = 4,
        ttSTRING = 5,
    };
    Q_ENUM(TagTypes)
    enum TagStatuses {
        tsUNINIT = 0,
        tsGOOD = 1,
        tsBAD = 2,
        tsDELETED = 3,
    };
    Q_ENUM(TagStatuses)

    // The tag of a server type code with its name and lock; null for any other code.
    static KvBusTagRW *createTag(int typeCode, const QString &name, QMutex *valueMutex);
    // The code itself for 1 .. 5; else ttINT, with *ok false.
    static int tagTypeFromCode(int code, bool *ok);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    int status() const { return m_status; }
    void setStatus(int status) { m_status = status; }
    QMutex *valueMutex() const { return m_valueMutex; }
    void setValueMutex(QMutex *mutex) { m_valueMutex = mutex; }

    virtual int type() const = 0;

    // The value last received, in the tag's own type. Unlocked (see above).
    virtual KvBusValue value() const = 0;
    bool getBool() const { return value().toBool(); }
    int getInt() const { return value().toInt(); }
    qint64 getLong() const { return value().toLong(); }
    double getDouble() const { return value().toDouble(); }
    QString getString() const { return value().toText(); }

    // Operator writes: under the value mutex the value, converted to the tag's type,
    // becomes the pending write; a second write before it is taken replaces it. The
    // value itself changes only when the server reports it.
    void setBool(bool value);
    void setInt(int value);
    void setLong(qint64 value);
    void setDouble(double value);
    void setString(const QString &value);
    // The same for a caller that already holds the value mutex.
    virtual void storePending(const KvBusValue &value) = 0;

protected:
    explicit KvBusTag(QObject *parent = nullptr);

private:
    void setLocked(const KvBusValue &value);

    QString m_name;
    int m_status = tsBAD;
    QMutex *m_valueMutex = nullptr;  // not owned
};
