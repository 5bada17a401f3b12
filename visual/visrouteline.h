#pragma once

#include "core/wemlink.h"
#include "visual/vislinebase.h"
#include "visual/visroutelinewdg.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QVariant>

class EqVarSet;

// A conveyor line coloured by the state of a route: at every refresh it reads variables
// 0 and 1 of its variable set and shows the work colour while they equal the work
// values, the normal colour otherwise (both read as 0 without a set). The normal values
// are kept for the project's sake; the colour depends on the work values alone. A click
// emits activated().
class VisRouteLine : public VisLineBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)
    Q_PROPERTY(QColor workColor READ workColor WRITE setWorkColor)
    Q_PROPERTY(QColor normColor READ normColor WRITE setNormColor)
    Q_PROPERTY(int lineWidth READ lineWidth WRITE setLineWidth)
    Q_PROPERTY(int centerV READ centerV WRITE setCenterV)
    Q_PROPERTY(VisLineBase::Option option READ option WRITE setOption)
    Q_PROPERTY(Qt::PenStyle style READ style WRITE setStyle)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool autoFillBackground READ autoFillBackground WRITE setAutoFillBackground)
    Q_PROPERTY(WemLink wemLink READ wemLink WRITE setWemLink)
    Q_PROPERTY(int iStateNorm1 READ iStateNorm1 WRITE setStateNorm1)
    Q_PROPERTY(int iStateNorm2 READ iStateNorm2 WRITE setStateNorm2)
    Q_PROPERTY(int iStateWork1 READ iStateWork1 WRITE setStateWork1)
    Q_PROPERTY(int iStateWork2 READ iStateWork2 WRITE setStateWork2)
public:
    Q_INVOKABLE explicit VisRouteLine(QObject *parent = nullptr);

    VisRouteLineWdg *lineWidget() const { return m_widget; }

    QColor workColor() const { return m_workColor; }
    QColor normColor() const { return m_normColor; }

    // Registers for the refresh, the base start, then resolves the variable set.
    void start(ProcessController *controller) override;
    bool canBeChildOf(Component *parent, int mode) override;
    // The link, the figure, the colours and the four state values; no children.
    void copyContentTo(Component *target) override;

public slots:
    void refreshState();
    void show();
    void hide();
    void setNormColor(QColor color) { m_normColor = color; }
    void setWorkColor(QColor color) { m_workColor = color; }
    void setWemLink(WemLink link) { m_link = link; }
    WemLink wemLink() const { return m_link; }
    // A variable of the resolved set; 0 without one or outside it.
    QVariant getVar(int idx);
    int iStateNorm1() const { return m_norm1; }
    int iStateNorm2() const { return m_norm2; }
    int iStateWork1() const { return m_work1; }
    int iStateWork2() const { return m_work2; }
    void setStateNorm1(int value) { m_norm1 = value; }
    void setStateNorm2(int value) { m_norm2 = value; }
    void setStateWork1(int value) { m_work1 = value; }
    void setStateWork2(int value) { m_work2 = value; }

private:
    QPointer<VisRouteLineWdg> m_widget;
    QColor m_workColor{107, 255, 51};
    QColor m_normColor{Qt::white};
    WemLink m_link;
    QPointer<EqVarSet> m_varSet;
    int m_norm1 = 0;
    int m_norm2 = 0;
    int m_work1 = 1;
    int m_work2 = 1;
};
