/*
 * Shows a font on one line and edits four of its attributes in sub-rows. The sub-rows hold no font
 * data: the font row tells them apart by pointer and answers for their names, values and writes. A
 * write takes the object's present font, changes one attribute and stores the whole font, so
 * attributes without a sub-row are carried along. Refused input returns before the write and
 * leaves the object untouched.
 */
#include "propedit/propedtfont.h"

#include <QComboBox>
#include <QFont>
#include <QFontDatabase>

namespace {

// A value that cannot be converted becomes the default font rather than an error, so the callers
// have a font to work with.
QFont toFont(const QVariant &value)
{
    if (value.userType() == QMetaType::QFont)
        return value.value<QFont>();
    if (value.canConvert<QFont>())
        return value.value<QFont>();
    return QFont();
}

bool isBold(const QFont &font)
{
    // Any weight above normal counts, so medium and demi-bold fonts are shown as bold too.
    return font.weight() > QFont::Normal;
}

bool isItalic(const QFont &font)
{
    // Oblique counts as italic as well.
    return font.style() != QFont::StyleNormal;
}

} // namespace

PropEdtFont::PropEdtFont(QMetaProperty property, PropEdt *parentItem)
    : PropEdt(property, parentItem)
    , m_family(new PropEdtSubFontFamily(property, this))
    , m_size(new PropEdtSubInt(property, this))
    , m_bold(new PropEdtSubBool(property, this))
    , m_italic(new PropEdtSubBool(property, this))
{
}

PropEdtFont::~PropEdtFont()
{
    // The sub-rows know this row only as their parent item, not as their QObject parent, so they
    // have to be deleted here.
    delete m_family;
    delete m_size;
    delete m_bold;
    delete m_italic;
}

QVariant PropEdtFont::value(QObject *object, bool display) const
{
    if (!object)
        return QVariant();
    const QFont font = toFont(read(object));
    if (!display)
        return font;
    QString style;
    if (isBold(font))
        style += QLatin1Char('b');
    if (isItalic(font))
        style += QLatin1Char('i');
    return QStringLiteral("%1, %2, [%3]").arg(font.family()).arg(font.pointSize()).arg(style);
}

PropEdt *PropEdtFont::child(int row) const
{
    switch (row) {
    case 1:
        return m_size;
    case 2:
        return m_bold;
    case 3:
        return m_italic;
    // Row 0 and any row out of range give the family, so the result is not null.
    default:
        return m_family;
    }
}

int PropEdtFont::childCount() const
{
    return 4;
}

QString PropEdtFont::childName(const PropEdt *child) const
{
    if (child == m_size)
        return QStringLiteral("size");
    if (child == m_bold)
        return QStringLiteral("bold");
    if (child == m_italic)
        return QStringLiteral("italic");
    // The family is the fallback for a pointer that matches none of the others; childValue and
    // setChildValue follow the same rule and must be extended together with this one.
    return QStringLiteral("family");
}

QVariant PropEdtFont::childValue(const PropEdt *child, QObject *object, bool display) const
{
    Q_UNUSED(display)
    if (!object)
        return QVariant();
    const QFont font = toFont(read(object));
    if (child == m_size)
        return font.pointSize();
    if (child == m_bold)
        return isBold(font);
    if (child == m_italic)
        return isItalic(font);
    return font.family();
}

void PropEdtFont::setChildValue(const PropEdt *child, QObject *object, const QVariant &value)
{
    if (!object)
        return;
    QFont font = toFont(read(object));
    if (child == m_size) {
        const int size = value.toInt();
        // Text that is no number converts to 0 and is refused here. So is the -1 shown for a font
        // sized in pixels, which means that committing it unchanged does not alter the font.
        if (size <= 0)
            return;
        font.setPointSize(size);
    } else if (child == m_bold) {
        // Only two weights are written: true turns a demi-bold font into Bold, and false turns a
        // light one into Normal.
        font.setWeight(value.toBool() ? QFont::Bold : QFont::Normal);
    } else if (child == m_italic) {
        font.setStyle(value.toBool() ? QFont::StyleItalic : QFont::StyleNormal);
    } else {
        const QString family = value.toString();
        // An empty family is refused, so the object keeps the one it has.
        if (family.isEmpty())
            return;
        font.setFamily(family);
    }
    write(object, font);
}

int PropEdtFont::editorKind() const
{
    return Composite;
}

PropEdtSubFontFamily::PropEdtSubFontFamily(QMetaProperty property, PropEdt *parentItem)
    : PropEdtSubInt(property, parentItem)
{
}

int PropEdtSubFontFamily::editorKind() const
{
    return ItemEditor;
}

QWidget *PropEdtSubFontFamily::createEditor(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->addItems(QFontDatabase().families());
    return combo;
}

void PropEdtSubFontFamily::setEditorData(QWidget *editor, const QVariant &value)
{
    // The comparison is exact and respects case. With no match the index is -1, which leaves the
    // current text empty, and editorData then returns an invalid value.
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentIndex(combo->findText(value.toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QVariant PropEdtSubFontFamily::editorData(QWidget *editor) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo || combo->currentText().isEmpty())
        return QVariant();
    return combo->currentText();
}

// No overrides are needed for a true/false editor: childValue returns a bool for these two rows,
// and the delegate picks the editor by the value's type.
PropEdtSubBool::PropEdtSubBool(QMetaProperty property, PropEdt *parentItem)
    : PropEdtSubInt(property, parentItem)
{
}
