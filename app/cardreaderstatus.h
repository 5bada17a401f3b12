#pragma once

#include "core/guardedinterface.h"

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
    // The reader as long as the object behind it lives; null once it is gone (the
    // project, and its reader with it, may be deleted while a window waits for a card).
    IWemCardReader *liveReader(IWemCardReader *reader);
    // One poll of the reader (null: none is linked; a reader gone counts as none). True,
    // with the card's code, when a new card was read; the reader is not asked to refresh
    // here.
    bool poll(IWemCardReader *reader, QString &code);

private:
    void setStatus(const QString &text, const QColor &background, const QColor &foreground);

    bool m_firstTick = true;
    // The reader last handed in.
    GuardedInterface<IWemCardReader> m_reader;
};
