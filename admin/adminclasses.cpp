/*
 * Enters the administration component classes in the class registry. Its one function passes the
 * address of each class's static meta-object to registerComponentClass and creates no component
 * itself. The meta-objects have static storage, so the addresses stay valid while the program
 * runs.
 */
#include "core/classregistry.h"

#include "admin/processes/cserviceunit.h"
#include "admin/processes/extprocess.h"
#include "admin/processes/servicesgroup.h"
#include "admin/processes/servicesmanager.h"
#include "admin/processes/visprocessctrl.h"
#include "admin/visadminsettingseditor.h"
// The provider, address and tag panels.
#include "admin/visaeaddresseditor.h"
#include "admin/visaebasedb.h"
#include "admin/visaecomports.h"
#include "admin/visaefirebirddb.h"
#include "admin/visaeibppdb.h"
#include "admin/visaekvbusclient.h"
#include "admin/visaetagtbl.h"
#include "admin/visaetermost5.h"
#include "admin/visaetnsvr.h"
#include "admin/visaeapplication.h"
#include "admin/visaeusers.h"
#include "admin/visaevisualproject.h"
// The peripheral settings pages.
#include "admin/visaecompsprobl.h"
#include "admin/visaetagslist.h"
#include "admin/visaereportpage.h"
#include "admin/visaemanagerprc.h"
#include "admin/visaeextprogram.h"
#include "admin/visaeseqceditor.h"

// A class added here needs its own Q_OBJECT. Without it, staticMetaObject would quietly resolve to
// the base class's: ServicesManager without the macro would hand over ServicesGroup's meta-object
// a second time, and its own name would never be registered.
void registerAdminClasses()
{
    registerComponentClass(&VisAdminSettingsEditor::staticMetaObject);
    // The provider, address and tag panels.
    registerComponentClass(&VisAEBaseDB::staticMetaObject);
    registerComponentClass(&VisAEFirebirdDB::staticMetaObject);
    registerComponentClass(&VisAEIBPPDB::staticMetaObject);
    registerComponentClass(&VisAEComPorts::staticMetaObject);
    registerComponentClass(&VisAEKvBusClient::staticMetaObject);
    registerComponentClass(&VisAETnSvr::staticMetaObject);
    registerComponentClass(&VisAEAddressEditor::staticMetaObject);
    registerComponentClass(&VisAETagTbl::staticMetaObject);
    registerComponentClass(&VisAETermoST5::staticMetaObject);
    // External and service programs.
    registerComponentClass(&ExtProcess::staticMetaObject);
    // The four classes from here to VisProcessCtrl have Q_INVOKABLE constructors, so
    // QMetaObject::newInstance can build them from their meta-objects. ExtProcess above is
    // abstract and can't be built that way.
    registerComponentClass(&ServicesGroup::staticMetaObject);
    // Registered apart from its base class ServicesGroup, since each has a meta-object and a class
    // name of its own.
    registerComponentClass(&ServicesManager::staticMetaObject);
    registerComponentClass(&CServiceUnit::staticMetaObject);
    registerComponentClass(&VisProcessCtrl::staticMetaObject);
    // The operator place's settings panels.
    registerComponentClass(&VisAEApplication::staticMetaObject);
    registerComponentClass(&VisAEVisualProject::staticMetaObject);
    registerComponentClass(&VisAEUsers::staticMetaObject);
    // The peripheral settings pages.
    registerComponentClass(&VisAECompsProbl::staticMetaObject);
    registerComponentClass(&VisAETagsList::staticMetaObject);
    registerComponentClass(&VisAEReportPage::staticMetaObject);
    registerComponentClass(&VisAEManagerPrc::staticMetaObject);
    registerComponentClass(&VisAEExtProgram::staticMetaObject);
    registerComponentClass(&VisAESEQCEditor::staticMetaObject);
}
