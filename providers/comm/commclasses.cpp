/*
 * Registers the component classes of the communication providers by their static meta-objects, in
 * a single function. ComPort, CpmDat3 and CpmDIO4 declare Q_INVOKABLE constructors, which
 * QMetaObject::newInstance needs to build an object from a meta-object alone.
 */
#include "core/classregistry.h"

#include "providers/comm/comport.h"
#include "providers/comm/cpmdat3.h"
#include "providers/comm/cpmdio4.h"
#include "providers/comm/cpmdouttester.h"
#include "providers/comm/cpmrks3.h"
#include "providers/comm/cpmtermo5.h"
#include "providers/comm/cpmtermomln.h"
#include "providers/comm/kvbusclient.h"
#include "providers/comm/tnsvrtcpclient.h"
#include "providers/comm/vistestermdldat.h"
#include "providers/comm/vistestermdlfind.h"
#include "providers/comm/vistestermdlrks.h"
#include "providers/comm/vistestermodules.h"

#include <QMetaObject>

// Nothing here finds classes by itself: a new module class needs its own line. ComPortModule is
// left out because its poll is pure, so no object of it could be made.
void registerCommClasses()
{
    registerComponentClass(&KvBusClient::staticMetaObject);
    registerComponentClass(&TnSvrTcpClient::staticMetaObject);
    registerComponentClass(&ComPort::staticMetaObject);
    registerComponentClass(&CpmDIO4::staticMetaObject);
    registerComponentClass(&CpmRKS3::staticMetaObject);
    registerComponentClass(&CpmDat3::staticMetaObject);
    registerComponentClass(&CpmDOUTTester::staticMetaObject);
    registerComponentClass(&CpmTermo5::staticMetaObject);
    registerComponentClass(&CpmTermoMLN::staticMetaObject);
    registerComponentClass(&VisTesterMdlFind::staticMetaObject);
    registerComponentClass(&VisTesterModules::staticMetaObject);
    registerComponentClass(&VisTesterMdlRKS::staticMetaObject);
    registerComponentClass(&VisTesterMdlDat::staticMetaObject);
}
