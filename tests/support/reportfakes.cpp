/*
 * Answers the report engine's calls from memory and fails on demand: a non-empty failText turns
 * connectDb or prepare into a failure carrying that text. A row set is walked by an index that
 * first resets and next advances up to the row count, where eof holds. The read-ahead set queues
 * each request and answers it only from comeBack, using serial numbers to tell whether it is still
 * current.
 */
#include "tests/support/reportfakes.h"

bool FakeReportDb::connectDb(QString &errorString)
{
    if (journal)
        *journal << QStringLiteral("connect %1").arg(name());
    if (!failText.isEmpty()) {
        errorString = failText;
        return false;
    }
    connected = true;
    return true;
}

void FakeReportDb::connectOffThread(QObject *, Answer answer)
{
    QString error;
    const bool ok = connectDb(error);
    answer(ok, error);
}

bool FakeReportDb::disconnectDb(QString &)
{
    connected = false;
    return true;
}

bool FakeReportDb::isConnected(QString &)
{
    return connected;
}

void FakeRowSet::first(RpDataStorage *, QString &)
{
    row = 0;
}

bool FakeRowSet::next(QString &errorString)
{
    // With two rows, next moves row from 0 to 1 and then to 2, returning true both times; row 2 is
    // already the end, so a third call returns false.
    if (eof(errorString))
        return false;
    ++row;
    return true;
}

bool FakeRowSet::eof(QString &)
{
    return row >= rows.size();
}

QVariant FakeRowSet::value(const QString &fieldName, QString &errorString)
{
    if (!valueError.isEmpty())
        errorString = valueError;
    if (row >= rows.size())
        return QVariant();
    return rows.at(row).value(fieldName);
}

bool FakeRowSet::setExtDataSource(IRpDataSetExt *newSource)
{
    if (!takesSource)
        return false;
    source = newSource;
    return true;
}

void FakeReadAheadSet::readAhead(RpDataStorage *, QObject *context, ReadAnswer answer)
{
    ++readsAsked;
    m_reads.append(Read{sendReadOut(), ++m_serial, context, std::move(answer)});
    mostReadsOut = qMax(mostReadsOut, m_reads.size());
}

void FakeReadAheadSet::close()
{
    // Moving the serial on makes the reads still queued stale, but they stay in the queue until
    // comeBack takes them out.
    ++m_serial;
    stopReadsOut();
    FakeRowSet::close();
}

bool FakeReadAheadSet::comeBack()
{
    if (m_reads.isEmpty())
        return false;
    const Read read = m_reads.takeFirst();
    stoppedWhenBack << read.out->stopped();
    read.out->back();
    // Of two reads queued with serials 1 and 2, the first no longer equals m_serial and goes
    // unanswered; the second is answered unless its context has been destroyed. Both calls return
    // true.
    if (read.serial == m_serial && read.context)
        read.answer(QString());
    return true;
}

bool FakeParameter::prepare(RpDataStorage *, QString &errorString)
{
    if (journal)
        *journal << QStringLiteral("prepare %1").arg(objectName());
    if (!failText.isEmpty()) {
        errorString = failText;
        return false;
    }
    return true;
}

QVariant FakeCalcStorage::value(const QString &name, QString &errorText)
{
    if (values.contains(name))
        return values.value(name);
    if (!errorForMissing.isEmpty())
        errorText = errorForMissing;
    return QVariant();
}

bool FakeCalcStorage::registerCache(IReportCalc *calc, const QString &dataSetName)
{
    // Recorded even when the data set is unknown and the call returns false.
    registered.append({calc, dataSetName});
    return knownDataSets.contains(dataSetName);
}

bool TestFilterObject::addChild(QObject *child)
{
    if (refuseChildren)
        return false;
    child->setParent(this);
    children.append(child);
    return true;
}

QObject *TestReportFactory::create(const QString &className)
{
    QObject *object = nullptr;
    if (className == QLatin1String("FakeReportDb"))
        object = new FakeReportDb;
    else if (className == QLatin1String("TestFilterObject"))
        object = new TestFilterObject;
    else
        object = RpClassFactory::create(className);
    if (object)
        made.append(object);
    return object;
}
