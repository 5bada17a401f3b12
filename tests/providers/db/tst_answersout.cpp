// The requests a provider has out with its worker: each answered exactly once, a close
// answers those still out as failed later, never inside its own call, and nothing is
// answered once the request's context is gone.

#include "tests/support/wemtest.h"

#include "providers/db/answersout.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace {

using AnswersOutTestAnswer = std::function<void(bool ok, const QString &text)>;
using AnswersOutTestList = AnswersOut<AnswersOutTestAnswer>;

// Plays a script of steps on one list of requests and logs, in order, each step once it
// has returned and each answer as it comes, e.g. "a: failed closed".
class AnswersOutScript
{
public:
    // A step is a verb and, for some verbs, a name. QStringList::value gives an empty string for a
    // missing word, so "loop" and "refuseAll" run with an empty name. A step is logged only after
    // its action has returned, so an answer that came inside a call would stand before that step
    // in the log, and one that came later stands after it.
    QStringList play(const QStringList &steps)
    {
        for (const QString &step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            const QString verb = words.value(0);
            const QString name = words.value(1);
            if (verb == QLatin1String("add")) {
                if (!m_contexts.contains(name))
                    m_contexts.insert(name, std::make_shared<QObject>());
                // The list gets only a raw pointer to the context; m_contexts holds the owning
                // one. A second "add" of the same name reuses the context and replaces the ticket.
                m_tickets.insert(name, m_list.add(m_contexts.value(name).get(), answerOf(name)));
            } else if (verb == QLatin1String("take")) {
                // This step logs its own result, and the continue keeps the bare step from being
                // logged as well.
                const bool out = m_list.take(m_tickets.value(name));
                m_log << QStringLiteral("take %1: %2").arg(name, out ? "out" : "not out");
                continue;
            } else if (verb == QLatin1String("answer")) {
                // Works on the ticket alone, not on m_list, so the script itself must take the
                // request first, as the rows do.
                AnswersOutTestList::answer(m_tickets.value(name), true, QStringLiteral("done"));
            } else if (verb == QLatin1String("refuseAll")) {
                m_list.refuseAll(refusal());
            } else if (verb == QLatin1String("refuseLater")) {
                if (!m_contexts.contains(name))
                    m_contexts.insert(name, std::make_shared<QObject>());
                AnswersOutTestList::refuseLater(m_contexts.value(name).get(), answerOf(name), refusal());
            } else if (verb == QLatin1String("forget")) {
                // Drops the only owning pointer, which destroys the context at once. The ticket
                // stays in m_tickets, so the request can still be taken or answered afterwards.
                m_contexts.remove(name);
            } else if (verb == QLatin1String("loop")) {
                // Deferred answers run inside this call, so their lines come before "loop" in the
                // log.
                QCoreApplication::processEvents();
            }
            m_log << step;
        }
        return m_log;
    }

private:
    AnswersOutTestAnswer answerOf(const QString &name)
    {
        // Holds a plain pointer to the script, so it must not run after the script is destroyed.
        // The name is held by copy.
        return [this, name](bool ok, const QString &text) {
            m_log << QStringLiteral("%1: %2 %3").arg(name, ok ? "ok" : "failed", text);
        };
    }
    static std::function<void(const AnswersOutTestAnswer &)> refusal()
    {
        const QString text = QStringLiteral("closed");
        // The text is captured by value because the refusal may be carried out after refusal() has
        // returned.
        return [text](const AnswersOutTestAnswer &answer) { answer(false, text); };
    }

    AnswersOutTestList m_list;
    QHash<QString, std::shared_ptr<QObject>> m_contexts;
    QHash<QString, AnswersOutTestList::Ticket> m_tickets;
    QStringList m_log;
};

} // namespace

class TstAnswersOut : public QObject
{
    Q_OBJECT

private slots:
    void eachRequestIsAnsweredOnceOnlyWhileItsContextLives_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("log");

        QTest::newRow("answered once")
            << QStringList{"add a", "take a", "answer a", "take a", "refuseAll", "loop"}
            << QStringList{"add a", "take a: out", "a: ok done", "answer a", "take a: not out", "refuseAll", "loop"};
        // Both answers stand after "refuseAll" and before "loop": the close returned first, and
        // the event loop then delivered them, a before b.
        QTest::newRow("refused at the close, after the close's call, in the order added")
            << QStringList{"add a", "add b", "refuseAll", "loop"}
            << QStringList{"add a", "add b", "refuseAll", "a: failed closed", "b: failed closed", "loop"};
        QTest::newRow("answered before the close: only the others refused")
            << QStringList{"add a", "add b", "take a", "answer a", "refuseAll", "loop"}
            << QStringList{"add a", "add b", "take a: out", "a: ok done", "answer a", "refuseAll",
                           "b: failed closed", "loop"};
        // The close takes a request off the list at once, though its refusal comes only in the
        // loop. The first take is therefore already "not out" while the answer is still pending.
        QTest::newRow("answer after the close: not out")
            << QStringList{"add a", "refuseAll", "take a", "loop", "take a"}
            << QStringList{"add a", "refuseAll", "take a: not out", "a: failed closed", "loop", "take a: not out"};
        // Taking still reports "out", since the list does not drop a request when its context
        // dies; it is the answer that is left unsaid.
        QTest::newRow("context gone before the answer")
            << QStringList{"add a", "forget a", "take a", "answer a", "loop"}
            << QStringList{"add a", "forget a", "take a: out", "answer a", "loop"};
        QTest::newRow("context gone before the refusal comes")
            << QStringList{"add a", "add b", "refuseAll", "forget a", "loop"}
            << QStringList{"add a", "add b", "refuseAll", "forget a", "b: failed closed", "loop"};
        QTest::newRow("context gone before the close")
            << QStringList{"add a", "forget a", "refuseAll", "loop"}
            << QStringList{"add a", "forget a", "refuseAll", "loop"};
        // The second loop would show a refusal delivered twice.
        QTest::newRow("refused at once, after the call")
            << QStringList{"refuseLater a", "loop", "loop"}
            << QStringList{"refuseLater a", "a: failed closed", "loop", "loop"};
        QTest::newRow("refused at once, context gone first")
            << QStringList{"refuseLater a", "forget a", "loop"}
            << QStringList{"refuseLater a", "forget a", "loop"};
    }
    void eachRequestIsAnsweredOnceOnlyWhileItsContextLives()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, log);
        // Each row gets a new script, so no ticket, context or log line carries over.
        AnswersOutScript script;
        QCOMPARE(script.play(steps), log);
    }
};

WEM_TEST_MAIN(TstAnswersOut)
#include "tst_answersout.moc"
