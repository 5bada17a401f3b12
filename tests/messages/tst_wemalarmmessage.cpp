/*
 * Checks the alarm message as a holder of values: what it contains when new, that its setters read
 * back through the WemMessage base, and which of its linked objects it owns. Colours take a path
 * of their own: the caller hands the message's state and its scheme to a rule, and the rule writes
 * the colours into the scheme. The scheme lives and dies with its message, while the tag and its
 * rule belong to the caller and must outlive it.
 */
#include "tests/support/wemtest.h"

#include "messages/wemalarmmessage.h"
#include "providers/db/messageschemewem.h"
#include "providers/db/wemmessagerule.h"
#include "providers/db/wemmessagetag.h"

#include <QPointer>

#include <type_traits>

// Readers keep a message's address; a copy would be a second message with the same
// scheme.
static_assert(!std::is_copy_constructible<WemAlarmMessage>::value && !std::is_copy_assignable<WemAlarmMessage>::value,
              "a message is one object for its whole life");
static_assert(std::has_virtual_destructor<WemMessage>::value, "messages are deleted through their base");

class TestWemAlarmMessage : public QObject
{
    Q_OBJECT
private slots:
    void newMessageIsEmptyWithABlackScheme()
    {
        const WemAlarmMessage message;
        QVERIFY(!message.dateTime().isValid());
        QVERIFY(message.dateTime().isNull());
        QVERIFY(message.text().isEmpty());
        QCOMPARE(message.state(), 0);
        QCOMPARE(message.userId(), -1);
        QCOMPARE(message.placeId(), -1);
        QCOMPARE(message.messageTag(), nullptr);
        QVERIFY(message.scheme() != nullptr);
        // The scheme has no QObject parent, so no object tree will delete it; that is left to the
        // message.
        QCOMPARE(message.scheme()->parent(), nullptr);
        QCOMPARE(message.scheme()->textColorCode(), 0);
        QCOMPARE(message.scheme()->backgroundColorCode(), 0);
        QCOMPARE(message.scheme()->textColor(), QColor(Qt::black));
        QCOMPARE(message.scheme()->backgroundColor(), QColor(Qt::black));
    }

    void everyFieldReadsBackThroughTheBase()
    {
        // The rule and the tag are declared before the message, so they are destroyed after it;
        // the message and the tag keep only their addresses.
        WemMessageRule rule;
        WemMessageTag tag;
        tag.setRule(&rule);
        WemAlarmMessage message;
        const QDateTime time(QDate(2026, 3, 1), QTime(8, 15, 30));
        message.setTime(time);
        message.setText(QStringLiteral("Авария: Нория 1"));
        message.setState(2);
        message.setUserId(7);
        message.setPlaceId(3);
        message.setMessageTag(&tag);

        const WemMessage &base = message;
        QCOMPARE(base.dateTime(), time);
        QCOMPARE(base.text(), QStringLiteral("Авария: Нория 1"));
        QCOMPARE(base.state(), 2);
        QCOMPARE(base.userId(), 7);
        QCOMPARE(base.placeId(), 3);
        QCOMPARE(base.messageTag(), &tag);
        QCOMPARE(base.messageTag()->rule(), &rule);
        QCOMPARE(base.scheme(), message.scheme());
    }

    void dateTimeIsACopy()
    {
        WemAlarmMessage message;
        const QDateTime first(QDate(2026, 1, 2), QTime(3, 4, 5));
        message.setTime(first);
        // Held by value, so the later setTime() must not reach it.
        const QDateTime read = message.dateTime();
        message.setTime(first.addSecs(3600));
        QCOMPARE(read, first);
        QCOMPARE(message.dateTime(), first.addSecs(3600));
    }

    void schemeFollowsTheRuleOfTheState()
    {
        WemMessageRule rule;
        // The low byte of a code is red, then green, then blue. 255 is pure red, 65535 is 0x00FFFF
        // and so red plus green, which is yellow, and 16711680 is 0xFF0000, which is blue.
        rule.setStateColors(1, 255, 65535);
        rule.setStateColors(3, 16711680, 16777215);
        WemAlarmMessage message;
        message.setState(1);
        rule.applyStateColors(message.state(), message.scheme());
        QCOMPARE(message.scheme()->textColor(), QColor(255, 0, 0));
        QCOMPARE(message.scheme()->backgroundColor(), QColor(255, 255, 0));
        message.setState(3);
        rule.applyStateColors(message.state(), message.scheme());
        QCOMPARE(message.scheme()->textColor(), QColor(0, 0, 255));
        QCOMPARE(message.scheme()->backgroundColor(), QColor(255, 255, 255));
    }

    void ownsItsSchemeAndNotItsTag()
    {
        WemMessageTag tag;
        tag.setState(1);
        QPointer<MessageSchemeWem> scheme;
        {
            // Deleting through the base pointer shows that the virtual destructor reaches the
            // derived part. The QPointer turns null when the scheme is destroyed, which proves the
            // deletion without touching freed memory.
            WemMessage *message = new WemAlarmMessage;
            static_cast<WemAlarmMessage *>(message)->setMessageTag(&tag);
            scheme = message->scheme();
            QVERIFY(!scheme.isNull());
            delete message;
        }
        QVERIFY(scheme.isNull());
        // The tag is on the stack, so a message that deleted it would corrupt the test; reading
        // its state shows it is still alive.
        QCOMPARE(tag.state(), 1);
    }

    void eachMessageHasAScheme()
    {
        WemAlarmMessage first;
        WemAlarmMessage second;
        QVERIFY(first.scheme() != second.scheme());
        // Two different addresses could still share their data, so one scheme is changed and the
        // other is read.
        first.scheme()->setTextColorCode(12345);
        QCOMPARE(second.scheme()->textColorCode(), 0);
    }
};

WEM_TEST_MAIN(TestWemAlarmMessage)
#include "tst_wemalarmmessage.moc"
