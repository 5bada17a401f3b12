#pragma once

#include <QDialog>
#include <QString>

class CardReaderStatus;
class IWemCardReader;
class QLabel;
class QShowEvent;
class WemTimer;

// Waits for the operator's access card before an operation that the user store wants
// confirmed by card. The reader is polled every pollIntervalMs; a card that lay on the
// reader before the dialog opened does not count.
class CardConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CardConfirmDialog(QWidget *parent = nullptr);

    // The code of the card read, or empty when the operator cancelled. The reader may
    // be null: the dialog then can only be cancelled.
    static QString confirm(IWemCardReader *reader, const QString &prompt);

    // A card code as it may reach a log: all but its last two characters hidden.
    static QString maskedCode(const QString &code);

    QString cardCode() const { return m_cardCode; }
    QLabel *messageLabel() const { return m_message; }
    QLabel *statusLabel() const;

    // Not owned.
    IWemCardReader *cardReader = nullptr;

    static constexpr int pollIntervalMs = 500;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void pollCardReader();

private:
    QLabel *m_message = nullptr;
    CardReaderStatus *m_status = nullptr;
    WemTimer *m_pollTimer = nullptr;
    QString m_cardCode;
};
