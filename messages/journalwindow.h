#pragma once

#include "core/guardedinterface.h"
#include "messages/messagejournalrow.h"

#include <QDateTime>
#include <QDialog>
#include <QList>

class HistoryLoader;
class IWemMessageStore;
class QLabel;
class QPushButton;
class QShowEvent;
class QTableWidget;
class WemTimer;

// The message journal: the stored events of an interval, newest first, filtered by the
// texts of the filter row. It opens in automatic mode on the last 7.5 hours and follows
// the clock every 4 seconds; out of it the operator steps the interval back and forth by
// its own length, or chooses an interval or its end in the period dialogs.
//
// The rows are read off the GUI thread (HistoryLoader): the table keeps what it shows
// while a read runs, the state line says it is loading, and says so when the database
// does not answer or the read failed.
class JournalWindow : public QDialog
{
    Q_OBJECT
public:
    // Length of the interval automatic mode starts with.
    static constexpr int automaticSeconds = 27000;
    static constexpr int automaticPeriodMs = 4000;

    // The store is not owned and must outlive the window.
    explicit JournalWindow(IWemMessageStore *store, QWidget *parent = nullptr);
    ~JournalWindow() override;

    QDateTime intervalBegin() const { return m_begin; }
    QDateTime intervalEnd() const { return m_end; }
    bool isAutomatic() const { return m_automatic; }
    // The rows of the last query, in the table's order.
    const QList<MessageJournalRow> &rows() const { return m_rows; }
    // A read of the rows runs or waits.
    bool isLoading() const;
    // What the state line says: empty, loading, not answering, or failed.
    QString stateText() const;
    static QString loadingText() { return QStringLiteral("Загрузка журнала..."); }
    static QString noAnswerText() { return QStringLiteral("База сообщений не отвечает."); }
    static QString failedText() { return QStringLiteral("Не удалось прочитать журнал."); }

    // Keeps the interval's length: end := t, begin := end minus that length.
    void moveIntervalEnd(const QDateTime &t);
    // Takes the interval and queries it when b is earlier than e; otherwise tells the
    // operator and keeps the interval.
    void applyInterval(const QDateTime &b, const QDateTime &e);
    void startAutoUpdate();
    void stopAutoUpdate();

    QTableWidget *filterTable() const { return m_filterTable; }
    QTableWidget *table() const { return m_table; }
    QPushButton *automaticButton() const { return m_automaticButton; }
    QPushButton *refreshButton() const { return m_refreshButton; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *leftButton() const { return m_leftButton; }
    QPushButton *rightButton() const { return m_rightButton; }
    QPushButton *intervalButton() const { return m_intervalButton; }
    QPushButton *endButton() const { return m_endButton; }

    void done(int result) override;

public slots:
    void fillMessageList();
    void addMessageItem();
    void AutoUpdMode();
    void MinusInterval();
    void PlusInterval();
    void SetInterval();
    void SetPosition();
    void cellIsChanged(int row, int column);
    void showHelp();
    void cancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    // A 26-pixel button with our picture ":/images/plotdialog/<picture>.svg".
    QPushButton *makeToolButton(const QString &picture, const QString &toolTip);
    // applyInterval without the query: true when the interval was taken. By value:
    // callers hand in the window's own begin or end.
    bool takeInterval(QDateTime b, QDateTime e);
    void automaticTick();
    QString filterText(int column) const;
    void showRows(const QVariant &rows, bool ok);

    // The store is the project's: it may go while the window is open (the project
    // stopped under it), and the window then reads nothing more.
    GuardedInterface<IWemMessageStore> m_store;
    QDateTime m_begin;
    QDateTime m_end;
    WemTimer *m_timer = nullptr;
    bool m_automatic = false;
    QList<MessageJournalRow> m_rows;
    HistoryLoader *m_loader = nullptr;
    QLabel *m_stateLabel = nullptr;

    QPushButton *m_automaticButton = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_leftButton = nullptr;
    QPushButton *m_rightButton = nullptr;
    QPushButton *m_intervalButton = nullptr;
    QPushButton *m_endButton = nullptr;
    QTableWidget *m_filterTable = nullptr;
    QTableWidget *m_table = nullptr;
};
