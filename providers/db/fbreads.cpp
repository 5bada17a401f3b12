#include "providers/db/fbreads.h"

#include "core/wemeventloop.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fbdetach.h"

#include <utility>

struct FbReads::Batch
{
    // Filled on the GUI thread before the start; the worker only runs them.
    QList<Read> reads;
    // Beside each read: the one that marks its progress, when it is such a read.
    QList<MarkedRead> marked;
    // Written by the worker; read on the GUI thread once its outcome has come.
    QList<bool> ok;
    QVariantList values;
    QStringList errors;
};

FbReads::FbReads(QObject *parent, std::function<IBPP::Database()> makeDatabase)
    : QObject(parent)
    , m_makeDatabase(std::move(makeDatabase))
    , m_attacher(new FbAttacher(
          this, [this] { startNext(); }, [this](FbAttacher::Outcome &outcome) { finished(outcome); }))
{
}

FbReads::~FbReads()
{
    switchOff();
}

void FbReads::switchOn()
{
    m_attacher->switchOn();
    startNext();
}

void FbReads::switchOff()
{
    m_attacher->switchOff();
    ++m_switchOffs;
    m_unanswered = false;
    m_waiting.clear();
    m_running.clear();
    m_batch.reset();
    releaseAttachment(std::exchange(m_database, IBPP::Database()), QStringLiteral("Чтение из базы данных"),
                   QStringLiteral("FbReads::switchOff"));
}

bool FbReads::read(const QString &key, QObject *context, Read read, Answer answer)
{
    return ask(Item{key, context, std::move(read), std::move(answer), MarkedRead()});
}

bool FbReads::read(const QString &key, QObject *context, MarkedRead read, Answer answer)
{
    return ask(Item{key, context, Read(), std::move(answer), std::move(read)});
}

bool FbReads::ask(Item item)
{
    if (!isOn())
        return false;
    const QString key = item.key;
    bool replaced = false;
    for (Item &waiting : m_waiting) {
        if (!key.isEmpty() && waiting.key == key) {
            waiting = std::move(item);
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_waiting.append(std::move(item));
    startNext();
    return true;
}

bool FbReads::readAndWait(Read read, QVariant *value, QString *error)
{
    struct Waiting
    {
        bool answered = false;
        bool ok = false;
        QVariant value;
        QString error;
    };
    auto waiting = std::make_shared<Waiting>();
    const QPointer<FbReads> self(this);
    const quint64 switchOffs = m_switchOffs;
    this->read(QString(), this, std::move(read), [waiting](bool ok, const QVariant &value, const QString &error) {
        waiting->answered = true;
        waiting->ok = ok;
        waiting->value = value;
        waiting->error = error;
    });
    // An answer may have come inside read already (the runner refused the read at once).
    WemEventLoop loop;
    while (!waiting->answered && self && self->m_switchOffs == switchOffs && self->isOn())
        loop.turnOrSleep();
    if (value)
        *value = waiting->value;
    if (error)
        *error = waiting->error;
    return waiting->answered && waiting->ok;
}

void FbReads::startNext()
{
    if (!isOn() || m_waiting.isEmpty() || m_attacher->isBusy())
        return;
    auto batch = std::make_shared<Batch>();
    for (const Item &item : qAsConst(m_waiting)) {
        batch->reads.append(item.read);
        batch->marked.append(item.marked);
    }
    const IBPP::Database database = m_database.isNull() ? m_makeDatabase() : m_database;
    const int tag = ++m_tag;
    const auto work = [batch](IBPP::Database &db, const std::function<void()> &answered,
                              const std::function<void()> &progressed) {
        if (!db.connected())
            db.connect();
        for (int i = 0; i < batch->reads.size(); ++i) {
            try {
                QVariant value;
                if (const MarkedRead &marked = batch->marked.at(i)) {
                    // The server has answered all that came before: the read's time starts
                    // here, and a read that has ended has had its last answer.
                    progressed();
                    value = marked(db, progressed);
                    progressed();
                } else {
                    value = batch->reads.at(i)(db);
                }
                batch->values.append(value);
                batch->ok.append(true);
                batch->errors.append(QString());
            } catch (const IBPP::Exception &e) {
                batch->values.append(QVariant());
                batch->ok.append(false);
                batch->errors.append(e.message());
            }
        }
        // The timeout covers the reads too: a select the server never finishes is a
        // server that does not answer, and a marked read is given up once its server has
        // fallen silent, or once its query has gone without an answer past the bound of a
        // server that works (FbAttacher::readAnswerTimeoutMs).
        answered();
    };
    const bool started = m_attacher->start(tag, database, FbAttacher::MarkedWork(work));
    if (!started) {
        // The worker of a batch given up on still waits for its host.
        const QList<Item> items = std::exchange(m_waiting, {});
        QList<bool> ok;
        QStringList errors;
        for (int i = 0; i < items.size(); ++i) {
            ok.append(false);
            errors.append(FbAttacher::previousNotAnsweredText());
        }
        answerAll(items, ok, QVariantList(), errors);
        return;
    }
    m_database = IBPP::Database();
    m_running = std::exchange(m_waiting, {});
    m_batch = batch;
}

void FbReads::finished(FbAttacher::Outcome &outcome)
{
    if (outcome.tag != m_tag || !m_batch) {
        // A batch given up on attached after all: its answers are long told, its
        // attachment serves the next batch.
        if (outcome.connected && m_database.isNull())
            m_database = outcome.database;
        startNext();
        return;
    }
    const std::shared_ptr<Batch> batch = std::exchange(m_batch, nullptr);
    const QList<Item> items = std::exchange(m_running, {});
    if (outcome.connected)
        m_database = outcome.database;
    // A slow server works: what it owes is the answer to one query, not the database.
    m_unanswered = !outcome.slow && (outcome.timedOut || !outcome.connected);
    QList<bool> ok;
    QVariantList values;
    QStringList errors;
    if (outcome.timedOut || batch->ok.size() != items.size()) {
        // Timed out (the worker still holds the batch) or no attachment: none ran.
        for (int i = 0; i < items.size(); ++i) {
            ok.append(false);
            errors.append(outcome.error);
        }
    } else {
        ok = batch->ok;
        values = batch->values;
        errors = batch->errors;
    }
    const QPointer<FbReads> self(this);
    answerAll(items, ok, values, errors);
    if (self)
        startNext();
}

void FbReads::answerAll(QList<Item> items, const QList<bool> &ok, const QVariantList &values,
                        const QStringList &errors)
{
    const QPointer<FbReads> self(this);
    for (int i = 0; i < items.size(); ++i) {
        // An answer may close the provider or delete the runner.
        if (!self)
            return;
        const Item &item = items.at(i);
        if (item.context && item.answer)
            item.answer(ok.value(i), values.value(i), errors.value(i));
    }
}
