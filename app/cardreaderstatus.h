#pragma once

#include <QLabel>
#include <QString>

class IWemCardReader;

// The status line of a window that waits for an access card: it shows the reader's state
// in its colours and hands over a card laid on the reader after the wait began.
class CardReaderStatus : public QLabel
{
    Q_OBJECT
public:
    explicit CardReaderStatus(QWidget *parent = nullptr);

    // A new wait: the card that already lies on the reader will not count.
    void rearm();
    // One poll of the reader (null: none is linked). True, with the card's code, when a
    // new card was read; the reader is not asked to refresh here.
    bool poll(IWemCardReader *reader, QString &code);

private:
    void setStatus(const QString &text, const QColor &background, const QColor &foreground);

    bool m_firstTick = true;
};
