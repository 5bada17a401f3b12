#pragma once

#include "providers/db/fb/database.h"
#include "providers/db/fbattacher.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// Runs the reads a screen asks of a database provider at every refresh off the GUI thread,
// on the worker of an FbAttacher, over an attachment of their own: a handle is used by one
// thread at a time, and the provider's stays with the GUI thread.
//
// Reads asked for while a batch runs go together with the next one; a read asked for again
// under the same key before it started replaces the waiting one, so a screen that asks
// every second while the server is slow keeps one read waiting, not a queue. A batch whose
// server has not answered within FbAttacher::connectTimeoutMs fails as a whole, and until
// its worker lets go, the reads asked for fail at once; a read that marks its progress
// (MarkedRead) is waited for while its server answers, each of its statements up to
// FbAttacher::readAnswerTimeoutMs on a server that answers the probes meanwhile (a slow
// one, which leaves isUnanswered false), and fails at once on one that does not (a
// silent one). Answers come on the GUI thread, never after their context or the runner
// is gone.
class FbReads : public QObject
{
    Q_OBJECT
public:
    // Runs on the worker with the attached handle; may throw IBPP::Exception.
    using Read = std::function<QVariant(IBPP::Database &database)>;
    // As Read, for a read that talks with the server at length (a report's rows): it calls
    // progressed() at every answer of the server (the statement run, each row fetched), so
    // that a server that keeps answering is waited for however long the whole read takes.
    // progressed() throws IBPP::Exception once nobody waits for the read.
    using MarkedRead = std::function<QVariant(IBPP::Database &database, const std::function<void()> &progressed)>;
    // Whether the read ran, what it gave, and the driver's text or the timeout when not.
    using Answer = std::function<void(bool ok, const QVariant &value, const QString &error)>;

    // makeDatabase gives a handle, not connected, from the provider's current settings.
    FbReads(QObject *parent, std::function<IBPP::Database()> makeDatabase);
    ~FbReads() override;

    // From the provider's attach: reads may start.
    void switchOn();
    // At the provider's close: the attachment goes, and the reads asked for and under way
    // are forgotten without an answer.
    void switchOff();
    bool isOn() const { return m_attacher->isOn(); }
    // A batch runs on the worker.
    bool isBusy() const { return m_attacher->isBusy(); }
    // The last batch went without the server's answer, timed out on a silent server or not
    // attached, and none has been answered since: the database is lost to the provider,
    // whose own attachment may still look attached. Cleared by switchOff. A read given up
    // on a slow server leaves it false: that server works.
    bool isUnanswered() const { return m_unanswered; }

    // False, asking nothing, while switched off.
    bool read(const QString &key, QObject *context, Read read, Answer answer);
    bool read(const QString &key, QObject *context, MarkedRead read, Answer answer);
    // As read, for a caller that cannot go on without the answer: turns the event loop
    // until it has come, so the screens go on meanwhile; the operator's input waits until
    // after (WemEventLoop), since the caller may be inside the refresh tick. The answer
    // always comes in the end (the batch's timeout), unless the reads are switched off or
    // the runner goes first; then nothing ran that the caller may rely on, and it answers
    // false with an empty error. The runner, its provider and the caller may be gone
    // after the call: the caller checks that it still lives before it touches anything
    // of its own.
    bool readAndWait(Read read, QVariant *value, QString *error);

private:
    struct Item
    {
        QString key;
        QPointer<QObject> context;
        Read read;
        Answer answer;
        // Instead of read, for a read that marks its progress.
        MarkedRead marked;
    };
    struct Batch;

    bool ask(Item item);
    void startNext();
    void finished(FbAttacher::Outcome &outcome);
    // Answers every item, each while the runner and the item's context still live.
    void answerAll(QList<Item> items, const QList<bool> &ok, const QVariantList &values, const QStringList &errors);

    std::function<IBPP::Database()> m_makeDatabase;
    FbAttacher *m_attacher;
    // Between batches the attachment waits here; the worker has it while one runs.
    IBPP::Database m_database;
    QList<Item> m_waiting;
    QList<Item> m_running;
    std::shared_ptr<Batch> m_batch;
    int m_tag = 0;
    bool m_unanswered = false;
    // Counts the switch-offs: a wait whose read was forgotten by one ends.
    quint64 m_switchOffs = 0;
};
