#pragma once

#include "reports/engine/icaclstorage.h"
#include "reports/engine/reportbounds.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class IReportCalc;
class IRpDataSetExt;
class RpDataSet;
class RpDbIBPP;
class RpParameter;

// A query text of a template with its bracketed names taken out: sql holds a marker "?"
// for each value, and values are their texts in the order of the markers, to be bound
// (the server converts each text as it would the literal the template meant).
struct RpBoundQuery
{
    QString sql;
    QStringList values;
};

// What a data set may read for one run of its report, and the refusals past it, which name
// the report and the data set. A data set opened with no run (a tool, a test) may hold a
// run's whole memory and read any number of rows.
struct RpReadBound
{
    // What its rows may hold in memory: the run's budget less what the run holds besides.
    qint64 bytes = ReportBounds::runBytes();
    // The rows its bands could print within the page limit; -1 for any number (a band of no
    // height prints every row on one page).
    qint64 rows = -1;
    QString reportName;
    int pageLimit = ReportBounds::maxPageLimit;

    enum class Passed { Bytes, Rows };
    // Whether rowCount rows that hold heldBytes in memory are past the bound, and which
    // part of it they passed (the memory first); false with passed untouched when within.
    bool isPassed(qint64 rowCount, qint64 heldBytes, Passed *passed) const;
    // change says what the data set's author may change to keep within it.
    QString refusal(Passed passed, const QString &dataSetName, const QString &change) const;
    // The refusal of a data set whose read failed on its reading thread's own account,
    // reason saying why (WorkerThreads::failureText: "не хватило памяти").
    QString notReadRefusal(const QString &dataSetName, const QString &reason) const;
};

// The run-time data of one report: its databases and data sets (Qt children of the
// report, not owned here), its parameters by name, the page number and page count, and
// the sums that take the rows of each data set. Expressions read every value here.
class RpDataStorage : public QObject, public ICaclStorage
{
    Q_OBJECT
    Q_INTERFACES(ICaclStorage)
public:
    explicit RpDataStorage(QObject *parent = nullptr);

    int pageCount() const { return m_pageCount; }
    void setPageCount(int pageCount) { m_pageCount = pageCount; }
    int pageNumber() const { return m_pageNumber; }
    void setPageNumber(int pageNumber) { m_pageNumber = pageNumber; }

    const QList<RpDbIBPP *> &databases() const { return m_databases; }
    const QList<RpDataSet *> &dataSets() const { return m_dataSets; }
    void appendDatabase(RpDbIBPP *database);
    void appendDataSet(RpDataSet *dataSet);
    // Take the first occurrence out of its list; true when it was there.
    bool removeDatabase(RpDbIBPP *database);
    bool removeDataSet(RpDataSet *dataSet);
    // The first whose name equals name exactly; nullptr when none.
    RpDataSet *dataSet(const QString &name) const;
    RpDbIBPP *database(const QString &name) const;
    // The parameter indexed under that name by the last prepare.
    RpParameter *parameter(const QString &name) const;

    // Connects every database in order, then prepares and indexes the parameters (a later
    // one of the same name wins); false at the first failure, with its text. The sums of
    // an earlier preparation are forgotten: the memos register theirs again.
    bool prepare(const QList<RpParameter *> &parameters, QString *errorString);
    using Answer = std::function<void(bool ok, const QString &errorString)>;
    // The same for a screen: each database attaches on a worker of its own
    // (RpDbIBPP::connectOffThread), and the parameters prepare with
    // RpParameter::prepareOffThread, one after another in the same order. answer comes on
    // the calling thread, at once when nothing waits for a database, never after context
    // is gone nor once another preparation or clear() came.
    void prepareOffThread(const QList<RpParameter *> &parameters, QObject *context, Answer answer);
    // A screen's run, whose data sets read their rows ahead (RpDataSet::readAhead): a
    // data set that did not must not read on the run's thread.
    bool rowsReadAhead() const { return m_rowsReadAhead; }
    void setRowsReadAhead(bool readAhead) { m_rowsReadAhead = readAhead; }
    // Resets every registered sum before a run.
    void initRun();

    // The run to come, as the report tells it before its data sets read or open: its name
    // and page limit, which the refusals quote, and the rows each data set (by name) may
    // read; a data set not named may read any number.
    void setRunBounds(const QString &reportName, int pageLimit, const QHash<QString, qint64> &rows);
    // What the run's pages hold now, the page being laid out included (none when not
    // given), and the refusal of a run that would hold more than it may, which a cell's
    // text past what is left gives too.
    void setRunHeld(std::function<qint64()> pagesHeld, std::function<QString()> refusal);
    // What the rows of the data sets hold now (RpDataSet::heldBytes).
    qint64 rowBytes() const;
    // What the data set may read now: its rows, and the run's memory less what the pages and
    // the rows of the other data sets hold.
    RpReadBound readBound(const RpDataSet *dataSet) const;
    // ReportBounds::runBytes() less what the rows and the pages hold.
    qint64 bytesLeft() override;
    QString textRefusal() override;

    // Names resolve in this order, exactly and case-sensitively: "set.field" (the first
    // point not leading) reads a field of a data set, or an empty text when there is no
    // such data set; a parameter; DATE, TIME, PAGE, PAGECOUNT; anything else is an empty
    // text, which counts as 0 in arithmetic.
    QVariant value(const QString &name, QString &errorText) override;
    bool registerCache(IReportCalc *calc, const QString &dataSetName) override;
    // Feeds the current row of the data set to every calculation registered for it.
    virtual bool calcRow(RpDataSet *dataSet);
    // Everything but the page count is fixed when its cell is laid out.
    bool isFirstPassValue(const QString &name) override;

    // Takes the bracketed names out of a query text. Values of parameters, data-set
    // fields, DATE and TIME become bound values: a marker stands for each, also where the
    // name stood between single quotes (the marker takes the place of the literal, or of
    // its part, joined to the rest with ||). PAGE and PAGECOUNT stay in the text as
    // numbers; a name that matches nothing (or a field of a missing data set) leaves
    // nothing. Brackets end at the first "]" after a "[", and a "]" before the next "["
    // ends the expansion.
    RpBoundQuery parse(const QString &text, QString &errorString);

    // False when no data set has that name; otherwise the data set's own answer.
    bool setExtDataSource(const QString &dataSetName, IRpDataSetExt *source);
    // Forgets the databases, data sets, parameters and sums; destroys nothing.
    void clear();

private:
    struct Registered
    {
        IReportCalc *calc;
        // Calculations that are QObjects leave the register when they are destroyed.
        QPointer<QObject> object;
        bool tracked;
    };
    bool isAlive(const Registered &entry) const { return !entry.tracked || entry.object; }
    struct Preparation;
    void prepareStep(const std::shared_ptr<Preparation> &preparation);
    bool isCurrent(const Preparation &preparation) const;

    int m_pageCount = 0;
    int m_pageNumber = 0;
    QList<RpDbIBPP *> m_databases;
    QList<RpDataSet *> m_dataSets;
    QMap<QString, RpParameter *> m_parameters;
    QHash<RpDataSet *, QList<Registered>> m_calculations;
    bool m_rowsReadAhead = false;
    QString m_runName;
    int m_runPageLimit = ReportBounds::maxPageLimit;
    QHash<QString, qint64> m_runRows;
    std::function<qint64()> m_pagesHeld;
    std::function<QString()> m_heldRefusal;
    // Counts the preparations and clears: an answer for an earlier one is not taken.
    quint64 m_preparations = 0;
};
