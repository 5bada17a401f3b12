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
    ushort code = 0;
    if (text.at(0) == QLatin1Char('\'')) {
        if (text.size() != 2)
            return;
        code = text.at(1).unicode();
    } else if (text.size() == 1 && !text.at(0).isDigit()) {
        code = text.at(0).unicode();
    } else {
        bool number = false;
        const int decimal = text.toInt(&number);
        if (!number)
            return;
        code = ushort(decimal & 0xFFFF);
    }
    write(object, QVariant::fromValue(QChar(code)));
}
