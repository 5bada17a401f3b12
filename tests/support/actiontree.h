#pragma once

#include "core/wemaction.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "tests/support/testcomponents.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QWidget>

// A small project tree of test components under a component tree model and its selection
// model, as the editor holds them:
//   Root
//     A (A1)
//     B
//     C
struct ActionTree
{
    TestComponent root;
    TestComponent *a;
    TestComponent *a1;
    TestComponent *b;
    TestComponent *c;
    CompTreeModel model;
    CompTreeSelectionModel selection{&model};

    ActionTree()
    {
        root.setObjectName(QStringLiteral("Root"));
        a = add(&root, "A");
        a1 = add(a, "A1");
        b = add(&root, "B");
        c = add(&root, "C");
        model.setRoot(&root);
    }
    ~ActionTree() { model.setRoot(nullptr); }

    static TestComponent *add(Component *parent, const char *name)
    {
        auto *child = new TestComponent;
        child->setObjectName(QString::fromLatin1(name));
        parent->addChild(child);
        return child;
    }
    // Stores an action on the sender; null when the sender refuses it.
    static WemAction *store(Component *sender, const QString &signal, QObject *receiver, const QString &slot)
    {
        auto *action = new WemAction;
        action->setSignal(signal);
        action->setSlot(slot);
        action->setReceiver(receiver);
        if (sender->addAction(action))
            return action;
        delete action;
        return nullptr;
    }
    // Makes the component current and the only selected one.
    void choose(Component *component)
    {
        selection.setCurrentComponent(component, QItemSelectionModel::ClearAndSelect);
    }
    QModelIndex indexOf(Component *component) const { return componentIndex(&model, component); }
};

// Reading the lists of the actions dialogs as the user sees them.
namespace actiontree {

// The texts of the rows under the parent (the top level when invalid).
inline QStringList rowTexts(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(parent); ++row)
        texts << model->index(row, 0, parent).data().toString();
    return texts;
}

// The row of that text under the parent; invalid when there is none.
inline QModelIndex rowOf(const QAbstractItemModel *model, const QString &text, const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row)
        if (model->index(row, 0, parent).data().toString() == text)
            return model->index(row, 0, parent);
    return QModelIndex();
}

inline QPushButton *button(QWidget *widget, const QString &text)
{
    for (QPushButton *b : widget->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace actiontree
