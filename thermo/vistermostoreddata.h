#pragma once

#include "core/wemlink.h"
#include "reports/engine/irpdatasetext.h"
#include "thermo/termodataset.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class DpTermoDB;

// The rows of the archived-temperature report: a query on the thermometry database, by
// default the first archived row of every suspension at or after the moment, with the
// suspension's name, ordered by name. The query's "%1" stands for the moment, which goes
// to the database as a bound value (a quoted '%1' included), never as text of the
// statement.
//
// The rows are read whole off the GUI thread (load), within the bound of the report's run
// (setReadBound), and the report's run then goes over them, counting them in its memory
// (heldBytes). A load that failed makes the run fail with its reason: a `dataBase` link
// that leads to no thermometry database (named), a database not connected or that does
// not answer (named, with its path), a query the database refused or that took longer
// than a server that works is waited for, rows past the bound (the refusal of the bound,
// naming the data set), a read that ran out of memory before it (the report's refusal
// that says so). So does a field the query lacks. A NULL reads as an empty text.
// So does a sensor field "T<n>" beyond the sensor count of the row's suspension ("NAME")
// in the linked silos: the archive keeps a 0 there, which is no reading.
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
    // The statement that load() runs: the lines joined and simplified, every moment
    // placeholder a parameter marker. `markers` receives their number.
    QString statement(int *markers = nullptr) const;

    // What the loads to come may read, and the name of the report's data set that shows
    // the rows, which a refusal names. Until set: a run's whole memory, any number of rows.
    void setReadBound(const QString &dataSetName, const RpReadBound &bound);
    // Reads the rows at the moment; done runs on the GUI thread once they are there or it
    // is known why not, never after this set is gone. A load asked before the last one
    // was answered takes its place: only the newest one's done runs.
    void load(std::function<void()> done);
    bool isLoading() const { return m_loading; }

    // Over the rows of the last load.
    void first(QString &errorString) override;
    bool next(QString &errorString) override;
    bool eof(QString &errorString) override;
    QVariant value(const QString &fieldName, QString &errorString) override;
    // Ends the run; the rows stay for the next one.
    void close() override;
    qint64 heldBytes() const override { return m_rows.heldBytes(); }

private:
    // Whether the field is a sensor the current row's suspension does not have.
    bool beyondSensorCount(const QString &fieldName);

    // Ends a load without rows, for the reason given; done comes queued, as from a read.
    void failLoad(const QString &reason, const std::function<void()> &done);
    // Takes rows in place of those held, which go off the GUI thread when they are many.
    void takeRows(TermoDataSet rows);

    bool m_atEnd = true;
    int m_row = 0;
    TermoDataSet m_rows;
    QString m_dataSetName;
    // Unset: a bound made at each load, within the run's memory as it is then.
    std::optional<RpReadBound> m_bound;
    // Why the last load gave no rows; the run fails with it.
    QString m_loadError = QStringLiteral("Архив термометрии ещё не прочитан.");
    bool m_loading = false;
    // Counts the loads: only the newest one's answer is taken.
    quint64 m_loads = 0;
    WemLinkList m_equipment;
    QDateTime m_moment;
    WemLink m_dataBaseLink;
    QStringList m_query;
};
