#pragma once

#include "core/numbertext.h"
#include "equipment/eqmdta.h"
#include "visual/visframedlabel.h"
#include "visual/visindicatorbase.h"
#include "visual/visscript.h"

#include <QStringList>


// The widget of the scripted indicator: right-aligned "0.0" on teal.
class VisIndicatorWdg : public VisFramedLabel
{
    Q_OBJECT
public:
    explicit VisIndicatorWdg(QWidget *parent = nullptr);
};

// The scripted indicator: its script ("lbl" the widget, "obj" the indicator) runs at
// every refresh; bound to an analog sensor it shows the sensor's value with the sensor's
// decimals over whatever text the script set. A click opens the parameter set (the
// indicator activation without messages).
class VisIndicator : public VisIndicatorBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QFont font READ font WRITE setFont STORED hasOwnFont)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool autoFillBackground READ autoFillBackground WRITE setAutoFillBackground)
    Q_PROPERTY(QFrame::Shadow shadow READ shadow WRITE setShadow)
    Q_PROPERTY(QFrame::Shape shape READ shape WRITE setShape)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(QStringList script READ script WRITE setScript)
    Q_PROPERTY(WemLink equipment READ equipment WRITE setEquipment)
    Q_PROPERTY(WemLink eqParameters READ eqParameters WRITE setEqParameters)
    Q_PROPERTY(int parameterIndex READ parameterIndex WRITE setParameterIndex)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
    Q_PROPERTY(QString ctrlInfo READ ctrlInfo WRITE setCtrlInfo)
public:
    Q_INVOKABLE explicit VisIndicator(QObject *parent = nullptr);

    QStringList script() const { return m_script.lines(); }
    const VisScript &scriptRunner() const { return m_script; }
    // A variable set (read by getVar) or an analog sensor (shown).
    WemLink equipment() const { return eqVarSet(); }
    EqMDTA *sensor() const;

    // The base start, the sensor, then the script.
    void start(ProcessController *controller) override;
    void workStop() override;
    // The name part is also replaced in ctrlInfo.
    void replaceInName(const QString &from, const QString &to, int flags) override;
    // Flag 6 the object name; then the linked equipment and the parameter set.
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    // To another indicator: the frame without the text, the script and the links.
    void copyContentTo(Component *target) override;

public slots:
    void refreshState() override;
    void setScript(QStringList lines) { m_script.setLines(lines); }
    void setEquipment(WemLink link) { setVarSetLink(link); }
    QString FloatToStr(double v, int prec) { return numbertext::fixed(v, prec); }

private:
    VisScript m_script;
    QPointer<EqMDTA> m_sensor;
};
