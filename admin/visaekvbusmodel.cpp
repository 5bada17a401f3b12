/*
 * Presents a KvBusClient's tags to the shared tag model: the count and names come from the client
 * itself, while values pass through tags() as text.
 */
#include "admin/visaekvbusmodel.h"

#include "providers/comm/kvbusclient.h"

VisAEKvBusModel::VisAEKvBusModel(QObject *parent)
    : VisAEClientTagModel(parent)
{
}

void VisAEKvBusModel::setClient(KvBusClient *client)
{
    // Set before the reset, so that an override called during it already answers for the new
    // client.
    m_client = client;
    resetClient(client, client);
}

bool VisAEKvBusModel::clientReadOnly() const
{
    return m_client && m_client->readOnlyTags();
}

int VisAEKvBusModel::clientTagCount() const
{
    return m_client ? m_client->tagCount() : 0;
}

QString VisAEKvBusModel::clientTagName(int index) const
{
    return m_client ? m_client->tagName(index) : QString();
}

QVariant VisAEKvBusModel::tagValue(int index) const
{
    return tags()->readText(index);
}

bool VisAEKvBusModel::writeTag(int index, const QVariant &value)
{
    const QString text = value.toString();
    // Text that does not fit the tag's type is refused here, before anything is written.
    if (!textFits(tags()->tagType(index), text))
        return false;
    tags()->writeText(index, text);
    return true;
}
