#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Types text as the keyboard would, Cyrillic letters included (QTest's own typing takes
// ASCII only).
inline void routesType(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(widget, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_A, QString(ch), Qt::NoModifier);
    }
}
