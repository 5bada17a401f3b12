/*
 * Repeats one database operation until a try commits or the attempts run out, giving every try a
 * fresh transaction and statement.
 */
#include "providers/db/fbattempts.h"

#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"

bool FbAttempts::run(const IBPP::Database &database, IBPP::AccessMode access, int attempts, const Attempt &attempt,
                     const std::function<void(const QString &)> &failed, const std::function<void()> &beforeEach)
{
    for (int i = 0; i < attempts; ++i) {
        if (beforeEach)
            beforeEach();
        IBPP::Transaction transaction;
        try {
            transaction = IBPP::Transaction(database, access, IBPP::Isolation::ReadCommittedNoRecordVersion,
                                            IBPP::LockResolution::NoWait);
            transaction.start();
            IBPP::Statement statement(database, transaction);
            if (attempt(statement)) {
                transaction.commit();
                return true;
            }
        } catch (const IBPP::Exception &e) {
            if (failed)
                failed(e.message());
        }
        // Reached after a false answer as well as after an exception, including one from commit();
        // a false answer gets here without a message to failed.
        transaction.rollback();
    }
    return false;
}
