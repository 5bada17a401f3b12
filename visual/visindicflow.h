#pragma once

#include "visual/visframedlabel.h"
#include "visual/visindicatorbase.h"

// The widget of the flow indicator: right-aligned "0.0" on teal.
class VisIndicFlowWdg : public VisFramedLabel
{
    Q_OBJECT
public:
    explicit VisIndicFlowWdg(QWidget *parent = nullptr);
};

// The current value of a flow meter read through a variable set, red with a short code
// while the meter has no link (variable 4 above 0) or reports an error (variable 3 above
// 0): "ErrCon", "Err-" and the error code, or "St-" and its state (variable 2). A click
// opens the parameter set.
class VisIndicFlow : public VisIndicatorBase
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QFont font READ font WRITE setFont STORED hasOwnFont)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool autoFillBackground READ autoFillBackground WRITE setAutoFillBackground)
    Q_PROPERTY(QFrame::Shadow shadow READ shadow WRITE setShadow)
    Q_PROPERTY(QFrame::Shape shape READ shape WRITE setShape)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(WemLink eqVarSet READ eqVarSet WRITE setEqVarSet)
    Q_PROPERTY(int valueIndex READ valueIndex WRITE setValueIndex)
    Q_PROPERTY(ShowOptions options READ options WRITE setOptions)
    Q_PROPERTY(WemLink eqParameters READ eqParameters WRITE setEqParameters)
    Q_PROPERTY(int parameterIndex READ parameterIndex WRITE setParameterIndex)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
    Q_PROPERTY(QString ctrlInfo READ ctrlInfo WRITE setCtrlInfo)
public:
    // What shows while the meter reports an error.
    enum ShowOptions {
        State = 0,
        ErrorCode = 1,
    };
    Q_ENUM(ShowOptions)

    Q_INVOKABLE explicit VisIndicFlow(QObject *parent = nullptr);

    int valueIndex() const { return m_valueIndex; }
    ShowOptions options() const { return m_options; }

    // To another flow indicator: everything but the text.
    void copyContentTo(Component *target) override;

public slots:
    void refreshState() override;
    void setText(QString text) { setWidgetText(text); }
    void setEqVarSet(WemLink link) { setVarSetLink(link); }
    void setValueIndex(int index) { m_valueIndex = index; }
    void setOptions(ShowOptions options) { m_options = options; }

private:
    int m_valueIndex = 0;
    ShowOptions m_options = State;
};
