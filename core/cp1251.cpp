/*
 * Converts both ways through one codec, looked up on first use and then kept; without it, both
 * directions fall back to Latin-1.
 */
#include "core/cp1251.h"

#include <QTextCodec>

namespace {
QTextCodec *codec()
{
    static QTextCodec *c = QTextCodec::codecForName("CP1251");
    return c;
}
} // namespace

QByteArray toCp1251(const QString &text)
{
    QTextCodec *c = codec();
    return c ? c->fromUnicode(text) : text.toLatin1();
}

QString fromCp1251(const QByteArray &bytes)
{
    QTextCodec *c = codec();
    return c ? c->toUnicode(bytes) : QString::fromLatin1(bytes);
}
