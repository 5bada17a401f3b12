#pragma once

#include <QByteArray>
#include <QString>

// The plant's peers, databases and some of our files speak Windows-1251. These two
// convert at such a boundary; nothing else in the program uses a local 8-bit codec.
QByteArray toCp1251(const QString &text);
QString fromCp1251(const QByteArray &bytes);
