#pragma once

#include "core/wemuserexrecords.h"

#include <QList>
#include <QString>

// The rights decision over a user's effective rule lists, shared by the run-time rights
// check and the extended user store, so that both always read the rules the same way.
//
// A rule applies when its place list admits the place and its operation list admits
// the operation. Within one list every applying rule overwrites the result, so the last
// one decides (the user's own rules come last and override the group rules); after a
// list that ends on an allow the search stops, while a deny or no applying rule leaves
// the decision to the later lists. No list, or no applying rule, refuses.
bool isAccessPermitted(const QList<WemAccessRuleList> &ruleLists, const QString &place, const QString &operation);

// Whether the rule's place list admits the place and its operation list the operation.
bool accessRuleApplies(const WemAccessRule &rule, const QString &place, const QString &operation);

// Whether some entry's place list admits the place and its operation list the operation.
bool isCardConfirmNeeded(const WemCardConfirmList &entries, const QString &place, const QString &operation);
