#pragma once

#include "visual/viscontainer.h"

#include <QColor>
#include <QFrame>
#include <QPoint>
#include <QSize>

// The frame of a panel; a released mouse button on its bare area activates the panel.
class VisPanelWidget : public QFrame
{
    Q_OBJECT
public:
    explicit VisPanelWidget(QWidget *parent = nullptr);

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A coloured frame on which child visuals lie at their own positions: a page of a
// mimic screen. Its geometry, frame and colour live in the frame.
class VisPanel : public VisContainer
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QSize minimumSize READ minimumSize WRITE setMinimumSize)
    Q_PROPERTY(QSize maximumSize READ maximumSize WRITE setMaximumSize)
    Q_PROPERTY(QFrame::Shadow shadow READ shadow WRITE setShadow)
    Q_PROPERTY(QFrame::Shape shape READ shape WRITE setShape)
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    Q_INVOKABLE explicit VisPanel(QObject *parent);
    Q_INVOKABLE VisPanel();
    ~VisPanel() override;

    VisPanelWidget *frame() const { return m_frame; }

    QPoint pos() const;
    QSize size() const;
    QSize minimumSize() const;
    QSize maximumSize() const;
    QFrame::Shadow shadow() const;
    QFrame::Shape shape() const;
    QColor color() const;

    bool isStructural() override;
    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;
    // The child's widget is put on the frame where it stands.
    Component *addChild(Component *child) override;
    void copyContentTo(Component *target) override;

public slots:
    void showMe() override;
    void setPos(QPoint pos);
    void setSize(QSize size);
    void setMinimumSize(QSize size);
    void setMaximumSize(QSize size);
    void setShadow(QFrame::Shadow shadow);
    void setShape(QFrame::Shape shape);
    void setColor(QColor color);

private:
    VisPanelWidget *m_frame;
    // As stored: the widget takes them within what it can show.
    QSize m_minimumSize{0, 0};
    QSize m_maximumSize{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};
