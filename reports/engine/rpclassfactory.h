#pragma once

#include "reports/engine/lsclassfactory.h"

#include <QString>
#include <QStringList>

class QObject;

// A new report object of that class (exact, case-sensitive name), without parent;
// nullptr for a class that reports do not know. The designer also makes new objects here.
QObject *createReportObject(const QString &className);
// Every class name createReportObject knows.
QStringList reportObjectClassNames();

// The factory of report templates, handed to LSFilter::load.
class RpClassFactory : public LSClassFactory
{
public:
    QObject *create(const QString &className) override;
};
