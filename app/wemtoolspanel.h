#pragma once

#include "visual/viscontainer.h"

#include <QSize>
#include <QWidget>

class QFrame;
class QHBoxLayout;

// A raised strip 40 pixels high in which child visuals stand side by side in child
// order: a tool bar of buttons, labels and indicators.
class WemToolsPanel : public VisContainer
{
    Q_OBJECT
    Q_PROPERTY(QSize minimumSize READ minimumSize WRITE setMinimumSize)
    Q_PROPERTY(QSize maximumSize READ maximumSize WRITE setMaximumSize)
public:
    Q_INVOKABLE explicit WemToolsPanel(QObject *parent);
    Q_INVOKABLE WemToolsPanel();
    ~WemToolsPanel() override;

    QFrame *strip() const { return m_strip; }
    QSize minimumSize() const;
    QSize maximumSize() const;

    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;
    Component *addChild(Component *child) override;
    void moveChild(int from, int to) override;
    void copyContentTo(Component *target) override;

public slots:
    void setMinimumSize(QSize size);
    void setMaximumSize(QSize size);

private:
    QFrame *m_strip;
    QHBoxLayout *m_layout;
    // As stored: the widget takes them within what it can show.
    QSize m_minimumSize{0, 0};
    QSize m_maximumSize{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};
