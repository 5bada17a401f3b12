#include "core/classregistry.h"
#include "messages/eqmessages.h"
#include "messages/messageprocessmodul.h"
#include "messages/showcurrentmessageslist.h"
#include "messages/visjournaleditor.h"

// The creatable components of the message side: providers, pop-up windows and
// equipment-message lists.
void registerMessagesClasses()
{
    registerComponentClass(&EqMessages::staticMetaObject);
    registerComponentClass(&VisJournalEditor::staticMetaObject);
    registerComponentClass(&MessageProcessModul::staticMetaObject);
    registerComponentClass(&ShowCurrentMessagesList::staticMetaObject);
}
