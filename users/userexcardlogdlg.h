#pragma once

#include "users/userexservices.h"

#include <QDialog>
#include <QString>

class CardReaderStatus;
class IWemCardReader;
class IWemUserEx;
class QLabel;
class QPushButton;
class QTableWidget;
class WemTimer;

// The choice of a card code to bind to a user: from the store's card log (newest first),
// or a card presented to the reader while the dialog is open, which is logged and chosen
// at once. A card that lay on the reader before the dialog opened does not count.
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

    QTableWidget *table() const { return m_table; }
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
    void fillCardLog();

    UserExServices m_services;
    QString m_cardCode;
    QTableWidget *m_table;
    CardReaderStatus *m_status;
    QLabel *m_codeLabel;
    QPushButton *m_clearButton;
    QPushButton *m_selectButton;
    WemTimer *m_timer;
};
