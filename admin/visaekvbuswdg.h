#pragma once

#include "admin/visaeclientwdg.h"

class KvBusClient;
class VisAEKvBusModel;
class VisualProject;

// The page of a KvBusClient: its connection settings and its live tags.
class VisAEKvBusWdg : public VisAEClientWdg
{
    Q_OBJECT
public:
    VisAEKvBusWdg();

    // The client (may be null), the administrator settings that keep the filter text
    // (may be null), the panel's full name and the project whose user tag writes name.
    void setup(KvBusClient *client, WemSettings *adminSettings, const QString &panelName, VisualProject *project);
    VisAEKvBusModel *model() const { return m_model; }

protected:
    bool storeClientSettings(const QString &host, int port, const QString &serverFilter, bool reload, bool readOnly,
                             bool crc) override;

private:
    explicit VisAEKvBusWdg(VisAEKvBusModel *model);

    VisAEKvBusModel *m_model;
    QPointer<KvBusClient> m_client;
};
