#pragma once

#include <QString>

#include <atomic>

// A lasting fault of a database (it does not answer, it cannot be attached) told in the
// log when it comes and when it goes, not at every read, refresh or retry that meets it
// meanwhile: a screen database silent for five minutes would otherwise fill the log with
// one entry per label and second.
class DbFaultEpisode
{
public:
    // A failure: logged as an error, with the sender, when it begins the fault.
    void failed(const QString &text, const QString &sender);
    // A success: a fault that was logged is logged as gone. Logged as an error too, so that
    // a log filter that shows the one shows the other.
    void worked(const QString &text, const QString &sender);
    // A read of the database titled `title` failed with the driver's `error`. Still attached
    // after it (`attached`), the database answered: the failure is the read's own, logged
    // each time, and a fault of reaching it is over. Otherwise it could not be reached, and
    // every read fails alike until it answers again: logged once.
    void readFailed(const QString &title, const QString &error, bool attached, const QString &sender);
    // Forgets the fault without a log line: the provider was closed.
    void reset() { m_on = false; }
    bool isOn() const { return m_on; }

private:
    // A screen's reader is told of a silent server on the GUI thread while its worker
    // waits in the read that will tell the answer.
    std::atomic_bool m_on{false};
};
