#pragma once

#include "reports/engine/ilsfilterclass.h"

#include <QObject>
#include <QString>

// A database connection of a report template, shared by its SQL data sets and
// parameters, which name it by name. The data storage connects every database when the
// report is prepared.
class RpDbIBPP : public QObject, public ILSFilterClass
{
    Q_OBJECT
    Q_INTERFACES(ILSFilterClass)
public:
    explicit RpDbIBPP(QObject *parent = nullptr);

    // A database takes no children.
    bool addChild(QObject *child) override;
    QObject *child(int index) override;

    // The objectName.
    virtual QString name() const;
    // Opens the connection from scratch; false with the reason in errorString.
    virtual bool connectDb(QString &errorString) = 0;
    virtual bool disconnectDb(QString &errorString) = 0;
    virtual bool isConnected(QString &errorString) = 0;
};
