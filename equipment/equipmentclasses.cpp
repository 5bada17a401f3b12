#include "core/classregistry.h"

#include "equipment/dataprovidersgroup.h"
#include "equipment/eqbutton.h"
#include "equipment/eqcyclevar.h"
#include "equipment/eqda301.h"
#include "equipment/eqmchb.h"
#include "equipment/eqmdta.h"
#include "equipment/eqparameters.h"
#include "equipment/eqrfidreader.h"
#include "equipment/eqroutedevsstate.h"
#include "equipment/eqtrm20x.h"
#include "equipment/eqvarset.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "equipment/vismchimage.h"
#include "equipment/vissvgsu.h"
#include "equipment/viszdvtlabel.h"
#include "equipment/visparameterseditor.h"

#include <QMetaObject>

void registerEquipmentClasses()
{
    registerComponentClass(&EquipmentProject::staticMetaObject);
    registerComponentClass(&EquipmentGroup::staticMetaObject);
    registerComponentClass(&EquipmentUnit::staticMetaObject);
    registerComponentClass(&DataProvidersGroup::staticMetaObject);
    registerComponentClass(&EqMCHB::staticMetaObject);
    registerComponentClass(&EqMDTA::staticMetaObject);
    registerComponentClass(&EqButton::staticMetaObject);
    registerComponentClass(&EqCycleVar::staticMetaObject);
    registerComponentClass(&EqDA301::staticMetaObject);
    registerComponentClass(&EqVarSet::staticMetaObject);
    registerComponentClass(&EqParameters::staticMetaObject);
    registerComponentClass(&EqTRM20x::staticMetaObject);
    registerComponentClass(&EqRFIDReader::staticMetaObject);
    registerComponentClass(&EqRouteDevsState::staticMetaObject);
    registerComponentClass(&VisMchImage::staticMetaObject);
    registerComponentClass(&VisSvgSU::staticMetaObject);
    registerComponentClass(&VisZDVTLabel::staticMetaObject);
    registerComponentClass(&VisParametersEditor::staticMetaObject);
}
