#pragma once

#include "admin/visaeclientwdg.h"

class TnSvrTcpClient;
class VisAETnSvrModel;
class VisualProject;

// The page of a TnSvrTcpClient: its connection settings and its live tags.
class VisAETnSvrWdg : public VisAEClientWdg
{
    Q_OBJECT
public:
    VisAETnSvrWdg();

    // The client (may be null), the administrator settings that keep the filter text
    // (may be null), the panel's full name and the project whose user tag writes name.
    void setup(TnSvrTcpClient *client, WemSettings *adminSettings, const QString &panelName, VisualProject *project);
    VisAETnSvrModel *model() const { return m_model; }

protected:
    bool storeClientSettings(const QString &host, int port, const QString &serverFilter, bool reload, bool readOnly,
                             bool crc) override;

private:
    explicit VisAETnSvrWdg(VisAETnSvrModel *model);

    VisAETnSvrModel *m_model;
    QPointer<TnSvrTcpClient> m_client;
};
