/*
 * Supplies what the settings panels share: the title, its copying and the look of table headings.
 * The page hooks do nothing here, so a panel overrides only those it needs.
 */
#include "admin/visaepanel.h"

#include <QTableWidgetItem>

VisAEPanel::VisAEPanel(QObject *parent)
    : Component(parent)
{
}

void VisAEPanel::copyContentTo(Component *target)
{
    Component::copyContentTo(target);
    // The title goes through the setter, so the target emits titleChanged when its text differs.
    if (auto *other = qobject_cast<VisAEPanel *>(target))
        other->setTitle(title());
}

QWidget *VisAEPanel::createWidget()
{
    return nullptr;
}

void VisAEPanel::leavePanel()
{
}

void VisAEPanel::setTitle(const QString &title)
{
    // An equal title returns early, so titleChanged is emitted only for a real change.
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

QTableWidgetItem *VisAEPanel::headingItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    QFont font = item->font();
    font.setWeight(75);
    item->setFont(font);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}
