#pragma once

#include "core/wemlink.h"
#include "equipment/eqbase.h"

#include <QMutex>
#include <QStringList>
#include <QVector>

class EqTermoSK;

// A thermometry module: knows the temperatures of a group of suspensions (cables of
// sensors hanging in a silo). Modules sit in a silo (EqTermoSK), which answers by
// suspension name and hands each question to the module whose `names` hold it.
//
// Every value leaves a module in degrees or as a status code (thermo/termovalue.h).
// Queries run on the GUI thread, except that the archiver thread reads a silo while it
// holds readingsLock(); the modules take that lock in their refresh, start and stop, so
// the archiver never sees half-built bindings.
class EqTermoMB : public EqBase
{
    Q_OBJECT
    // Read without the file's indentation: a suspension is found by its name as written.
    Q_CLASSINFO("nameLists", "names")
    Q_PROPERTY(WemLink module READ module WRITE setModule NOTIFY moduleChanged)
    Q_PROPERTY(QStringList names READ names WRITE setNames NOTIFY namesChanged)
public:
    explicit EqTermoMB(QObject *parent = nullptr);

    WemLink module() const { return m_module; }
    const QStringList &names() const { return m_names; }

    // The one lock over the readings of every module (see the class comment).
    static QMutex &readingsLock();

    // Index of the first entry of `names` equal to the name (exact), -1 when none.
    virtual int indexOfName(const QString &name) const;
    virtual float temperature(int pdv, int sensor) = 0;
    // The highest reading of a suspension; *error (when given) tells whether any sensor
    // gave a status code.
    virtual float maxTemperature(int pdv, bool *error) = 0;
    // One value per sensor of the suspension, in sensor order.
    virtual QVector<float> temperatures(int pdv) = 0;
    // The number of sensors the suspension has by the module's settings; -1 when not
    // known (no such suspension). The archive keeps six readings whatever the count.
    virtual int sensorCount(int pdv) const;

    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;

public slots:
    void setModule(const WemLink &link);
    void setNames(const QStringList &names);

signals:
    void moduleChanged();
    void namesChanged();

private:
    WemLink m_module;
    QStringList m_names;
};
