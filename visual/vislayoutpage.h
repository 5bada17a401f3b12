#pragma once

#include "visual/viscontainer.h"

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QWidget>

class QBoxLayout;

// The surface of a layout page: grey, growing in both directions, its children in a box
// layout. Like a tab page it reports clicks on the bare page and its showing.
class VisLayoutPageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VisLayoutPageWidget(QWidget *parent = nullptr);

    QBoxLayout *boxLayout() const { return m_layout; }

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QBoxLayout *m_layout;
};

// A page that lines its children up in a row or a column. The order is the layout's,
// so the children cannot be reordered.
class VisLayoutPage : public VisContainer
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QSize minimumSize READ minimumSize WRITE setMinimumSize)
    Q_PROPERTY(QSize maximumSize READ maximumSize WRITE setMaximumSize)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(bool isHorizontal READ isHorizontal WRITE setIsHorizontal)
    Q_PROPERTY(int spacing READ spacing WRITE setSpacing)
    Q_PROPERTY(int margin READ margin WRITE setMargin)
public:
    Q_INVOKABLE explicit VisLayoutPage(QObject *parent = nullptr);

    VisLayoutPageWidget *pageWidget() const { return m_page; }

    QPoint pos() const;
    QSize size() const;
    QSize minimumSize() const;
    QSize maximumSize() const;
    QColor color() const;
    void setColor(const QColor &color);
    bool isHorizontal() const;
    void setIsHorizontal(bool horizontal);
    int spacing() const;
    void setSpacing(int spacing);
    int margin() const;
    void setMargin(int margin);

    // The page's own look first, then the children.
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;
    // The child's widget goes to the end of the row or column.
    Component *addChild(Component *child) override;
    void moveChild(int from, int to) override;

public slots:
    void setPos(QPoint pos);
    void setSize(QSize size);
    void setMinimumSize(QSize size);
    void setMaximumSize(QSize size);

private:
    VisLayoutPageWidget *m_page;
    // As stored: the widget takes them within what it can show.
    QSize m_minimumSize{0, 0};
    QSize m_maximumSize{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};
