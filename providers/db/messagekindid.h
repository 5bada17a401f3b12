#pragma once

#include <QString>

#include <functional>

// The ids of text-message kinds, as every message store hands them out: MESLIST rows
// from firstId up, each new kind above every row there. Where the database has the
// generator GEN_MESLIST_KIND, two stations never hand out one id twice; without it the
// largest id plus one is all there is.
namespace MessageKindId {

constexpr int firstId = 100000;

// One value read by a store's own statement.
struct Value
{
    bool ok = false;    // the statement ran
    bool found = false; // it gave a row whose first column is not NULL
    qint64 value = 0;
};
// Runs a select and answers the first column of its first row. The statement has one
// text parameter when `parameter` is not null, else none. A store may also throw its
// driver's exception instead of answering a failure; it passes through.
using SelectOne = std::function<Value(const QString &sql, const QString &parameter)>;

// The id of a new kind; -1 when a select failed.
qint64 allocate(const SelectOne &select);

// Inserts a kind: parameters IDMSG, NAME, CLB_INP, CLF_INP; the other colours white on
// black, not an alarm rule.
QString insertStatement();

} // namespace MessageKindId
