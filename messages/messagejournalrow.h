#pragma once

#include "providers/db/iwemmessagestore.h"

// One stored event as the journal query returns it: id, time, type (the rule's name),
// object (the tag's description), the two colour codes and their colours, the text of
// an operator action, the action letter, and the user's and place's names. Every
// message store fills the same record, so the journal keeps them as they come.
using MessageJournalRow = WemJournalRecord;
