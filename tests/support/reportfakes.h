#pragma once

// Small stand-ins for the report engine's collaborators: a database, a data set of rows
// held in memory, a parameter of plain text, a value source for calculations, an object
// with one property of each type the template file encodes, and a factory that makes
// them besides the report classes.

#include "reports/engine/icaclstorage.h"
#include "reports/engine/ilsfilterclass.h"
#include "reports/engine/ireportcalc.h"
#include "reports/engine/rpclassfactory.h"
#include "reports/engine/rpdataset.h"
#include "reports/engine/rpdbibpp.h"
#include "reports/engine/rpparameter.h"

#include <QChar>
#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <memory>

// A database that connects, or fails with failText; every call is written to journal.
class FakeReportDb : public RpDbIBPP
{
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE setPath)
public:
    Q_INVOKABLE explicit FakeReportDb(QObject *parent = nullptr) : RpDbIBPP(parent) {}

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    bool connectDb(QString &errorString) override;
    bool disconnectDb(QString &errorString) override;
    bool isConnected(QString &errorString) override;
    // As connectDb, answered at once.
    void connectOffThread(QObject *context, Answer answer) override;

    QString failText;
    QStringList *journal = nullptr;
    bool connected = false;

private:
    QString m_path;
};

// Rows of named values; a field the row lacks reads as invalid.
class FakeRowSet : public RpDataSet
{
    Q_OBJECT
public:
    explicit FakeRowSet(const QList<QVariantHash> &rows = {}, QObject *parent = nullptr)
        : RpDataSet(parent), rows(rows)
    {
    }

    void first(RpDataStorage *storage, QString &errorString) override;
    bool next(QString &errorString) override;
    bool eof(QString &errorString) override;
    QVariant value(const QString &fieldName, QString &errorString) override;
    bool setExtDataSource(IRpDataSetExt *source) override;
    void close() override { ++closed; }

    QList<QVariantHash> rows;
    // How often a run has ended on it.
    int closed = 0;
    int row = 0;
    bool takesSource = false;
    IRpDataSetExt *source = nullptr;
    // Written into errorString by value().
    QString valueError;
};

// Rows read ahead as a worker reads them, each read held out until the test lets it come
// back (comeBack): counts the reads out now and at most. A read comes back answered while
// it is the run's; one that a later read or close replaced comes back unanswered.
class FakeReadAheadSet : public FakeRowSet
{
    Q_OBJECT
public:
    using FakeRowSet::FakeRowSet;

    void readAhead(RpDataStorage *storage, QObject *context, ReadAnswer answer) override;
    void close() override;
    // The oldest read out comes back; false when none is out.
    bool comeBack();
    int readsOut() const { return m_reads.size(); }

    int mostReadsOut = 0;
    int readsAsked = 0;
    // For each read come back, in turn: whether it had been told to stop.
    QVector<bool> stoppedWhenBack;

private:
    struct Read
    {
        std::shared_ptr<ReadOut> out;
        quint64 serial = 0;
        QPointer<QObject> context;
        ReadAnswer answer;
    };
    QList<Read> m_reads;
    quint64 m_serial = 0;
};

// A parameter holding a text; prepare fails with failText when it is set.
class FakeParameter : public RpParameter
{
    Q_OBJECT
public:
    explicit FakeParameter(const QString &name, const QVariant &value = QVariant(), QObject *parent = nullptr)
        : RpParameter(parent), m_value(value)
    {
        setObjectName(name);
    }

    bool prepare(RpDataStorage *storage, QString &errorString) override;
    QVariant value() const override { return m_value; }
    void setValue(const QVariant &value) override { m_value = value; }
    QString valueText() const override { return m_value.toString(); }

    QString failText;
    QStringList *journal = nullptr;

private:
    QVariant m_value;
};

// Values by name for calculations; a name it lacks is invalid. PAGECOUNT is the one name
// read again in the second pass. Registered sums are kept by data-set name.
class FakeCalcStorage : public QObject, public ICaclStorage
{
    Q_OBJECT
    Q_INTERFACES(ICaclStorage)
public:
    QVariant value(const QString &name, QString &errorText) override;
    bool registerCache(IReportCalc *calc, const QString &dataSetName) override;
    bool isFirstPassValue(const QString &name) override { return name != QLatin1String("PAGECOUNT"); }

    QHash<QString, QVariant> values;
    QStringList knownDataSets;
    QList<QPair<IReportCalc *, QString>> registered;
    QString errorForMissing;
};

// A value type of the program's own, which template files do not carry.
struct ReportTestToken
{
    int code = 0;
    bool operator!=(const ReportTestToken &other) const { return code != other.code; }
};
Q_DECLARE_METATYPE(ReportTestToken)

// One stored property of each type the template file has a codec for, and children.
class TestFilterObject : public QObject, public ILSFilterClass
{
    Q_OBJECT
    Q_INTERFACES(ILSFilterClass)
    Q_PROPERTY(QChar letter MEMBER letter)
    Q_PROPERTY(QDate day MEMBER day)
    Q_PROPERTY(QTime moment MEMBER moment)
    Q_PROPERTY(QSize box MEMBER box)
    Q_PROPERTY(QPoint spot MEMBER spot)
    Q_PROPERTY(int number MEMBER number)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(ReportTestToken token MEMBER token)
    Q_PROPERTY(Kind kind MEMBER kind)
public:
    enum Kind { Plain, Fancy };
    Q_ENUM(Kind)

    Q_INVOKABLE explicit TestFilterObject(QObject *parent = nullptr) : QObject(parent) {}

    bool addChild(QObject *child) override;
    QObject *child(int index) override { return children.value(index); }

    QChar letter;
    QDate day;
    QTime moment;
    QSize box;
    QPoint spot;
    int number = 0;
    QString label;
    ReportTestToken token;
    Kind kind = Plain;
    QList<QObject *> children;
    bool refuseChildren = false;
};

// The report classes, FakeReportDb and TestFilterObject; remembers what it made.
class TestReportFactory : public RpClassFactory
{
public:
    QObject *create(const QString &className) override;

    QList<QPointer<QObject>> made;
};
