/*
 * Supplies the base tag model with one client's tag names, count and read-only state, and moves
 * values through tags(). Without a client, or once it is destroyed, it reports no tags.
 */
#include "admin/visaetnsvrmodel.h"

#include "providers/comm/tnsvrtcpclient.h"

VisAETnSvrModel::VisAETnSvrModel(QObject *parent)
    : VisAEClientTagModel(parent)
{
}

void VisAETnSvrModel::setClient(TnSvrTcpClient *client)
{
    m_client = client;
    resetClient(client, client);
}

bool VisAETnSvrModel::clientReadOnly() const
{
    return m_client && m_client->readOnlyTags();
}

int VisAETnSvrModel::clientTagCount() const
{
    return m_client ? m_client->tagCount() : 0;
}

QString VisAETnSvrModel::clientTagName(int index) const
{
    return m_client ? m_client->tagName(index) : QString();
}

QVariant VisAETnSvrModel::tagValue(int index) const
{
    return tags()->readValue(index);
}

bool VisAETnSvrModel::writeTag(int index, const QVariant &value)
{
    bool ok = false;
    // The value is parsed as trimmed text: " 12 " writes 12, while "1.5" or an empty text is
    // refused and nothing is written.
    const int number = value.toString().trimmed().toInt(&ok);
    if (!ok)
        return false;
    tags()->writeValue(index, number);
    return true;
}
