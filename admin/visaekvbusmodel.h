#pragma once

#include "admin/visaeclienttagmodel.h"

class KvBusClient;

// The live tags of a KvBusClient; values as text, written as text.
class VisAEKvBusModel : public VisAEClientTagModel
{
    Q_OBJECT
public:
    explicit VisAEKvBusModel(QObject *parent = nullptr);

    // Resets the model onto the client (may be null).
    void setClient(KvBusClient *client);

protected:
    bool clientReadOnly() const override;
    int clientTagCount() const override;
    QString clientTagName(int index) const override;
    QVariant tagValue(int index) const override;
    bool writeTag(int index, const QVariant &value) override;

private:
    QPointer<KvBusClient> m_client;
};
