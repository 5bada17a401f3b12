#include "core/wemaccessdecision.h"

#include "core/wemfunctions.h"

bool accessRuleApplies(const WemAccessRule &rule, const QString &place, const QString &operation)
{
    return matchWildcardList(place, rule.places) && matchWildcardList(operation, rule.expr);
}

bool isAccessPermitted(const QList<WemAccessRuleList> &ruleLists, const QString &place, const QString &operation)
{
    bool result = false;
    for (const WemAccessRuleList &list : ruleLists) {
        for (const WemAccessRule &rule : list) {
            if (accessRuleApplies(rule, place, operation))
                result = rule.allowed;
        }
        if (result)
            return true;
    }
    return false;
}

bool isCardConfirmNeeded(const WemCardConfirmList &entries, const QString &place, const QString &operation)
{
    for (const WemCardConfirm &entry : entries) {
        if (matchWildcardList(place, entry.places) && matchWildcardList(operation, entry.expr))
            return true;
    }
    return false;
}
