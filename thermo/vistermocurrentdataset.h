#pragma once

#include "core/wemlink.h"
#include "reports/engine/irpdatasetext.h"

#include <QObject>
#include <QStringList>

// The rows of the current-temperature report: one per suspension of the linked silos,
// sorted by name, read live. Fields: "PDVN", the suspension's name, and "T<n>", its
// sensor n (from 1) in degrees with one decimal, or the status code; "?" for any other
// field and for a suspension that no linked silo serves.
class VisTermoCurrentDataset : public QObject, public IRpDataSetExt
{
    Q_OBJECT
    Q_INTERFACES(IRpDataSetExt)
public:
    explicit VisTermoCurrentDataset(QObject *parent = nullptr);

    WemLinkList equipment() const { return m_equipment; }
    void setEquipment(const WemLinkList &links);
    // The suspension names of the last first().
    QStringList rows() const { return m_rows; }

    void first(QString &errorString) override;
    bool next(QString &errorString) override;
    bool eof(QString &errorString) override;
    QVariant value(const QString &fieldName, QString &errorString) override;

private:
    int m_row = 0;
    WemLinkList m_equipment;
    QStringList m_rows;
};
