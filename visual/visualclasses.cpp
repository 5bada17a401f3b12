/*
 * Hands the meta-objects of the visual component classes to the class registry, one call per
 * class. No component is created here: a static meta-object exists without an instance. The
 * headers are needed because naming a class's staticMetaObject takes its full definition, so a new
 * class needs both its include and its line below.
 */
#include "core/classregistry.h"

#include "visual/viseditorsgroup.h"
#include "visual/visgroupctrl.h"
#include "visual/vismcha.h"
#include "visual/vismchlabel.h"
#include "visual/vismdta.h"
#include "visual/visuniteditor.h"
#include "visual/vislayoutpage.h"
#include "visual/vispagebox.h"
#include "visual/visseqcbutton.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"
#include "visual/visda301.h"
#include "visual/vistrm20x.h"
#include "visual/visindicator.h"
#include "visual/visindicflow.h"
#include "visual/visindicvalue.h"
#include "visual/visindicweigh.h"
#include "visual/vislabel.h"
#include "visual/vismsgcase.h"
#include "visual/visadminctrl.h"
#include "visual/visbutton.h"
#include "visual/visbuttonext.h"
#include "visual/vischangeroutectrl.h"
#include "visual/vischeckbox.h"
#include "visual/viscombobox.h"
#include "visual/visgrouptest.h"
#include "visual/vislevel.h"
#include "visual/vispqmctrl.h"
#include "visual/visradiobutton.h"
#include "visual/vissequencedtest.h"
#include "visual/visstartroutectrl.h"
#include "visual/visstoproutectrl.h"
#include "visual/vistoollabel.h"
#include "visual/visuniversalctrl.h"
#include "visual/viscoloredtable.h"
#include "visual/visdblabel.h"
#include "visual/visdynamicpic.h"
#include "visual/visrouteline.h"
#include "visual/vissimpleline.h"
#include "visual/bunkerstatecontroller.h"
#include "visual/visbunker.h"
#include "visual/visroutedevsstate.h"
#include "visual/vistext.h"

// Each class listed needs its own Q_OBJECT. Without it the line still compiles, but
// staticMetaObject is then the one inherited from the base: VisTRM20x would register VisSubUnit's
// meta-object under VisSubUnit's name.
void registerVisualClasses()
{
    registerComponentClass(&VisTabs::staticMetaObject);
    registerComponentClass(&VisTabPage::staticMetaObject);
    registerComponentClass(&VisLayoutPage::staticMetaObject);
    registerComponentClass(&VisPageBox::staticMetaObject);
    registerComponentClass(&VisMCHA::staticMetaObject);
    registerComponentClass(&VisMdta::staticMetaObject);
    registerComponentClass(&VisMchLabel::staticMetaObject);
    // The constructor taking a parent is Q_INVOKABLE, which lets QMetaObject::newInstance() build
    // the object from this pointer alone. Without that mark this line would still compile, but
    // newInstance() would return null.
    registerComponentClass(&VisTRM20x::staticMetaObject);
    registerComponentClass(&VisDA301::staticMetaObject);
    registerComponentClass(&VisEditorsGroup::staticMetaObject);
    // Only the unit panel itself is listed. Its sub-panels, such as VisTRM20xEditor, are created
    // with plain new by the pools inside VisUnitEditor and need no entry.
    registerComponentClass(&VisUnitEditor::staticMetaObject);
    registerComponentClass(&VisGroupCtrl::staticMetaObject);
    registerComponentClass(&VisSEQCButton::staticMetaObject);
    registerComponentClass(&VisLabel::staticMetaObject);
    registerComponentClass(&VisIndicator::staticMetaObject);
    registerComponentClass(&VisIndicFlow::staticMetaObject);
    registerComponentClass(&VisIndicWeigh::staticMetaObject);
    registerComponentClass(&VisIndicValue::staticMetaObject);
    registerComponentClass(&VisMsgCase::staticMetaObject);
    registerComponentClass(&VisButton::staticMetaObject);
    // The meta-object also carries the properties and their STORED rules: here isStored() on the
    // font property asks hasOwnFont(), so the answer differs from one label to another.
    registerComponentClass(&VisToolLabel::staticMetaObject);
    registerComponentClass(&VisLevel::staticMetaObject);
    registerComponentClass(&VisButtonExt::staticMetaObject);
    registerComponentClass(&VisRadioButton::staticMetaObject);
    registerComponentClass(&VisCheckBox::staticMetaObject);
    registerComponentClass(&VisComboBox::staticMetaObject);
    registerComponentClass(&VisStartRouteCtrl::staticMetaObject);
    registerComponentClass(&VisStopRouteCtrl::staticMetaObject);
    registerComponentClass(&VisChangeRouteCtrl::staticMetaObject);
    registerComponentClass(&VisUniversalCtrl::staticMetaObject);
    registerComponentClass(&VisAdminCtrl::staticMetaObject);
    registerComponentClass(&VisPQMCtrl::staticMetaObject);
    registerComponentClass(&VisGroupTest::staticMetaObject);
    registerComponentClass(&VisSequencedTest::staticMetaObject);
    registerComponentClass(&VisSimpleLine::staticMetaObject);
    registerComponentClass(&VisRouteLine::staticMetaObject);
    registerComponentClass(&VisColoredTable::staticMetaObject);
    registerComponentClass(&VisDynamicPic::staticMetaObject);
    registerComponentClass(&VisDbLabel::staticMetaObject);
    registerComponentClass(&VisText::staticMetaObject);
    registerComponentClass(&VisBunker::staticMetaObject);
    registerComponentClass(&VisRouteDevsState::staticMetaObject);
    // className() gives the C++ name as written, here without the Vis prefix. Renaming a class
    // changes that string, and text holding the old name no longer matches it.
    registerComponentClass(&BunkerStateController::staticMetaObject);
}
