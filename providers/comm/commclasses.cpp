#include "core/classregistry.h"

#include "providers/comm/kvbusclient.h"
#include "providers/comm/tnsvrtcpclient.h"

#include <QMetaObject>

void registerCommClasses()
{
    registerComponentClass(&KvBusClient::staticMetaObject);
    registerComponentClass(&TnSvrTcpClient::staticMetaObject);
}
