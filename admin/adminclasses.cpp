#include "core/classregistry.h"

#include "admin/visadminsettingseditor.h"

void registerAdminClasses()
{
    registerComponentClass(&VisAdminSettingsEditor::staticMetaObject);
}
