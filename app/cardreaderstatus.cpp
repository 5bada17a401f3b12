/*
 * Shows the card reader's state as coloured text and picks up new cards for the dialogs that own
 * the line. A dialog calls rearm() when its wait begins and poll() on each timer tick.
 */
#include "app/cardreaderstatus.h"

#include "users/iwemcardreader.h"

#include <QPalette>

CardReaderStatus::CardReaderStatus(QWidget *parent)
    : QLabel(QStringLiteral("Считыватель карт отсутствует"), parent)
{
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setFixedHeight(sizeHint().height() + 6);
}

void CardReaderStatus::rearm()
{
    setText(QStringLiteral("Считыватель карт включен"));
    m_firstTick = true;
}

// A pointer already held is not wrapped anew, since the object behind it may have gone since the
// last poll.
IWemCardReader *CardReaderStatus::liveReader(IWemCardReader *reader)
{
    if (!m_reader.isHolding(reader))
        m_reader.reset(reader);
    return m_reader.get();
}

bool CardReaderStatus::poll(IWemCardReader *reader, QString &code)
{
    reader = liveReader(reader);
    if (!reader) {
        setStatus(QStringLiteral("Считыватель карт отсутствует"), Qt::red, Qt::white);
        return false;
    }
    if (!reader->isConnected()) {
        setStatus(QStringLiteral("Считыватель карт не подключен"), Qt::red, Qt::white);
        return false;
    }
    setStatus(QStringLiteral("Считыватель карт включен"), Qt::green, Qt::black);
    // The flag falls at the first poll that finds a connected reader, not at the first poll as
    // such, so a card waiting when a late reader connects is dropped too.
    if (m_firstTick) {
        // A card left on the reader from before the wait began is no answer.
        reader->takeCardCode();
        m_firstTick = false;
    }
    if (!reader->hasNewCard())
        return false;
    code = reader->takeCardCode();
    return true;
}

void CardReaderStatus::setStatus(const QString &text, const QColor &background, const QColor &foreground)
{
    setText(text);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, foreground);
    setPalette(palette);
}
