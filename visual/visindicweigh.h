#pragma once

#include "visual/visframedlabel.h"
#include "visual/visindicatorbase.h"

// The widget of the weighing-block indicator: right-aligned "0.0" on teal.
class VisIndicWeighWdg : public VisFramedLabel
{
    Q_OBJECT
public:
    explicit VisIndicWeighWdg(QWidget *parent = nullptr);
};

// What a weighing block reports through a variable set: its weight (variable 0, in
// thousandths), its run state (variable 1) or its counter (variables 5 and 4, the high
// and the low word, in thousandths), red while it has no link (variable 3 above 0) or is
// in alarm (its alarm code, variable 2, appended). A click opens the parameter set.
class VisIndicWeigh : public VisIndicatorBase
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
    Q_PROPERTY(ShowOptions options READ options WRITE setOptions)
    Q_PROPERTY(WemLink eqVarSet READ eqVarSet WRITE setEqVarSet)
    Q_PROPERTY(WemLink eqParameters READ eqParameters WRITE setEqParameters)
    Q_PROPERTY(int parameterIndex READ parameterIndex WRITE setParameterIndex)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
    Q_PROPERTY(QString ctrlInfo READ ctrlInfo WRITE setCtrlInfo)
public:
    enum ShowOptions {
        Output = 0,    // the weight
        State = 1,     // the run state
        WeightCnt = 2, // the counter
    };
    Q_ENUM(ShowOptions)

    Q_INVOKABLE explicit VisIndicWeigh(QObject *parent = nullptr);

    ShowOptions options() const { return m_options; }

    // To another weighing-block indicator: everything but the text.
    void copyContentTo(Component *target) override;

signals:
    // For the stored actions; of them only textChanged() is emitted, by the refresh,
    // each time it sets a text.
    void textChanged();
    void posChanged();
    void sizeChanged();
    void fontChanged();
    void textColorChanged();
    void backgroundColorChanged();
    void autoFillBackgroundChanged();
    void shadowChanged();
    void shapeChanged();
    void alignmentChanged();
    void eqVarSetChanged();
    void optionsChanged();
    void eqParametersChanged();
    void parameterIndexChanged();
    void controllerChanged();
    void ctrlInfoChanged();

public slots:
    void refreshState() override;
    void setText(QString text) { setWidgetText(text); }
    void setEqVarSet(WemLink link) { setVarSetLink(link); }
    void setOptions(ShowOptions options) { m_options = options; }

private:
    // The text, followed by textChanged(); the background unless it is invalid.
    void showText(const QString &text, const QColor &background);

    ShowOptions m_options = State;
};
