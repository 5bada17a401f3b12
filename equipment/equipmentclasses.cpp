/*
 * Enters the equipment classes in the class registry with one call, passing the address of each
 * class's staticMetaObject. No equipment object is created here; the registry receives Qt's
 * description of the class, which includes its C++ name. The meta-objects have static storage, so
 * the pointers stay valid for the whole run. EquipmentSubUnit and EqSensor are not in the list:
 * both have pure virtual functions and cannot be instantiated.
 */
#include "core/classregistry.h"

#include "core/dataprovidersgroup.h"
#include "equipment/eqbutton.h"
#include "equipment/eqcyclevar.h"
#include "equipment/eqda301.h"
#include "equipment/eqfreqdlt.h"
#include "equipment/eqmchb.h"
#include "equipment/eqmdta.h"
#include "equipment/eqparameters.h"
#include "equipment/eqrfidreader.h"
#include "equipment/eqroutedevsstate.h"
#include "equipment/eqtelega.h"
#include "equipment/eqtrm20x.h"
#include "equipment/eqvarset.h"
#include "equipment/eqzdva.h"
#include "equipment/eqzdvt.h"
#include "equipment/equipmentgroup.h"
#include "equipment/equipmentproject.h"
#include "equipment/equipmentunit.h"
#include "equipment/visdlt.h"
#include "equipment/vismchimage.h"
#include "equipment/vissvgsu.h"
#include "equipment/vistelega.h"
#include "equipment/vistelegactrl.h"
#include "equipment/vistelegactrleditor.h"
#include "equipment/viszdva.h"
#include "equipment/viszdvt.h"
#include "equipment/viszdvtlabel.h"
#include "equipment/visparameterseditor.h"

#include <QMetaObject>

// A derived class has a meta-object of its own, so it needs its own line even when its base is
// listed, as with EquipmentProject and EquipmentGroup.
void registerEquipmentClasses()
{
    registerComponentClass(&EquipmentProject::staticMetaObject);
    registerComponentClass(&EquipmentGroup::staticMetaObject);
    registerComponentClass(&EquipmentUnit::staticMetaObject);
    // Declared under core but registered here, so it depends on this call as the equipment classes
    // do.
    registerComponentClass(&DataProvidersGroup::staticMetaObject);
    registerComponentClass(&EqMCHB::staticMetaObject);
    registerComponentClass(&EqMDTA::staticMetaObject);
    registerComponentClass(&EqZDVA::staticMetaObject);
    registerComponentClass(&EqZDVT::staticMetaObject);
    // The constructor is Q_INVOKABLE, which QMetaObject::newInstance needs to create an object
    // from the meta-object alone.
    registerComponentClass(&EqTelega::staticMetaObject);
    registerComponentClass(&EqFreqDlt::staticMetaObject);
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
    registerComponentClass(&VisZDVA::staticMetaObject);
    registerComponentClass(&VisZDVT::staticMetaObject);
    registerComponentClass(&VisTelega::staticMetaObject);
    registerComponentClass(&VisTelegaCtrl::staticMetaObject);
    registerComponentClass(&VisDLT::staticMetaObject);
    registerComponentClass(&VisTelegaCtrlEditor::staticMetaObject);
    registerComponentClass(&VisParametersEditor::staticMetaObject);
}
