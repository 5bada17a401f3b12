#pragma once

#include "visual/viscontainer.h"

#include <QColor>
#include <QWidget>

// The surface of a tab page. It reports a click on the bare page and its own showing, so
// that open pop-up panels can close when the operator turns to another page.
class VisTabPageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VisTabPageWidget(const QColor &color, QWidget *parent = nullptr);

signals:
    void activated();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
};

// A free drawing page of a tab set: units, lines and labels lie on it at their own
// positions.
class VisTabPage : public VisContainer
{
    Q_OBJECT
    Q_PROPERTY(bool tabVisible READ tabVisible WRITE setTabVisible)
    Q_PROPERTY(QColor bgTabColor READ bgTabColor WRITE setBgTabColor)
public:
    Q_INVOKABLE explicit VisTabPage(QObject *parent = nullptr);

    VisTabPageWidget *pageWidget() const { return m_page; }

    // Whether the page keeps its tab at run time.
    bool tabVisible() const { return m_tabVisible; }
    void setTabVisible(bool visible) { m_tabVisible = visible; }
    QColor bgTabColor() const;
    void setBgTabColor(const QColor &color);

    bool isStructural() override;
    // A work place that hides the page takes its tab away; outside a tab set the page is
    // hidden.
    void applyPlaceMode(int mode) override;
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;
    // The child's widget is put on the page where it stands.
    Component *addChild(Component *child) override;

private:
    VisTabPageWidget *m_page;
    bool m_tabVisible = true;
};
