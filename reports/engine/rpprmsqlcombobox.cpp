#include "reports/engine/rpprmsqlcombobox.h"

#include "providers/db/fb/exception.h"
#include "reports/engine/rpdatasetsql.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpdbibpp.h"

RpPrmSqlComboBox::RpPrmSqlComboBox(QObject *parent) : RpParameter(parent) {}

RpPrmSqlComboBox::~RpPrmSqlComboBox()
{
    m_transaction.rollback();
}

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
    m_transaction.rollback();
    m_statement = IBPP::Statement();
    m_transaction = IBPP::Transaction();
    m_database = IBPP::Database();
    if (RpDbIBPP *reportDb = storage ? storage->database(m_dbName) : nullptr)
        m_database = reportDb->handle();
    if (m_database.isNull() || !m_database.connected()) {
        errorString = QStringLiteral("Ошибка подключения к базе данных.\n%1").arg(m_dbName);
        return false;
    }
    const bool loaded = loadItems(storage, errorString);
    if (loaded && !m_descriptions.isEmpty())
        setValueByText(m_descriptions.first());
    return loaded;
}

bool RpPrmSqlComboBox::loadItems(RpDataStorage *storage, QString &errorString)
{
    const QString text = m_query.join(QLatin1Char('\n'));
    m_descriptions.clear();
    m_values.clear();
    try {
        m_transaction = IBPP::Transaction(m_database, IBPP::AccessMode::Read,
                                          IBPP::Isolation::ReadCommittedRecordVersion, IBPP::LockResolution::NoWait);
        m_statement = IBPP::Statement(m_database, m_transaction);
        const RpBoundQuery query = storage->parse(text, errorString);
        m_transaction.start();
        m_statement.prepare(query.sql);
        for (int i = 0; i < query.values.size(); ++i)
            m_statement.set(i + 1, query.values.at(i));
        m_statement.execute();
        errorString.clear();
        const int columns = m_statement.columns();
        while (m_statement.fetch()) {
            if (columns < 2) {
                m_descriptions.append(QString());
                m_values.append(columns < 1 ? QString() : RpDataSetSql::columnValue(m_statement, 1).toString());
                errorString = QStringLiteral("Ошибка формата данных.\n Запрос должен возвращать значение и описание.\n %1")
                                  .arg(objectName());
                m_transaction.commit();
                return false;
            }
            m_descriptions.append(RpDataSetSql::columnValue(m_statement, 2).toString());
            m_values.append(RpDataSetSql::columnValue(m_statement, 1).toString());
        }
        m_transaction.commit();
    } catch (const IBPP::Exception &e) {
        m_transaction.rollback();
        errorString = QStringLiteral("%1\nОшибка выполнения запроса.\n %2").arg(m_dbName, e.message());
        return false;
    }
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
