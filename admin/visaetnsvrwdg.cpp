/*
 * Fills the page from a client and writes edited settings back to it. setup() hands the project
 * and the client to the model and fills the form from the client; storeClientSettings() takes the
 * opposite path and returns the result of saving.
 */
#include "admin/visaetnsvrwdg.h"

#include "admin/providerlinklabel.h"
#include "admin/visaetnsvrmodel.h"
#include "providers/comm/tnsvrtcpclient.h"

VisAETnSvrWdg::VisAETnSvrWdg()
    : VisAETnSvrWdg(new VisAETnSvrModel)
{
}

VisAETnSvrWdg::VisAETnSvrWdg(VisAETnSvrModel *model)
    : VisAEClientWdg(model, false, 0)
    , m_model(model)
{
}

void VisAETnSvrWdg::setup(TnSvrTcpClient *client, WemSettings *adminSettings, const QString &panelName, VisualProject *project)
{
    m_client = client;
    setupFilter(adminSettings, panelName);
    m_model->setProject(project);
    m_model->setClient(client);
    linkStateLabel()->setProvider(client);
    if (client)
        fillSettings(client->hostName(), client->hostPort(), client->tagFilter(), client->reloadOnWrgTags(),
                     client->readOnlyTags(), false);
}

bool VisAETnSvrWdg::storeClientSettings(const QString &host, int port, const QString &serverFilter, bool reload, bool readOnly,
                             bool crc)
{
    // With no client there is nothing to store, and that counts as success.
    if (!m_client)
        return true;
    m_client->setHostName(host);
    m_client->setHostPort(port);
    m_client->setTagFilter(serverFilter);
    m_client->setReloadOnWrgTags(reload);
    m_client->setReadOnlyTags(readOnly);
    // No checksum choice reaches this client; setup() likewise fills that field with a fixed
    // false.
    Q_UNUSED(crc)
    return m_client->saveRuntimeSettings();
}
