#include "admin/visaekvbusmodel.h"

#include "providers/comm/kvbusclient.h"

VisAEKvBusModel::VisAEKvBusModel(QObject *parent)
    : VisAEClientTagModel(parent)
{
}

void VisAEKvBusModel::setClient(KvBusClient *client)
{
    m_client = client;
    resetClient(client, client);
}

int VisAEKvBusModel::clientTagCount() const
{
    return m_client ? m_client->tagCount() : 0;
}

QString VisAEKvBusModel::clientTagName(int row) const
{
    return m_client ? m_client->tagName(row) : QString();
}

QVariant VisAEKvBusModel::tagValue(int row) const
{
    return tags()->readText(row);
}

bool VisAEKvBusModel::writeTag(int row, const QVariant &value)
{
    const QString text = value.toString();
    if (!textFits(tags()->tagType(row), text))
        return false;
    tags()->writeText(row, text);
    return true;
}
