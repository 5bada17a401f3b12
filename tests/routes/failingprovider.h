#pragma once

#include "routes/idataprovider.h"

#include <memory>

// A provider that hands every call to a real one, except the statements that contain the
// given text, from the given occurrence on: those fail as a failing database would.
class FailingProvider : public IDataProvider
{
public:
    explicit FailingProvider(std::shared_ptr<IDataProvider> real)
        : IDataProvider(QString(), QString(), QString(), QString()), m_real(std::move(real))
    {
        m_connected = true;
    }

    void failOn(const QString &text, int fromOccurrence = 1)
    {
        m_text = text;
        m_from = fromOccurrence;
        m_seen = 0;
    }

    bool query(const QString &sql, bool modify, QList<ColumnNode *> &rows, const QVariantList &parameters) override
    {
        if (!m_text.isEmpty() && sql.contains(m_text, Qt::CaseInsensitive) && ++m_seen >= m_from) {
            if (m_real->inWork())
                m_real->query(QStringLiteral("insert into no_such_table values (1)"), true, rows);
            return false;
        }
        return m_real->query(sql, modify, rows, parameters);
    }
    bool connect() override { return m_real->connect(); }
    bool disconnect() override { return m_real->disconnect(); }
    bool beginWork() override { return m_real->beginWork(); }
    bool commitWork() override { return m_real->commitWork(); }
    void rollbackWork() override { m_real->rollbackWork(); }
    bool inWork() const override { return m_real->inWork(); }

private:
    std::shared_ptr<IDataProvider> m_real;
    QString m_text;
    int m_from = 1;
    int m_seen = 0;
};
