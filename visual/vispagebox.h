#pragma once

#include "visual/viscontainer.h"

class QStackedWidget;

// A stack of containers of which one is shown at a time; a visual that asks to be shown
// brings its page to the top. The order is the stack's, so the children cannot be
// reordered.
class VisPageBox : public VisContainer
{
    Q_OBJECT
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage)
public:
    Q_INVOKABLE explicit VisPageBox(QObject *parent = nullptr);

    QStackedWidget *stackedWidget() const { return m_stack; }

    int currentPage() const;
    void setCurrentPage(int index);

    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;
    // The child's widget becomes the last page of the stack.
    Component *addChild(Component *child) override;
    void moveChild(int from, int to) override;

public slots:
    void showChildComponent(VisBase *child) override;
    void refreshChildInfo(VisBase *child) override;

private:
    QStackedWidget *m_stack;
};
