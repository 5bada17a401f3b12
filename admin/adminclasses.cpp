#include "core/classregistry.h"

#include "admin/processes/cserviceunit.h"
#include "admin/processes/extprocess.h"
#include "admin/processes/servicesgroup.h"
#include "admin/processes/servicesmanager.h"
#include "admin/processes/visprocessctrl.h"
#include "admin/visadminsettingseditor.h"
#include "admin/visaeapplication.h"
#include "admin/visaeusers.h"
#include "admin/visaevisualproject.h"

void registerAdminClasses()
{
    registerComponentClass(&VisAdminSettingsEditor::staticMetaObject);
    // External and service programs.
    registerComponentClass(&ExtProcess::staticMetaObject);
    registerComponentClass(&ServicesGroup::staticMetaObject);
    registerComponentClass(&ServicesManager::staticMetaObject);
    registerComponentClass(&CServiceUnit::staticMetaObject);
    registerComponentClass(&VisProcessCtrl::staticMetaObject);
    // The operator place's settings panels.
    registerComponentClass(&VisAEApplication::staticMetaObject);
    registerComponentClass(&VisAEVisualProject::staticMetaObject);
    registerComponentClass(&VisAEUsers::staticMetaObject);
}
