#pragma once

#include "core/wemlink.h"
#include "reports/engine/irpdatasetext.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

class DpTermoDB;

// The rows of the archived-temperature report: a query on the thermometry database, by
// default the first archived row of every suspension at or after the moment, with the
// suspension's name, ordered by name. The query's "%1" stands for the moment, which goes
// to the database as a bound value (a quoted '%1' included), never as text of the
// statement.
//
// A field the query lacks, and a read the provider reports failed, give an invalid value
// (the provider's text in the error), which fails the report's run; so does a `dataBase`
// link that leads to no thermometry database, named in the error. A NULL reads as an
// empty text. So does a sensor field "T<n>" beyond the sensor count of
// the row's suspension ("NAME") in the linked silos: the archive keeps a 0 there, which
// is no reading.
class VisTermoStoredData : public QObject, public IRpDataSetExt
{
    Q_OBJECT
    Q_INTERFACES(IRpDataSetExt)
public:
    explicit VisTermoStoredData(QObject *parent = nullptr);

    static QStringList defaultQuery();

    WemLink dataBase() const { return m_dataBaseLink; }
    void setDataBase(const WemLink &link);
    // The silos that know the suspensions' sensor counts.
    WemLinkList equipment() const { return m_equipment; }
    void setEquipment(const WemLinkList &links) { m_equipment = links; }
    QDateTime moment() const { return m_moment; }
    void setMoment(const QDateTime &moment) { m_moment = moment; }
    const QStringList &query() const { return m_query; }
    void setQuery(const QStringList &lines);
    // The statement that first() runs: the lines joined and simplified, every moment
    // placeholder a parameter marker. `markers` receives their number.
    QString statement(int *markers = nullptr) const;

    void first(QString &errorString) override;
    bool next(QString &errorString) override;
    bool eof(QString &errorString) override;
    QVariant value(const QString &fieldName, QString &errorString) override;
    // Ends the provider's data set that first() opened.
    void close() override;

private:
    // Whether the field is a sensor the current row's suspension does not have.
    bool beyondSensorCount(const QString &fieldName);

    bool m_atEnd = true;
    WemLinkList m_equipment;
    QDateTime m_moment;
    WemLink m_dataBaseLink;
    QPointer<DpTermoDB> m_database;
    QStringList m_query;
};
