/*
 * Shows an index property with the tag name at that position and edits it in an editable combo
 * box. create() picks the kind of source from the property's name, and names() reads the source
 * again for each editor and each numeric cell text. Combo row 0 stands for -1, so index n sits in
 * row n + 1. Reading back cuts the text at the separator, so the index is returned as text.
 */
#include "propedit/propedtvarprmindex.h"

#include "core/filetext.h"
#include "equipment/eqparameters.h"
#include "equipment/eqvarset.h"
#include "propedit/linkedcomponent.h"

#include <QComboBox>
#include <QModelIndex>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace {

// Both builds the combo entries and cuts them again in editorData(), so the two sides stay in step
// through this one string.
const QString separator()
{
    return QStringLiteral(" : ");
}

} // namespace

PropEdtVarPrmIndex::PropEdtVarPrmIndex(QMetaProperty property, PropEdt *parentItem)
    : PropEdt(property, parentItem)
{
}

PropEdt *PropEdtVarPrmIndex::create(QObject *object, const QMetaProperty &property)
{
    const QLatin1String name(property.name());
    const bool variable = name == QLatin1String("varIndex");
    if (!variable && name != QLatin1String("parameterIndex"))
        return nullptr;
    auto *item = new PropEdtVarPrmIndex(property, nullptr);
    item->setSource(object, variable);
    return item;
}

void PropEdtVarPrmIndex::setSource(QObject *object, bool asVariableSet)
{
    // Both pointers are cleared first: names() asks the variable set before the parameter list, so
    // a leftover set would hide a new list.
    m_varSet = nullptr;
    m_parameterList = nullptr;
    if (asVariableSet)
        m_varSet = qobject_cast<EqVarSet *>(linkedComponent(object, "eqVarSet"));
    else
        m_parameterList = qobject_cast<EqParameters *>(linkedComponent(object, "eqParameters"));
}

QStringList PropEdtVarPrmIndex::names() const
{
    // A deleted source has emptied its pointer, the cast then gives null, and the result ends up
    // as an empty list.
    if (auto *set = qobject_cast<EqVarSet *>(m_varSet.data()))
        return set->tagNames();
    if (auto *list = qobject_cast<EqParameters *>(m_parameterList.data()))
        return list->tagNames();
    return QStringList();
}

QVariant PropEdtVarPrmIndex::value(QObject *object, bool display) const
{
    Q_UNUSED(display)
    return read(object);
}

void PropEdtVarPrmIndex::setValue(QObject *object, const QVariant &value)
{
    write(object, value);
}

int PropEdtVarPrmIndex::editorKind() const
{
    return ItemEditor;
}

QWidget *PropEdtVarPrmIndex::createEditor(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->addItem(QStringLiteral("-1") + separator());
    const QStringList list = names();
    for (int i = 0; i < list.size(); ++i)
        box->addItem(QString::number(i) + separator() + filetext::caption(list.at(i)));
    return box;
}

void PropEdtVarPrmIndex::setEditorData(QWidget *editor, const QVariant &value)
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box)
        return;
    const int n = value.toInt();
    // The -1 entry is not a name, hence count() - 1. With three names the box has four rows: 2
    // selects row 3, while 3 and -1 are put in as plain text without a name.
    if (n < 0 || n >= box->count() - 1)
        box->setEditText(value.toString());
    else
        box->setCurrentIndex(n + 1);
}

QVariant PropEdtVarPrmIndex::editorData(QWidget *editor) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box)
        return QVariant();
    const QString text = box->currentText();
    // "3 : Line.T4" gives "3", and a typed "7" has no separator and is returned whole. The first
    // match is taken, so a name that contains the separator itself does no harm.
    const int at = text.indexOf(separator());
    return at < 0 ? text : text.left(at);
}

bool PropEdtVarPrmIndex::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The pen set for a selected cell must not carry over to whatever the painter draws next,
    // hence the save and restore.
    painter->save();
    if (option.state & QStyle::State_Selected) {
        painter->fillRect(option.rect, option.palette.highlight());
        painter->setPen(option.palette.color(QPalette::HighlightedText));
    }
    painter->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      cellText(index.data(Qt::DisplayRole)));
    painter->restore();
    return true;
}

QString PropEdtVarPrmIndex::cellText(const QVariant &shown) const
{
    QString text = shown.toString();
    bool isNumber = false;
    const int n = shown.toInt(&isNumber);
    // value() gives an empty string for a position outside the list, so -1 or an index past the
    // end needs no range check. Text that is not a number stays as it came.
    if (isNumber)
        text += separator() + filetext::caption(names().value(n));
    return text;
}
