#pragma once

#include "equipment/eqbase.h"

#include <QStringList>
#include <QVector>

class EqTermoMB;

// A silo body of the thermometry: holds thermometry modules and answers every question
// about a suspension by its name, asking the first module (in child order) whose names
// hold it. A name beginning with "-" is a suspension the module has but does not use.
//
// GUI thread; the archiver thread calls pdvNames and temperatures only while it holds
// EqTermoMB::readingsLock().
class EqTermoSK : public EqBase
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
public:
    Q_INVOKABLE explicit EqTermoSK(QObject *parent);
    Q_INVOKABLE EqTermoSK();
    // Children go first.
    ~EqTermoSK() override;

    QString title() const { return m_title; }

    // The module that serves the name and the suspension's index in it; null and -1
    // when none does.
    EqTermoMB *moduleForPdv(const QString &name, int &index);
    float temperature(const QString &name, int sensor);
    float maxTemperature(const QString &name, bool *error);
    QVector<float> temperatures(const QString &name);
    // The number of sensors of the suspension by its module's settings; -1 when no
    // module serves the name or the module does not know.
    int sensorCount(const QString &name);
    // The names of the suspensions in use, in module and name order (duplicates kept).
    QStringList pdvNames();

    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;
    void copyContentTo(Component *target) override;
    // Flag 2: the title; flag 7: the object name.
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;

public slots:
    void setTitle(const QString &title);

signals:
    void titleChanged();

private:
    QString m_title = QStringLiteral("Сил. корпус");
};
