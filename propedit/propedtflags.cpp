/*
 * Splits a flag property into sub-rows that each show and change a part of one integer. A sub-row
 * does not store which part it stands for: its position in the parent's list decides that, so the
 * order of the list carries meaning. A write reads the object's present value, replaces the
 * sub-row's own bits and writes the whole number back. That keeps the remaining flags of each
 * object even when several objects with different values are edited through one row.
 */
#include "propedit/propedtflags.h"

#include "propedit/enumpropertytext.h"

#include <QComboBox>
#include <QMetaEnum>

namespace {

// Gives -1 when the parent is not a flag row or does not list the child. A sub-row has no position
// until it has been appended, so its constructor must not ask for one.
int flagRowOf(const PropEdt *child)
{
    const auto *flags = qobject_cast<const PropEdtFlags *>(child->parentItem());
    return flags ? flags->rowOf(child) : -1;
}

QString enumKeyText(const QMetaEnum &enumerator, int value)
{
    return QString::fromLatin1(enumerator.valueToKey(value));
}

// The order is that of the combo box entries and must agree with the position computed in
// PropEdtFlagAlignment::value: 0x4 stands at index 2, and there the 0x4 bit gives position 2.
const int horizontalValues[] = {0x1, 0x2, 0x4, 0x8};
const int verticalValues[] = {0x20, 0x40, 0x80};

} // namespace

PropEdtFlags::PropEdtFlags(QMetaProperty property, PropEdt *parentItem)
    : PropEdt(property, parentItem)
{
    buildFlagItems();
}

PropEdtFlags::~PropEdtFlags()
{
    // The parent item is only a stored pointer, not a QObject parent, so Qt does not delete the
    // sub-rows.
    qDeleteAll(m_children);
}

void PropEdtFlags::buildFlagItems()
{
    const QMetaEnum enumerator = property().enumerator();
    if (qstrcmp(enumerator.name(), "Alignment") == 0) {
        // The horizontal part has to be appended first: isHorizontal recognises it by row 0.
        m_children << new PropEdtFlagAlignment(property(), this) << new PropEdtFlagAlignment(property(), this);
        return;
    }
    // An int value has 32 bits, whatever the key count says.
    for (int i = 0; i < qMin(enumerator.keyCount(), 32); ++i)
        m_children << new PropEdtFlag(property(), this);
}

QVariant PropEdtFlags::value(QObject *object, bool display) const
{
    if (!object)
        return QVariant();
    if (display)
        return enumPropertyToText(object, object->metaObject()->indexOfProperty(property().name()));
    return read(object);
}

PropEdt *PropEdtFlags::child(int row) const
{
    // A row outside the list gives null.
    return m_children.value(row);
}

int PropEdtFlags::childCount() const
{
    return m_children.size();
}

int PropEdtFlags::editorKind() const
{
    return Composite;
}

PropEdtFlag::PropEdtFlag(QMetaProperty property, PropEdt *parentItem)
    : PropEdt(property, parentItem)
{
}

int PropEdtFlag::bit() const
{
    return flagRowOf(this);
}

QString PropEdtFlag::name() const
{
    const int b = bit();
    // The key is found by value, not by its place in the enumeration: row 3 asks for the key of 8,
    // even if that is not the fourth key. The shift is unsigned because row 31 reaches the sign
    // bit of an int.
    return b < 0 ? QString() : enumKeyText(property().enumerator(), int(1u << b));
}

QVariant PropEdtFlag::value(QObject *object, bool display) const
{
    Q_UNUSED(display)
    const int b = bit();
    if (!object || b < 0)
        return QVariant();
    return bool(read(object).toInt() & int(1u << b));
}

void PropEdtFlag::setValue(QObject *object, const QVariant &value)
{
    const int b = bit();
    if (!object || b < 0)
        return;
    // Starting from the object's own value keeps the other bits: with 0x5, clearing row 2 leaves
    // 0x1 and setting row 1 gives 0x7.
    int flags = read(object).toInt();
    if (value.toBool())
        flags |= int(1u << b);
    else
        flags &= ~int(1u << b);
    write(object, flags);
}

PropEdtFlagAlignment::PropEdtFlagAlignment(QMetaProperty property, PropEdt *parentItem)
    : PropEdt(property, parentItem)
{
}

bool PropEdtFlagAlignment::isHorizontal() const
{
    // A row that is not in the list, position -1, counts as vertical.
    return flagRowOf(this) == 0;
}

QString PropEdtFlagAlignment::name() const
{
    return isHorizontal() ? QStringLiteral("H") : QStringLiteral("V");
}

QVariant PropEdtFlagAlignment::value(QObject *object, bool display) const
{
    if (!object)
        return QVariant();
    // The mask drops the baseline bit, 0x100, so a value holding only that bit shows the defaults.
    // For 0x84 the horizontal row finds 0x4, which gives position 2 and key bit 2; the vertical
    // row finds 0x80, which gives position 2 and key bit 7, since its keys start at bit 5.
    const int f = read(object).toInt() & 0xFF;
    int position = 0;
    int keyBit = 0;
    // Justify wins over centre, centre over right; left and top are the defaults.
    if (isHorizontal()) {
        position = (f & 0x8) ? 3 : (f & 0x4) ? 2 : (f & 0x2) ? 1 : 0;
        keyBit = position;
    } else {
        position = (f & 0x80) ? 2 : (f & 0x40) ? 1 : 0;
        keyBit = position + 5;
    }
    if (display)
        return enumKeyText(property().enumerator(), 1 << keyBit);
    return position;
}

void PropEdtFlagAlignment::setValue(QObject *object, const QVariant &value)
{
    if (!object)
        return;
    // The old value supplies the bits outside this part. With 0x84, a new horizontal 0x1 gives 0x1
    // | 0x80 = 0x81, and a new vertical 0x20 gives 0x20 | 0x04 = 0x24.
    const int old = read(object).toInt();
    bool ok = false;
    const int part = property().enumerator().keyToValue(value.toString().toLatin1().constData(), &ok);
    if (!ok)
        return;
    // The horizontal part is bits 0 to 3, the vertical part bits 5 to 7; the absolute bit
    // (4) and the baseline bit (8) stay as they were.
    write(object, part | (old & (isHorizontal() ? 0xFFF0 : 0xFF1F)));
}

int PropEdtFlagAlignment::editorKind() const
{
    return ItemEditor;
}

QWidget *PropEdtFlagAlignment::createEditor(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    const QMetaEnum enumerator = property().enumerator();
    if (isHorizontal()) {
        for (int value : horizontalValues)
            combo->addItem(enumKeyText(enumerator, value));
    } else {
        for (int value : verticalValues)
            combo->addItem(enumKeyText(enumerator, value));
    }
    return combo;
}

void PropEdtFlagAlignment::setEditorData(QWidget *editor, const QVariant &value)
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentIndex(value.toInt());
}

QVariant PropEdtFlagAlignment::editorData(QWidget *editor) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->currentText();
    return QVariant();
}
