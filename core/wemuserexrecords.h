#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Value records that travel through IWemUserEx. An id of -1 stands for no id.

// One rule as the editors see it (user rule, group rule or card-confirmation entry).
struct WemRuleRecord
{
    int id = -1;
    // The user's or the group's id; 0 for card-confirmation entries.
    int ownerId = 0;
    // Rules apply in ascending order; 0 for card-confirmation entries.
    int ord = 0;
    // Place list; empty for group rules.
    QString places;
    // Operation list.
    QString expr;
    // True when the stored ACCESS is not 0, so a rule that takes no part in the
    // effective rights (ACCESS 2 and above) shows as true too.
    bool access = false;
    // The stored ACCESS itself (1 allows, 0 or below denies, 2 and above takes no part),
    // so that an editor can keep a rule out of the rights when it changes another field.
    int accessValue = 0;
};
typedef QList<WemRuleRecord> WemRuleRecordList;

struct WemRulesGroup
{
    int id = -1;
    QString name;
    // A value that names no existing group means no parent; the editors write 0.
    int parentId = 0;
};
typedef QList<WemRulesGroup> WemRulesGroupList;

// One membership of a user in a group; it counts only at the places of its list.
struct WemUserGroup
{
    int id = -1;
    int userId = -1;
    int groupId = -1;
    QString groupName;
    QString places;
};
typedef QList<WemUserGroup> WemUserGroupList;

struct WemCardLogRecord
{
    QString code;
    // May be empty.
    QString place;
    // Invalid when the database holds none.
    QDateTime readTime;
    // Invalid while the code was never bound to a user.
    QDateTime bindTime;
};
typedef QList<WemCardLogRecord> WemCardLogRecordList;

// The operations in expr need a card confirmation at the places in places.
struct WemCardConfirm
{
    QString places;
    QString expr;
};
typedef QList<WemCardConfirm> WemCardConfirmList;

// The card codes of one user, as the store keeps them.
typedef QStringList WemUserCardList;

// One rule of a user's effective rights at one work place.
struct WemAccessRule
{
    QString places;
    QString expr;
    bool allowed = false;
};
typedef QList<WemAccessRule> WemAccessRuleList;

Q_DECLARE_METATYPE(WemRuleRecord)
Q_DECLARE_METATYPE(WemRuleRecordList)
Q_DECLARE_METATYPE(WemRulesGroup)
Q_DECLARE_METATYPE(WemRulesGroupList)
Q_DECLARE_METATYPE(WemUserGroup)
Q_DECLARE_METATYPE(WemUserGroupList)
Q_DECLARE_METATYPE(WemCardLogRecord)
Q_DECLARE_METATYPE(WemCardLogRecordList)
Q_DECLARE_METATYPE(WemCardConfirm)
Q_DECLARE_METATYPE(WemCardConfirmList)
Q_DECLARE_METATYPE(WemAccessRule)
Q_DECLARE_METATYPE(WemAccessRuleList)
Q_DECLARE_METATYPE(QList<WemAccessRuleList>)
