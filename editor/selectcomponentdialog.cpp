/*
 * Builds a modal list of component classes and turns the picked row into a meta-object. The static
 * entry point fills the list, runs the dialog and reads the result. OK and item activation store
 * the row's text in m_chosen before accepting, and selectedClass() looks that name up in the
 * registry. Cancel stores nothing.
 */
#include "editor/selectcomponentdialog.h"

#include "core/classregistry.h"
#include "core/component.h"
#include "core/wemmodal.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <memory>

namespace {

std::unique_ptr<QObject> scratchInstance(const QMetaObject *meta)
{
    // Null for a null meta, and also when the class has no invokable constructor without
    // arguments; callers must check.
    return std::unique_ptr<QObject>(meta ? meta->newInstance() : nullptr);
}

} // namespace

SelectComponentDialog::SelectComponentDialog(QWidget *parent)
    : QDialog(parent)
    , m_list(new QListWidget(this))
    , m_ok(new QPushButton(QStringLiteral("Ок"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SelectComponentDialog"));
    resize(289, 403);
    setModal(true);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_ok->setObjectName(QStringLiteral("pushButton"));
    m_cancel->setObjectName(QStringLiteral("pushButton_2"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    setWindowTitle(QStringLiteral("Выбор элементов"));
    // Binds the on_<object name>_<signal> slots, so the children must already carry the names set
    // above. Renaming one side alone leaves its button or list dead, with no compile error.
    QMetaObject::connectSlotsByName(this);
}

void SelectComponentDialog::fillClasses(const QMetaObject *parentClass)
{
    std::unique_ptr<QObject> parentObject = scratchInstance(parentClass);
    auto *parent = qobject_cast<Component *>(parentObject.get());
    // A null or non-Component class leaves the list and the window position untouched; from
    // selectComponentClass() the dialog then opens empty, and OK does nothing.
    if (!parent)
        return;
    m_list->clear();
    for (const QMetaObject *meta : componentClasses()) {
        std::unique_ptr<QObject> candidate = scratchInstance(meta);
        auto *child = qobject_cast<Component *>(candidate.get());
        if (child && parent->canAddChild(child) && child->canBeChildOf(parent, 1))
            m_list->addItem(QString::fromLatin1(meta->className()));
    }
    move(QCursor::pos());
}

const QMetaObject *SelectComponentDialog::selectedClass() const
{
    if (m_chosen.isEmpty())
        return nullptr;
    // The temporary Latin-1 bytes live until the call returns, so the pointer is valid only during
    // the lookup.
    return findComponentClass(m_chosen.toLatin1().constData());
}

const QMetaObject *SelectComponentDialog::selectComponentClass(const QMetaObject *parentClass)
{
    SelectComponentDialog dialog;
    dialog.fillClasses(parentClass);
    if (WemModal::exec(&dialog) != QDialog::Accepted)
        return nullptr;
    return dialog.selectedClass();
}

void SelectComponentDialog::on_pushButton_clicked()
{
    // Without a current row there is no class to read: the chooser stays open.
    QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    m_chosen = item->text();
    accept();
}

void SelectComponentDialog::on_pushButton_2_clicked()
{
    reject();
}

void SelectComponentDialog::on_listWidget_itemActivated(QListWidgetItem *item)
{
    if (!item)
        return;
    m_chosen = item->text();
    accept();
}
