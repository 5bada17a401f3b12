/*
 * Enters ten component classes into the class registry by their Qt meta-objects.
 */
#include "core/classregistry.h"

#include "app/acsvetofor.h"
#include "app/visualproject.h"
#include "app/vispanel.h"
#include "app/visworkplace.h"
#include "app/visworkplacegroup.h"
#include "app/wemctrlbutton.h"
#include "app/weminfopanel.h"
#include "app/wemproject.h"
#include "app/wemtoolspanel.h"
#include "app/wemunit.h"

// AcSvetofor, for one, marks its constructor Q_INVOKABLE, so an object can be built from its
// meta-object without naming the type. A new component class needs its own line here to be entered
// with the others.
void registerAppClasses()
{
    registerComponentClass(&WemProject::staticMetaObject);
    registerComponentClass(&VisualProject::staticMetaObject);
    registerComponentClass(&WemUnit::staticMetaObject);
    registerComponentClass(&VisWorkPlaceGroup::staticMetaObject);
    registerComponentClass(&VisWorkPlace::staticMetaObject);
    registerComponentClass(&VisPanel::staticMetaObject);
    registerComponentClass(&WemToolsPanel::staticMetaObject);
    registerComponentClass(&WemInfoPanel::staticMetaObject);
    registerComponentClass(&WemCtrlButton::staticMetaObject);
    registerComponentClass(&AcSvetofor::staticMetaObject);
}
