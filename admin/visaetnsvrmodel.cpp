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

int VisAETnSvrModel::clientTagCount() const
{
    return m_client ? m_client->tagCount() : 0;
}

QString VisAETnSvrModel::clientTagName(int row) const
{
    return m_client ? m_client->tagName(row) : QString();
}

QVariant VisAETnSvrModel::tagValue(int row) const
{
    return tags()->readValue(row);
}

bool VisAETnSvrModel::writeTag(int row, const QVariant &value)
{
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    if (!ok)
        return false;
    tags()->writeValue(row, number);
    return true;
}
