#include "propedit/propedtchar.h"

PropEdtChar::PropEdtChar(QMetaProperty property, PropEdt *parentItem)
    : PropEdt(property, parentItem)
{
}

QVariant PropEdtChar::value(QObject *object, bool display) const
{
    if (!object)
        return QVariant();
    const QVariant v = read(object);
    const QChar character(ushort(v.userType() == QMetaType::QChar ? v.toChar().unicode() : v.toInt()));
    if (!display)
        return QString(QLatin1Char('\'')) + character;
    // A control character has no face of its own: only its code is shown.
    const QString face = character.isPrint() ? QString(character) : QString();
    return QStringLiteral("%1 (0x%2)").arg(face, QString::number(character.unicode(), 16));
}

void PropEdtChar::setValue(QObject *object, const QVariant &value)
{
    const QString text = value.toString();
    if (!object || text.isEmpty())
        return;
    int code = 0;
    if (text.at(0) == QLatin1Char('\'')) {
        if (text.size() != 2)
            return;
        code = text.at(1).unicode();
    } else if (text.size() == 1 && !text.at(0).isDigit()) {
        code = text.at(0).unicode();
    } else {
        bool number = false;
        code = text.toInt(&number);
        if (!number)
            return;
    }
    // Cut to 16 bits, 65536 would be NUL and -1 U+FFFF; and NUL, which a save stores as
    // empty content, would not come back. A surrogate is half a character: alone it is
    // none, and the project could not be saved.
    if (code < 1 || code > 0xFFFF || QChar::isSurrogate(uint(code)))
        return;
    write(object, QVariant::fromValue(QChar(ushort(code))));
}
