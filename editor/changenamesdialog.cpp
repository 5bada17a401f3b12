/*
 * Asks for a search text and a replacement, and holds the routine that applies such a pair to
 * object names. The dialog renames nothing itself: it only returns the two texts, and
 * replaceInComponentNames does the work on one object or a whole component subtree.
 */
#include "editor/changenamesdialog.h"

#include "core/component.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

ChangeNamesDialog::ChangeNamesDialog(QWidget *parent)
    : QDialog(parent)
    , m_find(new QLineEdit(this))
    , m_replace(new QLineEdit(this))
    , m_apply(new QPushButton(QStringLiteral("Применить"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Искать"), this), 0, 0);
    grid->addWidget(m_find, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Заменить на"), this), 1, 0);
    grid->addWidget(m_replace, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(150, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(m_apply, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString ChangeNamesDialog::findText() const
{
    return m_find->text();
}

QString ChangeNamesDialog::replaceText() const
{
    return m_replace->text();
}

void replaceInComponentNames(QObject *object, const QString &baseName, const QString &findText,
                             const QString &replaceText, bool recursive)
{
    // An empty search text would match between all characters of a name, so it changes nothing.
    // The replacement must be fit for a component name, even when the object is not a component.
    if (!object || findText.isEmpty() || !Component::canStandInName(replaceText))
        return;
    auto *component = qobject_cast<Component *>(object);
    // Children are renamed before their parent. They get an empty base name, so each starts from
    // its own name; baseName serves the top object alone.
    if (recursive && component)
        for (int i = 0; i < component->childCount(); ++i)
            replaceInComponentNames(component->child(i), QString(), findText, replaceText, true);
    QString name = baseName.isEmpty() ? object->objectName() : baseName;
    // Every occurrence is replaced, case-sensitively: "pump_Pump_pump" with "pump" to "fan"
    // becomes "fan_Pump_fan".
    name.replace(findText, replaceText, Qt::CaseSensitive);
    // Components go through rename, which is asked to resolve a name clash by making the name
    // unique; a plain object simply takes the name.
    if (component)
        component->rename(name, Component::NameClash::MakeUnique);
    else
        object->setObjectName(name);
}
