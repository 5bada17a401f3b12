#pragma once

#include <QColor>
#include <QObject>

// The two colours of a message in its current state. The message processing copies
// them from the message's rule whenever the state changes; the views paint with them
// and the message store writes the two codes with every event.
class MessageSchemeWem : public QObject
{
    Q_OBJECT
public:
    explicit MessageSchemeWem(QObject *parent = nullptr);

    // Colour codes: red in the low byte (red + 256 * green + 65536 * blue).
    int textColorCode() const { return m_textColor; }
    void setTextColorCode(int code) { m_textColor = code; }
    int backgroundColorCode() const { return m_backgroundColor; }
    void setBackgroundColorCode(int code) { m_backgroundColor = code; }

    // The codes as opaque colours.
    QColor textColor() const;
    QColor backgroundColor() const;

private:
    int m_textColor = 0;
    int m_backgroundColor = 0;
};
