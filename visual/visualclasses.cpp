#include "core/classregistry.h"

#include "visual/vismcha.h"
#include "visual/vismchlabel.h"
#include "visual/vismdta.h"
#include "visual/vislayoutpage.h"
#include "visual/vispagebox.h"
#include "visual/vistabpage.h"
#include "visual/vistabs.h"

void registerVisualClasses()
{
    registerComponentClass(&VisTabs::staticMetaObject);
    registerComponentClass(&VisTabPage::staticMetaObject);
    registerComponentClass(&VisLayoutPage::staticMetaObject);
    registerComponentClass(&VisPageBox::staticMetaObject);
    registerComponentClass(&VisMCHA::staticMetaObject);
    registerComponentClass(&VisMdta::staticMetaObject);
    registerComponentClass(&VisMchLabel::staticMetaObject);
}
