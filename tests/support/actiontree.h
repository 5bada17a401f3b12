#pragma once

#include "core/wemaction.h"
#include "editor/comptreemodel.h"
#include "editor/comptreeselectionmodel.h"
#include "tests/support/testcomponents.h"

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
