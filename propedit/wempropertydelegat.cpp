#include "propedit/wempropertydelegat.h"

#include "propedit/propedt.h"
#include "propedit/propertyeditormodel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaMethod>

namespace {

// Whether the user changed the editor since it was filled; unset while nothing watches it.
const char editedKey[] = "wemEditorEdited";

bool isNumber(const QVariant &value)
{
    return value.userType() == QMetaType::Double || value.userType() == QMetaType::Float;
}

// A floating-point value as the shortest text that reads back the same value, in the
// precision the value holds: 0.0025 stays 0.0025 in either.
QString numberText(const QVariant &value)
{
    if (value.userType() != QMetaType::Float)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    const float single = value.toFloat();
    for (int digits = 1; digits < 9; ++digits) {
        const QString text = QString::number(double(single), 'g', digits);
        if (float(text.toDouble()) == single)
            return text;
    }
    return QString::number(double(single), 'g', 9);
}

// The number a typed text gives, in the value's precision; invalid for no number. A
// decimal point and the locale's decimal sign are both taken.
QVariant typedNumber(const QString &typed, int type)
{
    const QString text = typed.trimmed();
    bool ok = false;
    double number = text.toDouble(&ok);
    if (!ok)
        number = QLocale().toDouble(text, &ok);
    if (!ok)
        return QVariant();
    if (type == QMetaType::Float)
        return float(number);
    return number;
}

bool itemMakesEditor(const PropEdt *item)
{
    return item
           && (item->editorKind() == PropEdt::ItemEditor || item->editorKind() == PropEdt::SelfCommitting);
}

} // namespace

WemPropertyDelegat::WemPropertyDelegat(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void WemPropertyDelegat::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const PropEdt *item = PropertyEditorModel::itemOf(index);
    if (index.column() == 1 && item && item->paint(painter, option, index))
        return;
    QStyledItemDelegate::paint(painter, option, index);
}

QString WemPropertyDelegat::displayText(const QVariant &value, const QLocale &locale) const
{
    if (isNumber(value))
        return numberText(value);
    return QStyledItemDelegate::displayText(value, locale);
}

QSize WemPropertyDelegat::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index)
    // The text is not measured: every row is an icon high, plus a little air.
    return QSize(option.decorationSize.width(), option.decorationSize.height() + 4);
}

QWidget *WemPropertyDelegat::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    PropEdt *item = PropertyEditorModel::itemOf(index);
    if (item) {
        auto *self = const_cast<WemPropertyDelegat *>(this);
        connect(item, &PropEdt::commitData, self, &WemPropertyDelegat::commit, Qt::UniqueConnection);
        connect(item, &PropEdt::closeEditor, self, &WemPropertyDelegat::rollback, Qt::UniqueConnection);
        if (QWidget *editor = item->createEditor(parent))
            return editor;
    }
    // A spin box would round the value to its decimals.
    if (isNumber(index.data(Qt::EditRole)))
        return new QLineEdit(parent);
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void WemPropertyDelegat::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    PropEdt *item = PropertyEditorModel::itemOf(index);
    const QVariant value = index.model()->data(index, Qt::EditRole);
    auto *numberEdit = qobject_cast<QLineEdit *>(editor);
    if (itemMakesEditor(item))
        item->setEditorData(editor, value);
    else if (numberEdit && isNumber(value))
        numberEdit->setText(numberText(value));
    else
        QStyledItemDelegate::setEditorData(editor, index);
    // Filled again while open (the value changed meanwhile): what it shows now is the
    // model's, not the user's.
    if (watchEditor(editor))
        editor->setProperty(editedKey, false);
}

bool WemPropertyDelegat::watchEditor(QWidget *editor) const
{
    auto *self = const_cast<WemPropertyDelegat *>(this);
    const QMetaMethod mark = metaObject()->method(metaObject()->indexOfSlot("markEdited()"));
    bool watched = false;
    // The editor's own value (a spin box stepped, a picture chosen in a dialog, an entry
    // chosen from a list).
    const QMetaProperty user = editor->metaObject()->userProperty();
    if (user.hasNotifySignal()) {
        connect(editor, user.notifySignal(), self, mark, Qt::UniqueConnection);
        watched = true;
    }
    // Typing and choosing count even when they give the value shown: only the user's
    // signals are heard, so a text typed equal to the first object's still reaches all.
    QList<QLineEdit *> edits = editor->findChildren<QLineEdit *>();
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edits.prepend(edit);
    for (QLineEdit *edit : qAsConst(edits)) {
        connect(edit, &QLineEdit::textEdited, self, &WemPropertyDelegat::markEdited, Qt::UniqueConnection);
        watched = true;
    }
    QList<QComboBox *> combos = editor->findChildren<QComboBox *>();
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combos.prepend(combo);
    for (QComboBox *combo : qAsConst(combos)) {
        connect(combo, QOverload<int>::of(&QComboBox::activated), self, &WemPropertyDelegat::markEdited,
                Qt::UniqueConnection);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), self, &WemPropertyDelegat::markEdited,
                Qt::UniqueConnection);
        watched = true;
    }
    return watched;
}

void WemPropertyDelegat::markEdited()
{
    for (QObject *widget = sender(); widget; widget = widget->parent()) {
        if (widget->property(editedKey).isValid()) {
            widget->setProperty(editedKey, true);
            return;
        }
    }
}

void WemPropertyDelegat::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // An editor the user left as it was filled writes nothing. One with nothing to watch
    // (a dialog's button, which commits only when the dialog is accepted) writes.
    const QVariant edited = editor->property(editedKey);
    if (edited.isValid() && !edited.toBool())
        return;
    const PropEdt *item = PropertyEditorModel::itemOf(index);
    if (itemMakesEditor(item)) {
        // An editor that holds nothing to write (a colour text naming no colour, an
        // untouched password) leaves every object as it is.
        const QVariant value = item->editorData(editor);
        if (value.isValid())
            model->setData(index, value, Qt::EditRole);
        return;
    }
    const QVariant shown = index.data(Qt::EditRole);
    auto *numberEdit = qobject_cast<QLineEdit *>(editor);
    if (numberEdit && isNumber(shown)) {
        // A text that is no number writes nothing.
        const QVariant number = typedNumber(numberEdit->text(), shown.userType());
        if (number.isValid())
            model->setData(index, number, Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void WemPropertyDelegat::commitOpenEditor(QAbstractItemView *view)
{
    if (!view)
        return;
    // The editor the user works in stands on the current cell. A persistent one writes
    // only what the user entered, and the view keeps it open.
    const QModelIndex index = view->currentIndex();
    QWidget *editor = view->indexWidget(index);
    QAbstractItemDelegate *delegate = view->itemDelegate(index);
    if (!editor || !delegate)
        return;
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void WemPropertyDelegat::commit(QWidget *editor)
{
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void WemPropertyDelegat::rollback(QWidget *editor)
{
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}
