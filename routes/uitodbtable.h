#pragma once

#include "routes/idataprovider.h"
#include "routes/structroots.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

class QWidget;

// Base of the route tables. Each is a non-visual object that builds its widgets into a
// host widget of its own (widget()), to be placed in a tab page or a dialog, and shows
// lists of records that it loads through the shared provider. A table does not load
// anything when it is made: its owner calls loadData when it becomes visible.
//
// Every statement of a table runs off the GUI thread (IDataProvider::submit) and the
// table follows the answer, so a routes server that does not answer never holds the
// screen; it says so through notAnswered, which its owner shows.
class UIToDBTable : public QObject
{
    Q_OBJECT
public:
    explicit UIToDBTable(std::shared_ptr<IDataProvider> provider);
    ~UIToDBTable() override;

    virtual void initUI() = 0;
    virtual void initConnections() = 0;
    // Asks for the table's first statements; the widgets are filled when they answer
    // (loaded). False when nothing was asked.
    virtual bool loadData() = 0;
    virtual QWidget *widget() = 0;

    // Statements of the table are under way.
    bool isBusy() const { return m_jobs > 0; }
    // What the operator reads when the routes database did not answer, with the reason.
    static QString notAnsweredText(const QString &reason);

    // Asks for a route or group name, prefilled with the default text; empty when the
    // operator cancels or leaves the field empty.
    static QString askRouteName(const QString &defaultText);

    std::shared_ptr<IDataProvider> provider() const { return m_provider; }

signals:
    // The routes database did not answer a statement of this table: the text for the
    // operator.
    void notAnswered(const QString &text);
    // The statements of loadData came back: whether they ran.
    void loaded(bool ok);

protected:
    // What a job answered: answered false when the database did not answer (notAnswered
    // has told it); ok when it answered and the job's statements ran.
    using JobDone = std::function<void(bool answered, bool ok)>;
    // Runs the job off the GUI thread; done follows on the GUI thread while the table
    // lives. Nothing after the call may count on done having run.
    void runJob(IDataProvider::Job job, JobDone done);

    std::shared_ptr<IDataProvider> m_provider;

private:
    int m_jobs = 0;
};

// The record loader on a provider, for the route set as for the tables: runs the select
// and, on success, replaces the target's records with one per row (owner id, when not 0,
// in root_id); on failure the target stays as it was.
bool loadRouteRecords(IDataProvider *provider, RouteRecordList &target, const char *sql,
                      const QVariantList &parameters = QVariantList(), int ownerId = 0);
// Runs an insert, update or delete on a provider.
bool executeRouteStatement(IDataProvider *provider, const char *sql, const QVariantList &parameters);
