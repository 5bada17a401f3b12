/*
 * Resolves the names that expressions and query texts use, readies a report's databases and
 * parameters, and works out what a run may still hold in memory. Databases come before parameters,
 * either in one pass or step by step through callbacks; a shared counter lets a newer preparation
 * or a clear cancel an older one. Sums register after a preparation, which empties their register;
 * initRun then resets them and calcRow feeds them row by row. parse collects the bracketed spans
 * of a query in text order, and StorageQueryWriter turns them into markers and bound values.
 */
#include "reports/engine/rpdatastorage.h"

#include "core/filetext.h"
#include "core/wemclock.h"
#include "reports/engine/ireportcalc.h"
#include "reports/engine/rpdataset.h"
#include "reports/engine/rpdbibpp.h"
#include "reports/engine/rpparameter.h"

#include <QDate>
#include <QTime>
#include <QVector>

namespace {

// What a bracketed name of a query becomes.
struct StorageQueryPiece
{
    // Nothing drops the name, Inline writes text into the SQL as it stands, and Bound sends text
    // apart from the SQL as a value. Inside a quoted identifier even a Bound text is written in.
    enum Kind { Nothing, Inline, Bound };
    Kind kind = Nothing;
    QString text;
};

struct StorageQuerySpan
{
    int open;  // the "["
    int close; // its "]"
    StorageQueryPiece piece;
};

QString storageCastMarker(const QString &value)
{
    // The length is taken from the value so that the cast does not cut it: "abc" gives CAST(? AS
    // VARCHAR(3)). An empty value still gets length 1, since VARCHAR(0) is not a valid type.
    return QStringLiteral("CAST(? AS VARCHAR(%1))").arg(qMax(1, value.size()));
}

// Writes a query text with its spans replaced, reading the text as SQL so that it knows
// whether a span stands in code, in a quoted literal, in a quoted identifier or in a
// comment.
class StorageQueryWriter
{
public:
    StorageQueryWriter(const QString &text, const QVector<StorageQuerySpan> &spans)
        : m_text(text), m_spans(spans)
    {
    }

    // Copies the text character by character, handing literals, identifiers and comments to
    // helpers. Each helper starts at the opening character and returns the index just past what it
    // consumed, so that i lands on the opening bracket of the next span.
    RpBoundQuery write()
    {
        int i = 0;
        while (i < m_text.size()) {
            if (atSpan(i)) {
                const StorageQuerySpan &span = m_spans.at(m_nextSpan++);
                if (span.piece.kind == StorageQueryPiece::Inline) {
                    m_out.sql += span.piece.text;
                } else if (span.piece.kind == StorageQueryPiece::Bound) {
                    m_out.sql += QLatin1Char('?');
                    m_out.values << span.piece.text;
                }
                i = span.close + 1;
                continue;
            }
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\'')) {
                i = writeLiteral(i);
            } else if (c == QLatin1Char('"')) {
                i = writeIdentifier(i);
            } else if (c == QLatin1Char('-') && peek(i + 1) == QLatin1Char('-')) {
                i = writeComment(i, QStringLiteral("\n"), false);
            } else if (c == QLatin1Char('/') && peek(i + 1) == QLatin1Char('*')) {
                i = writeComment(i, QStringLiteral("*/"), true);
            } else {
                m_out.sql += c;
                ++i;
            }
        }
        return m_out;
    }

private:
    QChar peek(int i) const { return i < m_text.size() ? m_text.at(i) : QChar(); }
    bool atSpan(int i) const { return m_nextSpan < m_spans.size() && m_spans.at(m_nextSpan).open == i; }

    // A literal from its opening quote: written as it stands unless a bound value falls
    // inside it; then it becomes its pieces joined by ||, each value a marker cast to
    // text, so that the value stays one string whatever it holds.
    int writeLiteral(int i)
    {
        struct Part
        {
            bool bound;
            QString text; // the literal's raw text, or the bound value
        };
        // Raw and bound parts alternate, beginning and ending with a raw one, so parts.last() is
        // always where raw text may go. For 'a[P]b' they are a, the value of P, and b.
        QList<Part> parts{{false, QString()}};
        bool anyBound = false;
        bool closed = false;
        ++i;
        while (i < m_text.size()) {
            if (atSpan(i)) {
                const StorageQuerySpan &span = m_spans.at(m_nextSpan++);
                if (span.piece.kind == StorageQueryPiece::Inline) {
                    parts.last().text += span.piece.text;
                } else if (span.piece.kind == StorageQueryPiece::Bound) {
                    parts.append({true, span.piece.text});
                    parts.append({false, QString()});
                    anyBound = true;
                }
                i = span.close + 1;
                continue;
            }
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('\'')) {
                if (peek(i + 1) == QLatin1Char('\'')) {
                    // The pair is kept doubled because raw parts go back between quotes unchanged;
                    // a single quote here would end the literal early.
                    parts.last().text += QStringLiteral("''");
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            parts.last().text += c;
            ++i;
        }
        const QString closing = closed ? QStringLiteral("'") : QString();
        if (!anyBound) {
            m_out.sql += QLatin1Char('\'') + parts.first().text + closing;
            return i;
        }
        QStringList pieces;
        // Empty raw parts are left out, so '[P]' with the value abc becomes CAST(? AS VARCHAR(3))
        // alone, and 'a[P]b' becomes 'a' || CAST(? AS VARCHAR(3)) || 'b'. A literal that the text
        // never closed keeps its last part, even an empty one, as an open quote, so it stays
        // unclosed in the result.
        for (int k = 0; k < parts.size(); ++k) {
            const Part &part = parts.at(k);
            if (part.bound) {
                pieces << storageCastMarker(part.text);
                m_out.values << part.text;
            } else if (!part.text.isEmpty() || (!closed && k == parts.size() - 1)) {
                const bool last = k == parts.size() - 1;
                pieces << QLatin1Char('\'') + part.text + (last ? closing : QStringLiteral("'"));
            }
        }
        m_out.sql += pieces.join(QStringLiteral(" || "));
        return i;
    }

    // A quoted identifier cannot take a marker: a value there is written in, its double
    // quotes doubled, so that it cannot end the identifier.
    int writeIdentifier(int i)
    {
        m_out.sql += m_text.at(i++);
        while (i < m_text.size()) {
            if (atSpan(i)) {
                const StorageQuerySpan &span = m_spans.at(m_nextSpan++);
                QString inserted = span.piece.text;
                m_out.sql += inserted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                i = span.close + 1;
                continue;
            }
            const QChar c = m_text.at(i);
            m_out.sql += c;
            ++i;
            if (c == QLatin1Char('"')) {
                if (peek(i) != QLatin1Char('"'))
                    break;
                m_out.sql += m_text.at(i++);
            }
        }
        return i;
    }

    // A name in a comment inserts nothing.
    int writeComment(int i, const QString &end, bool endIncluded)
    {
        while (i < m_text.size()) {
            if (atSpan(i)) {
                // The span is passed over but still counted in m_nextSpan; otherwise atSpan would
                // keep waiting for it and later names would be copied as text.
                i = m_spans.at(m_nextSpan++).close + 1;
                continue;
            }
            if (m_text.midRef(i, end.size()) == end) {
                if (endIncluded) {
                    m_out.sql += end;
                    i += end.size();
                }
                break;
            }
            m_out.sql += m_text.at(i++);
        }
        return i;
    }

    const QString &m_text;
    const QVector<StorageQuerySpan> &m_spans;
    // The first span not yet reached. The spans must be sorted by open and must not overlap,
    // because atSpan compares the position with this one only.
    int m_nextSpan = 0;
    RpBoundQuery m_out;
};

} // namespace

RpDataStorage::RpDataStorage(QObject *parent) : QObject(parent) {}

void RpDataStorage::appendDatabase(RpDbIBPP *database)
{
    m_databases.append(database);
}

void RpDataStorage::appendDataSet(RpDataSet *dataSet)
{
    m_dataSets.append(dataSet);
}

bool RpDataStorage::removeDatabase(RpDbIBPP *database)
{
    return m_databases.removeOne(database);
}

bool RpDataStorage::removeDataSet(RpDataSet *dataSet)
{
    return m_dataSets.removeOne(dataSet);
}

RpDataSet *RpDataStorage::dataSet(const QString &name) const
{
    for (RpDataSet *set : m_dataSets) {
        if (set && set->name() == name)
            return set;
    }
    return nullptr;
}

RpDbIBPP *RpDataStorage::database(const QString &name) const
{
    for (RpDbIBPP *db : m_databases) {
        if (db && db->name() == name)
            return db;
    }
    return nullptr;
}

RpParameter *RpDataStorage::parameter(const QString &name) const
{
    return m_parameters.value(name);
}

bool RpDataStorage::prepare(const QList<RpParameter *> &parameters, QString *errorString)
{
    QString ignored;
    QString &error = errorString ? *errorString : ignored;
    ++m_preparations;
    m_calculations.clear();
    for (RpDbIBPP *db : qAsConst(m_databases)) {
        if (db && !db->connectDb(error))
            return false;
    }
    // The old index stays until every database is connected, so a failed connection leaves the
    // earlier parameters in place. Each parameter enters the index only after it is prepared, so
    // while one prepares, the storage finds only those prepared before it.
    m_parameters.clear();
    for (RpParameter *parameter : parameters) {
        if (!parameter)
            continue;
        if (!parameter->prepare(this, error))
            return false;
        m_parameters.insert(parameter->objectName(), parameter);
    }
    return true;
}

// State of one step-by-step preparation, shared by the pending callbacks, which keep it alive
// between steps. The QPointers turn null when a database or parameter is destroyed before its
// turn, and prepareStep then skips it.
struct RpDataStorage::Preparation
{
    quint64 serial = 0;
    QList<QPointer<RpDbIBPP>> databases;
    QList<QPointer<RpParameter>> parameters;
    QPointer<QObject> context;
    Answer answer;
    // The next database, then the next parameter.
    int next = 0;
};

void RpDataStorage::prepareOffThread(const QList<RpParameter *> &parameters, QObject *context, Answer answer)
{
    auto preparation = std::make_shared<Preparation>();
    preparation->serial = ++m_preparations;
    for (RpDbIBPP *db : qAsConst(m_databases))
        preparation->databases << db;
    for (RpParameter *parameter : parameters)
        preparation->parameters << parameter;
    preparation->context = context;
    preparation->answer = std::move(answer);
    m_calculations.clear();
    prepareStep(preparation);
}

bool RpDataStorage::isCurrent(const Preparation &preparation) const
{
    return preparation.serial == m_preparations && preparation.context;
}

// Starts at most one connection or parameter, then returns; the callback of that one calls
// prepareStep again. The next field runs through both lists: with 2 databases and 3 parameters, 0
// and 1 are the databases and 2 to 4 are parameters 0 to 2. The first failure answers false and
// ends the chain.
void RpDataStorage::prepareStep(const std::shared_ptr<Preparation> &preparation)
{
    const QPointer<RpDataStorage> self(this);
    // An answer may come at once, inside the call: the next step then runs from there.
    const int databases = preparation->databases.size();
    while (preparation->next < databases) {
        // next moves on before the call, so a step run from inside the callback takes the
        // following database and not this one again.
        RpDbIBPP *db = preparation->databases.at(preparation->next++);
        if (!db)
            continue;
        db->connectOffThread(this, [self, preparation](bool ok, const QString &error) {
            if (!self || !self->isCurrent(*preparation))
                return;
            if (!ok)
                preparation->answer(false, error);
            else
                self->prepareStep(preparation);
        });
        return;
    }
    // True once only, after the last database and before the first parameter; in later steps next
    // is already larger, so the parameters indexed so far stay.
    if (preparation->next == databases)
        m_parameters.clear();
    while (preparation->next < databases + preparation->parameters.size()) {
        RpParameter *parameter = preparation->parameters.at(preparation->next++ - databases);
        if (!parameter)
            continue;
        parameter->prepareOffThread(this, this, [self, preparation, parameter](bool ok, const QString &error) {
            if (!self || !self->isCurrent(*preparation))
                return;
            if (!ok) {
                preparation->answer(false, error);
                return;
            }
            self->m_parameters.insert(parameter->objectName(), parameter);
            self->prepareStep(preparation);
        });
        return;
    }
    preparation->answer(true, QString());
}

void RpDataStorage::initRun()
{
    for (const QList<Registered> &list : qAsConst(m_calculations)) {
        for (const Registered &entry : list) {
            if (isAlive(entry))
                entry.calc->clear();
        }
    }
}

bool RpReadBound::isPassed(qint64 rowCount, qint64 heldBytes, Passed *passed) const
{
    // A negative budget, when the rest of the run already holds too much, is passed even by 0 held
    // bytes. A limit of 0 rows is a real limit, and a count equal to the limit is within it: with
    // 100, row 101 is the first past it.
    if (heldBytes > bytes)
        *passed = Passed::Bytes;
    else if (rows >= 0 && rowCount > rows)
        *passed = Passed::Rows;
    else
        return false;
    return true;
}

QString RpReadBound::refusal(Passed passed, const QString &dataSetName, const QString &change) const
{
    const QString start = QStringLiteral("Отчёт \"%1\" не сформирован: ").arg(filetext::cut(reportName));
    if (passed == Passed::Rows)
        return start
               + QStringLiteral("в наборе данных \"%1\" больше %2 строк, столько не уместится на %3 страницах "
                                "(ограничение количества страниц, maxPageCount). %4 Либо увеличьте ограничение "
                                "количества страниц.")
                     .arg(filetext::cut(dataSetName))
                     .arg(rows)
                     .arg(pageLimit)
                     .arg(change);
    // Shifting by 20 turns bytes into whole megabytes, rounding down, so 1572864 bytes show as 1;
    // a budget already overdrawn shows as 0.
    return start
           + QStringLiteral("строки набора данных \"%1\" заняли бы в памяти больше %2 МБ (отчёту отведено %3 МБ). %4")
                 .arg(filetext::cut(dataSetName))
                 .arg(qMax<qint64>(0, bytes) >> 20)
                 .arg(ReportBounds::runBytes() >> 20)
                 .arg(change);
}

QString RpReadBound::notReadRefusal(const QString &dataSetName, const QString &reason) const
{
    return QStringLiteral("Отчёт \"%1\" не сформирован: набор данных \"%2\" не прочитан (%3).")
        .arg(filetext::cut(reportName), filetext::cut(dataSetName), reason);
}

void RpDataStorage::setRunBounds(const QString &reportName, int pageLimit, const QHash<QString, qint64> &rows)
{
    m_runName = reportName;
    m_runPageLimit = pageLimit;
    m_runRows = rows;
}

void RpDataStorage::setRunHeld(std::function<qint64()> pagesHeld, std::function<QString()> refusal)
{
    // Either function may be empty: the pages then count as 0 bytes, and textRefusal gives the
    // text of ICaclStorage.
    m_pagesHeld = std::move(pagesHeld);
    m_heldRefusal = std::move(refusal);
}

qint64 RpDataStorage::rowBytes() const
{
    qint64 bytes = 0;
    for (const RpDataSet *set : m_dataSets) {
        if (set)
            bytes += set->heldBytes();
    }
    return bytes;
}

RpReadBound RpDataStorage::readBound(const RpDataSet *dataSet) const
{
    RpReadBound bound;
    bound.reportName = m_runName;
    bound.pageLimit = m_runPageLimit;
    bound.rows = dataSet ? m_runRows.value(dataSet->name(), -1) : -1;
    const qint64 own = dataSet ? dataSet->heldBytes() : 0;
    // The set's own rows are not subtracted, since the limit is meant for all that the set holds.
    // With a budget of 100, rows holding 40 of which 10 are its own, and pages holding 20, it may
    // hold 100 - 30 - 20 = 50, while bytesLeft gives 40.
    bound.bytes = ReportBounds::runBytes() - (rowBytes() - own) - (m_pagesHeld ? m_pagesHeld() : 0);
    return bound;
}

qint64 RpDataStorage::bytesLeft()
{
    return ReportBounds::runBytes() - rowBytes() - (m_pagesHeld ? m_pagesHeld() : 0);
}

QString RpDataStorage::textRefusal()
{
    return m_heldRefusal ? m_heldRefusal() : ICaclStorage::textRefusal();
}

QVariant RpDataStorage::value(const QString &name, QString &errorText)
{
    const int point = name.indexOf(QLatin1Char('.'));
    if (point > 0) {
        RpDataSet *set = dataSet(name.left(point));
        if (!set)
            return QStringLiteral("");
        return set->value(name.mid(point + 1), errorText);
    }
    if (RpParameter *parameter = m_parameters.value(name))
        return parameter->value();
    if (name == QLatin1String("DATE"))
        return WemClock::now().date();
    if (name == QLatin1String("TIME"))
        return WemClock::now().time();
    if (name == QLatin1String("PAGE"))
        return m_pageNumber;
    if (name == QLatin1String("PAGECOUNT"))
        return m_pageCount;
    return QStringLiteral("");
}

bool RpDataStorage::registerCache(IReportCalc *calc, const QString &dataSetName)
{
    RpDataSet *set = dataSet(dataSetName);
    if (!set || !calc)
        return false;
    QList<Registered> &list = m_calculations[set];
    for (const Registered &entry : qAsConst(list)) {
        // isAlive matters here: a new calculation may get the address of a destroyed one, and must
        // not pass for already registered.
        if (entry.calc == calc && isAlive(entry))
            return true;
    }
    auto *object = dynamic_cast<QObject *>(calc);
    // The last field records whether the calculation is a QObject; without it, the null pointer of
    // a plain object would look like a destroyed one. A plain one must stay alive as long as it is
    // registered.
    list.append({calc, object, object != nullptr});
    return true;
}

bool RpDataStorage::calcRow(RpDataSet *dataSet)
{
    auto found = m_calculations.find(dataSet);
    if (found == m_calculations.end())
        return true;
    QList<Registered> &list = found.value();
    // i stays put after a removal, because the next entry moves into its place. The first
    // calculation that fails ends the loop, so those after it do not get this row.
    for (int i = 0; i < list.size();) {
        if (!isAlive(list.at(i))) {
            list.removeAt(i);
            continue;
        }
        if (!list.at(i).calc->calcRow(this))
            return false;
        ++i;
    }
    return true;
}

bool RpDataStorage::isFirstPassValue(const QString &name)
{
    return name != QLatin1String("PAGECOUNT");
}

RpBoundQuery RpDataStorage::parse(const QString &text, QString &errorString)
{
    if (text.isEmpty())
        return {text, {}};

    QVector<StorageQuerySpan> spans;
    int position = 0;
    // Without a "]" close is -1, which is also less than open, so a lone "[" ends the search and
    // the rest is copied as it is.
    forever {
        const int open = text.indexOf(QLatin1Char('['), position);
        const int close = text.indexOf(QLatin1Char(']'), position);
        if (open < 0 || close < open)
            break;
        const QString name = text.mid(open + 1, close - open - 1);
        StorageQueryPiece piece;
        const int point = name.indexOf(QLatin1Char('.'));
        if (point > 0) {
            if (RpDataSet *set = dataSet(name.left(point)))
                piece = {StorageQueryPiece::Bound, set->value(name.mid(point + 1), errorString).toString()};
        } else if (RpParameter *parameter = m_parameters.value(name)) {
            piece = {StorageQueryPiece::Bound, parameter->valueText()};
        } else if (name == QLatin1String("DATE")) {
            piece = {StorageQueryPiece::Bound, WemClock::now().date().toString(Qt::TextDate)};
        } else if (name == QLatin1String("TIME")) {
            piece = {StorageQueryPiece::Bound, WemClock::now().time().toString(Qt::TextDate)};
        } else if (name == QLatin1String("PAGE")) {
            piece = {StorageQueryPiece::Inline, QString::number(m_pageNumber)};
        } else if (name == QLatin1String("PAGECOUNT")) {
            piece = {StorageQueryPiece::Inline, QString::number(m_pageCount)};
        }
        spans.append({open, close, piece});
        position = close + 1;
    }
    return StorageQueryWriter(text, spans).write();
}

bool RpDataStorage::setExtDataSource(const QString &dataSetName, IRpDataSetExt *source)
{
    RpDataSet *set = dataSet(dataSetName);
    return set && set->setExtDataSource(source);
}

void RpDataStorage::clear()
{
    // Answers still to come for a running preparation are dropped, so it cannot refill the index.
    // The run bounds and page numbers are kept.
    ++m_preparations;
    m_databases.clear();
    m_dataSets.clear();
    m_parameters.clear();
    m_calculations.clear();
}
