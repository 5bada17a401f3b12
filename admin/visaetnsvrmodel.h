#pragma once

#include "admin/visaeclienttagmodel.h"

class TnSvrTcpClient;

// The live tags of a TnSvrTcpClient; values as integers, written as integers.
class VisAETnSvrModel : public VisAEClientTagModel
{
    Q_OBJECT
public:
    explicit VisAETnSvrModel(QObject *parent = nullptr);

    // Resets the model onto the client (may be null).
    void setClient(TnSvrTcpClient *client);

protected:
    bool clientReadOnly() const override;
    int clientTagCount() const override;
    QString clientTagName(int index) const override;
    QVariant tagValue(int index) const override;
    bool writeTag(int index, const QVariant &value) override;

private:
    QPointer<TnSvrTcpClient> m_client;
};
