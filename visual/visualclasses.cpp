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

void registerVisualClasses()
{
    registerComponentClass(&VisTabs::staticMetaObject);
    registerComponentClass(&VisTabPage::staticMetaObject);
    registerComponentClass(&VisLayoutPage::staticMetaObject);
    registerComponentClass(&VisPageBox::staticMetaObject);
    registerComponentClass(&VisMCHA::staticMetaObject);
    registerComponentClass(&VisMdta::staticMetaObject);
    registerComponentClass(&VisMchLabel::staticMetaObject);
    registerComponentClass(&VisTRM20x::staticMetaObject);
    registerComponentClass(&VisDA301::staticMetaObject);
    registerComponentClass(&VisEditorsGroup::staticMetaObject);
    registerComponentClass(&VisUnitEditor::staticMetaObject);
    registerComponentClass(&VisGroupCtrl::staticMetaObject);
    registerComponentClass(&VisSEQCButton::staticMetaObject);
    registerComponentClass(&VisLabel::staticMetaObject);
    registerComponentClass(&VisIndicator::staticMetaObject);
    registerComponentClass(&VisIndicFlow::staticMetaObject);
    registerComponentClass(&VisIndicWeigh::staticMetaObject);
    registerComponentClass(&VisIndicValue::staticMetaObject);
    registerComponentClass(&VisMsgCase::staticMetaObject);
}
