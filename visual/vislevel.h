#pragma once

#include "core/wemlink.h"
#include "visual/visbase.h"
#include "visual/vislevelwdg.h"
#include "visual/visscript.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QVariant>

class EqParameters;
class EqVarSet;

// A fill level as a vertical bar. It has no value source of its own: its script ("lbl"
// the bar, "obj" the visual) sets the percentage and the colours at every refresh, from
// a variable of the linked variable set or a value of the parameter set. A click emits
// activated().
class VisLevel : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(int percent READ percent WRITE setPercent)
    Q_PROPERTY(QColor levelColor READ levelColor WRITE setLevelColor)
    Q_PROPERTY(QColor frameColor READ frameColor WRITE setFrameColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool autoFillBackground READ autoFillBackground WRITE setAutoFillBackground)
    Q_PROPERTY(QStringList script READ script WRITE setScript)
    Q_PROPERTY(WemLink eqVarSet READ eqVarSet WRITE setEqVarSet)
    Q_PROPERTY(WemLink eqParameters READ eqParameters WRITE setEqParameters)
public:
    Q_INVOKABLE explicit VisLevel(QObject *parent = nullptr);
    ~VisLevel() override;

    VisLevelWdg *levelWdg() const { return m_widget; }

    QPoint pos() const;
    QSize size() const;
    int percent() const;
    QColor levelColor() const;
    QColor frameColor() const;
    QColor backgroundColor() const;
    bool autoFillBackground() const;
    QStringList script() const { return m_script.lines(); }
    WemLink eqVarSet() const { return m_varSetLink; }
    WemLink eqParameters() const { return m_parametersLink; }

    // Registers for the refresh, the base start, the links, then the script.
    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;
    // Geometry, colours, percentage, script and links; not children or actions.
    void copyContentTo(Component *target) override;

public slots:
    // Runs the script.
    void refreshState();
    void setPos(QPoint pos);
    void setSize(QSize size);
    void setScript(QStringList lines) { m_script.setLines(lines); }
    QVariant getVar(int idx);
    QVariant getParameterValue(int idx);
    void setLevelColor(QColor color);
    void setFrameColor(QColor color);
    void setPercent(int percent);
    void setBackgroundColor(QColor color);
    void show();
    void hide();
    void setAutoFillBackground(bool on);
    void setEqVarSet(WemLink link) { m_varSetLink = link; }
    void setEqParameters(WemLink link) { m_parametersLink = link; }

private:
    QPointer<VisLevelWdg> m_widget;
    VisScript m_script;
    WemLink m_varSetLink;
    QPointer<EqVarSet> m_varSet;
    WemLink m_parametersLink;
    QPointer<EqParameters> m_parameters;
};
