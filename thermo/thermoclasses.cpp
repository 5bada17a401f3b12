/*
 * Hands the static meta-objects of twelve thermometry classes, equipment, data providers and
 * visual components alike, to the component class registry.
 */
#include "core/classregistry.h"

#include "thermo/dptermoarc.h"
#include "thermo/dptermodb.h"
#include "thermo/eqtermombbot.h"
#include "thermo/eqtermombst5.h"
#include "thermo/eqtermopdv.h"
#include "thermo/eqtermosk.h"
#include "thermo/eqtpdv.h"
#include "thermo/vistermopdv.h"
#include "thermo/vistermoreport.h"
#include "thermo/vistpdv.h"
#include "thermo/vistermosk.h"
#include "thermo/vistermoskeditor.h"

#include <QMetaObject>

// Including a header registers nothing by itself: a new class of this group needs its own line
// here as well. Naming its staticMetaObject also makes the linker resolve the class's meta-object
// code.
void registerThermoClasses()
{
    registerComponentClass(&EqTermoSK::staticMetaObject);
    registerComponentClass(&EqTermoMbST5::staticMetaObject);
    registerComponentClass(&EqTermoMbBOT::staticMetaObject);
    registerComponentClass(&EqTermoPdv::staticMetaObject);
    registerComponentClass(&DpTermoDB::staticMetaObject);
    registerComponentClass(&DpTermoArc::staticMetaObject);
    registerComponentClass(&EqTPDV::staticMetaObject);
    registerComponentClass(&VisTPdv::staticMetaObject);
    registerComponentClass(&VisTermoPdv::staticMetaObject);
    registerComponentClass(&VisTermoReport::staticMetaObject);
    registerComponentClass(&VisTermoSK::staticMetaObject);
    registerComponentClass(&VisTermoSKEditor::staticMetaObject);
}
