/*
 * Fills a list of values and descriptions from a query on a report database and keeps the chosen
 * value as text. prepare reads on the calling thread, prepareOffThread on the database's worker;
 * both end in takeItems, which replaces the list and picks its first entry. The two lists run in
 * parallel, so an index found in one is used in the other.
 */
#include "reports/engine/rpprmsqlcombobox.h"

#include "core/filetext.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpdbibpp.h"
#include "reports/engine/rpsqlrows.h"

#include <QPointer>

#include <memory>

RpPrmSqlComboBox::RpPrmSqlComboBox(QObject *parent) : RpParameter(parent) {}

RpPrmSqlComboBox::~RpPrmSqlComboBox() = default;

void RpPrmSqlComboBox::setDbName(const QString &dbName)
{
    if (m_dbName == dbName)
        return;
    m_dbName = dbName;
    emit dbNameChanged(dbName);
}

void RpPrmSqlComboBox::setQuery(const QStringList &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged(query);
}

bool RpPrmSqlComboBox::prepare(RpDataStorage *storage, QString &errorString)
{
    // Outdates an off-thread read still under way, so that its answer cannot replace the list read
    // here.
    ++m_preparations;
    RpDbIBPP *reportDb = storage ? storage->database(m_dbName) : nullptr;
    // A missing storage or database ends as a null handle, which the test below reports like a
    // lost connection.
    IBPP::Database database = reportDb ? reportDb->handle() : IBPP::Database();
    if (database.isNull() || !database.connected()) {
        errorString = QStringLiteral("Ошибка подключения к базе данных.\n%1").arg(filetext::cut(m_dbName));
        return false;
    }
    QString ignored;
    const RpBoundQuery query = storage->parse(m_query.join(QLatin1Char('\n')), ignored);
    return takeItems(RpSqlRows::read(database, query, RpReadBound()), errorString);
}

void RpPrmSqlComboBox::prepareOffThread(RpDataStorage *storage, QObject *context, Answer answer)
{
    // Counted before the checks, so that a preparation failing at once still outdates the one
    // before it.
    const quint64 preparation = ++m_preparations;
    RpDbIBPP *reportDb = storage ? storage->database(m_dbName) : nullptr;
    QString ignored;
    if (!reportDb || !reportDb->isConnected(ignored)) {
        answer(false, QStringLiteral("Ошибка подключения к базе данных.\n%1").arg(filetext::cut(m_dbName)));
        return;
    }
    const RpBoundQuery query = storage->parse(m_query.join(QLatin1Char('\n')), ignored);
    // The worker's function fills these rows and the answer reads them; sharing keeps them alive
    // until both are done, after this method has returned.
    auto rows = std::make_shared<RpSqlRows>();
    const QPointer<RpPrmSqlComboBox> self(this);
    const QPointer<QObject> receiver(context);
    const QPointer<RpDbIBPP> db(reportDb);
    reportDb->readOffThread(
        this,
        [rows, query](IBPP::Database &database, const std::function<void()> &progressed) {
            *rows = RpSqlRows::read(database, query, RpReadBound(), progressed);
        },
        [self, receiver, db, preparation, rows, answer](bool reached, const QString &reason) {
            // Dropped without calling answer. If preparation 3 is still reading when a fourth
            // starts, the counter is 4, and the answer carrying 3 no longer matches.
            if (!self || !receiver || !db || self->m_preparations != preparation)
                return;
            if (!reached) {
                answer(false, db->notReachedText(reason));
                return;
            }
            QString error;
            const bool taken = self->takeItems(*rows, error);
            answer(taken, error);
        });
}

bool RpPrmSqlComboBox::takeItems(const RpSqlRows &rows, QString &errorString)
{
    // Emptied before the checks, so a failed read leaves no old entries to pick from. m_value
    // changes only when the new list has an entry.
    m_descriptions.clear();
    m_values.clear();
    // A read that ran out of memory fails as a query does, with its reason.
    const QString failed = rows.error.isEmpty() ? rows.failure : rows.error;
    if (!failed.isEmpty()) {
        // The two-argument arg fills both places in one pass, so a "%2" inside the database name
        // is not taken for a place.
        errorString =
            QStringLiteral("%1\nОшибка выполнения запроса.\n %2").arg(filetext::cut(m_dbName), filetext::cut(failed));
        return false;
    }
    if (rows.cut != RpSqlRows::Cut::None) {
        // A list of a run's whole memory is past any use; without the bound the read took
        // the station's memory.
        errorString = QStringLiteral("Список параметра \"%1\" занял бы в памяти больше %2 МБ. Ограничьте его запрос.")
                          .arg(filetext::cut(objectName()))
                          .arg(ReportBounds::maxRunBytes >> 20);
        return false;
    }
    errorString.clear();
    const int columns = rows.names.size();
    for (const QVariantList &row : rows.rows) {
        // Tested per row: a one-column query that returns no rows passes with an empty list, while
        // its first row ends the preparation with an error.
        if (columns < 2) {
            m_descriptions.append(QString());
            m_values.append(columns < 1 ? QString() : row.value(0).toString());
            errorString = QStringLiteral("Ошибка формата данных.\n Запрос должен возвращать значение и описание.\n %1")
                              .arg(filetext::cut(objectName()));
            return false;
        }
        // A row of 7 and "Pump" puts "Pump" into the descriptions and "7" into the values at the
        // same index.
        m_descriptions.append(row.at(1).toString());
        m_values.append(row.at(0).toString());
    }
    if (!m_descriptions.isEmpty())
        setValueByText(m_descriptions.first());
    return true;
}

QVariant RpPrmSqlComboBox::value() const
{
    return m_value;
}

void RpPrmSqlComboBox::setValue(const QVariant &value)
{
    m_value = value.toString();
}

QString RpPrmSqlComboBox::valueText() const
{
    return m_value;
}

QString RpPrmSqlComboBox::descriptionOf(const QString &value) const
{
    const int index = m_values.indexOf(value);
    return index < 0 ? QString() : m_descriptions.at(index);
}

void RpPrmSqlComboBox::setValueByText(const QString &itemText)
{
    m_value.clear();
    const int index = m_descriptions.indexOf(itemText);
    if (index >= 0)
        m_value = m_values.at(index);
}
