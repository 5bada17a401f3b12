#pragma once

#include "core/wemuserexrecords.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The user logged in on a running visual project: nobody, a classic user of the message
// database with numbered rights, or an extended user whose ordered access rules are
// matched against the operation's name and the work place. The login fills it, logout
// clears it, and every rights question is put to it.
class WemUser : public QObject
{
    Q_OBJECT
public:
    // Right numbers of the user rights list. Callers pass plain numbers too, so the
    // fixed underlying type keeps any int a valid value.
    enum Privilege : int {
        ZAPUSK_MASHIN_1 = 1,
        ZAPUSK_MASHIN_2 = 2,
        ZAPUSK_MARSH = 3,
        SET_PARAMETERS = 4,
        CHANNELS = 5,
        ADMIN = 6,
        USERS = 7,
        PROD_USER = 8,
        PROD_ADMIN = 9,
        DEL_MESSAGES = 10,
        DB_BACKUP = 11,
        MSQ_EDIT = 12,
        MSQ_SM_EDIT = 13,
        NOTES_EDIT = 14,
        PRM_SPEC1 = 15,
        SEQC_EDIT1 = 16,
        SEQC_EDIT2 = 17,
        BLOK = 18,
        MCHMODE = 19,
        // Asks for no right: a classic user always passes, an extended one is asked
        // its rules.
        NOT_CHECK = -1
    };
    Q_ENUM(Privilege)

    // Right flags a classic user can hold: numbers 1 to 19 (right 20 has none).
    static constexpr int RightCount = 19;

    explicit WemUser(QObject *parent = nullptr);

    // Back to nobody. The place, logChecks and the right flags stay: with kind 0 none
    // of them is consulted.
    void clear();
    // Numbers outside 1 .. 19 are ignored.
    void setClassic(const QString &name, int id, const QList<int> &rights);
    void setExtended(const QString &name, int id, const QString &place, const QList<WemAccessRuleList> &ruleLists,
                     const WemUserCardList &cardCodes, const WemCardConfirmList &cardConfirmList);

    bool isPermitted(Privilege right, const QString &operation) const;
    // Whether the card shown belongs to the extended user; the stored codes are
    // compared with the code in capitals.
    bool ownsCard(const QString &code) const;
    // Whether the extended user must confirm the operation with a card at its place.
    bool needsCardConfirm(const QString &operation) const;

    // Whether the classic right flag of the number is set; false outside 1 .. 19.
    bool hasRightFlag(int right) const;
    const QList<WemAccessRuleList> &ruleLists() const { return m_ruleLists; }
    const WemUserCardList &cardCodes() const { return m_cardCodes; }
    const WemCardConfirmList &cardConfirmList() const { return m_cardConfirmList; }

    // The running project reads kind, name and id and sets logChecks directly.
    // 0 nobody, 1 classic user, 2 extended user.
    int kind = 0;
    QString name;
    // The id in the message database, for an extended user that of its mirror row.
    int id = 0;
    // Work place given at the extended login.
    QString place;
    // Extended rights checks also go to the plain file log.
    bool logChecks = false;

private:
    bool m_rights[RightCount] = {};
    QList<WemAccessRuleList> m_ruleLists;
    WemUserCardList m_cardCodes;
    WemCardConfirmList m_cardConfirmList;
};

// The user rights list: twenty texts "name;description"; right number n is entry n - 1.
const QStringList &userRightsList();
