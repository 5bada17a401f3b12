#pragma once

#include "equipment/eqbase.h"
#include "equipment/eqtagbinding.h"
#include "users/iwemcardreader.h"

#include <QString>

// An access-card reader whose state the plant exposes as tags under the effective tag
// path: an error flag, a counter of the cards read and the three code words of the last
// card. A change of the counter is a new card. The login and the rights check poll it
// through IWemCardReader; every answer is the state of the last refresh.
//
// The card code is the three words in lower-case hex, padded to 2, 4 and 4 digits (ten
// in all when each fits its width; a wider word keeps all its digits). A negative word is
// a register that reached us sign-extended: it is shown as the unsigned 16-bit word when
// it fits one, else as the unsigned 32-bit value.
//
// Card codes identify people: nothing here writes one to a log.
class EqRFIDReader : public EqBase, public IWemCardReader
{
    Q_OBJECT
    Q_INTERFACES(IWemCardReader)
public:
    Q_INVOKABLE explicit EqRFIDReader(QObject *parent = nullptr);

    // --- IWemCardReader ---
    bool isConnected() override { return m_connected; }
    bool isAvailable() override { return m_available; }
    bool hasNewCard() override { return m_newCard; }
    QString takeCardCode() override;
    // The login dialog asks before each poll rather than wait for the controller's cycle.
    void refresh() override { refreshState(); }

    // --- Component ---
    // Registers, takes the provider's current tags and forgets every card and counter.
    void start(ProcessController *controller) override;
    // Forgets everything, as at a start; keeps its connections.
    void workStop() override;
    // Kinds 0 and 3: the lost tags; kind 0 also a missing provider; others: nothing.
    QList<ComponentProblem> problems(int kind) override;
    bool canBeChildOf(Component *parent, int mode) override;

    // The card code of three code words (see above).
    static QString composeCardCode(int word0, int word1, int word2);

public slots:
    void refreshState();

private:
    enum Tag { ErrorFlag, ReadCounter, CodeWord0, CodeWord1, CodeWord2, TagCount };

    // Flags false, code empty; with `forgetCounter` the next counter read other than 0
    // counts as a card.
    void resetState(bool forgetCounter);

    EqTagBinding m_tags[TagCount];
    bool m_connected = false;
    bool m_available = false;
    bool m_newCard = false;
    QString m_cardCode;
    int m_lastCounter = 0;
};
