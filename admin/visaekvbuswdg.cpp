/*
 * Joins the shared client page to one KvBusClient: setup() points the filter, the model, the state
 * label and the fields at it, and storeClientSettings() carries the edited fields back.
 */
#include "admin/visaekvbuswdg.h"

#include "admin/providerlinklabel.h"
#include "admin/visaekvbusmodel.h"
#include "providers/comm/kvbusclient.h"

// Makes the model first, because the same object must go both to the base and to m_model.
VisAEKvBusWdg::VisAEKvBusWdg()
    : VisAEKvBusWdg(new VisAEKvBusModel)
{
}

VisAEKvBusWdg::VisAEKvBusWdg(VisAEKvBusModel *model)
    : VisAEClientWdg(model, true, 400)
    , m_model(model)
{
}

void VisAEKvBusWdg::setup(KvBusClient *client, WemSettings *adminSettings, const QString &panelName, VisualProject *project)
{
    m_client = client;
    setupFilter(adminSettings, panelName);
    m_model->setProject(project);
    m_model->setClient(client);
    linkStateLabel()->setProvider(client);
    if (client)
        fillSettings(client->hostName(), client->hostPort(), client->tagFilter(), client->reloadOnWrgTags(),
                     client->readOnlyTags(), client->useCRC());
}

bool VisAEKvBusWdg::storeClientSettings(const QString &host, int port, const QString &serverFilter, bool reload, bool readOnly,
                             bool crc)
{
    // Without a client there is nothing to store and this counts as success, so true does not
    // prove that a save took place.
    if (!m_client)
        return true;
    m_client->setHostName(host);
    m_client->setHostPort(port);
    m_client->setTagFilter(serverFilter);
    m_client->setReloadOnWrgTags(reload);
    m_client->setReadOnlyTags(readOnly);
    m_client->setUseCRC(crc);
    // The client already works with the new values here, even when saving them fails.
    return m_client->saveRuntimeSettings();
}
