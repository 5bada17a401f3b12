#pragma once

#include "core/wemuserexrecords.h"
#include "users/iwemuserex.h"
#include "users/userexservices.h"

#include <QDialog>
#include <QString>

#include <functional>

class CardReaderStatus;
class IWemCardReader;
class QLabel;
class QPushButton;
class QTableWidget;
class WemTimer;

// The choice of a card code to bind to a user: from the store's card log (newest first),
// or a card presented to the reader while the dialog is open, which is logged and chosen
// at once. A card that lay on the reader before the dialog opened does not count.
//
// The dialog never waits on the store's database: the log is read and emptied through
// IWemUserEx::submit, the dialog busy meanwhile (its log and buttons take no input, its
// notice says so), and a store that does not answer is told on the notice, naming its
// database. A card presented goes to the log the same way, without holding the choice.
class UserExCardLogDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 500;

    explicit UserExCardLogDlg(QWidget *parent = nullptr);
    ~UserExCardLogDlg() override;

    // Either may be null: without a store the log stays empty, without a reader there is
    // no status line and no polling. Fills the log and starts polling the reader.
    void setServices(IWemUserEx *store, IWemCardReader *reader);
    // The chosen code; empty when none was chosen.
    QString cardCode() const { return m_cardCode; }

    // Work handed to the store has not answered yet.
    bool isBusy() const { return m_requests > 0; }
    static QString busyText() { return QStringLiteral("Ожидание ответа базы пользователей..."); }

    QTableWidget *table() const { return m_table; }
    // What the dialog says of the store: busy, or the database that did not answer.
    QLabel *noticeLabel() const { return m_notice; }
    QLabel *statusLine() const;
    QLabel *codeLabel() const { return m_codeLabel; }
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *selectButton() const { return m_selectButton; }

public slots:
    // The code of the current row becomes the chosen one.
    void changeCardCode();
    // Accepts with the current row's code, when it has one.
    void selectCard();
    // Empties the whole log, after a question.
    void clearCardLogList();

private slots:
    void pollReader();

private:
    // Hands the job to the store; apply takes the answer while the dialog lives. A store
    // that did not answer is told on the notice.
    void request(IWemUserEx::Job job, std::function<void(bool ok)> apply);
    void updateBusy();
    void fillCardLog();
    void showCardLog(const WemCardLogRecordList &records);

    UserExServices m_services;
    int m_requests = 0;
    // Counts the readings of the log: only the latest one's answer shows.
    quint64 m_logRead = 0;
    QString m_noAnswer;
    QLabel *m_notice = nullptr;
    QString m_cardCode;
    QTableWidget *m_table;
    CardReaderStatus *m_status;
    QLabel *m_codeLabel;
    QPushButton *m_clearButton;
    QPushButton *m_selectButton;
    WemTimer *m_timer;
};
