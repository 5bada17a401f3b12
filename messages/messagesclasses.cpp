/*
 * Hands the static meta-object of each listed component class to the class registry. A class is
 * given by its meta-object alone, so registering makes no instance; a further component of this
 * kind takes one include and one line in the function.
 */
#include "core/classregistry.h"
#include "messages/eqmessages.h"
#include "messages/messageprocessmodul.h"
#include "messages/showcurrentmessageslist.h"
#include "messages/visaetrends.h"
#include "messages/visgraphcontroller.h"
#include "messages/visjournaleditor.h"
#include "messages/vistaghistorycontroller.h"

// The creatable components of the message side: providers, pop-up windows and
// equipment-message lists.
void registerMessagesClasses()
{
    registerComponentClass(&EqMessages::staticMetaObject);
    registerComponentClass(&VisJournalEditor::staticMetaObject);
    registerComponentClass(&MessageProcessModul::staticMetaObject);
    registerComponentClass(&ShowCurrentMessagesList::staticMetaObject);
    registerComponentClass(&VisGraphController::staticMetaObject);
    registerComponentClass(&VisTagHistoryController::staticMetaObject);
    registerComponentClass(&VisAETrends::staticMetaObject);
}
