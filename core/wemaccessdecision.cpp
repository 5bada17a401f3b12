#include "core/wemaccessdecision.h"

#include "core/wemfunctions.h"

#include <QHash>
#include <QSet>

bool accessRuleApplies(const WemAccessRule &rule, const QString &place, const QString &operation)
{
    return matchWildcardList(place, rule.places) && matchWildcardList(operation, rule.expr);
}

namespace {

// A text by the storage it lies in: copies of one text share it.
struct TextStorage
{
    const QChar *data;
    int size;
    bool operator==(const TextStorage &other) const { return data == other.data && size == other.size; }
};

uint qHash(const TextStorage &text, uint seed = 0)
{
    return ::qHash(quintptr(text.data), seed) ^ uint(text.size);
}

struct RuleTexts
{
    TextStorage places;
    TextStorage expr;
    bool operator==(const RuleTexts &other) const { return places == other.places && expr == other.expr; }
};

uint qHash(const RuleTexts &texts, uint seed = 0)
{
    return qHash(texts.places, seed) * 31u + qHash(texts.expr, seed);
}

} // namespace

// Every list decides by its last applying rule, so each is read from its end. The store
// closes every list with the same rules of the user and gives the lists of one group as
// one shared list: a rule whose texts were already tried is not matched again, and a list
// already decided is not read again (it did not allow, or the search would have stopped).
bool isAccessPermitted(const QList<WemAccessRuleList> &ruleLists, const QString &place, const QString &operation)
{
    QHash<RuleTexts, bool> applies;
    QSet<const WemAccessRule *> decided;
    for (const WemAccessRuleList &list : ruleLists) {
        if (list.isEmpty())
            continue;
        if (decided.contains(&list.constFirst()))
            continue;
        decided.insert(&list.constFirst());
        for (auto rule = list.crbegin(); rule != list.crend(); ++rule) {
            const RuleTexts texts{{rule->places.constData(), rule->places.size()},
                                  {rule->expr.constData(), rule->expr.size()}};
            auto known = applies.constFind(texts);
            if (known == applies.constEnd())
                known = applies.insert(texts, accessRuleApplies(*rule, place, operation));
            if (!*known)
                continue;
            if (rule->allowed)
                return true;
            break;
        }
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
