#pragma once

#include "core/wemlink.h"
#include "visual/visbase.h"
#include "visual/viscontrollerlink.h"
#include "visual/visscript.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

class EqButton;
class EqVarSet;
class ProcessController;

// A two-state push button whose state follows a button tag or a refresh script. A click
// asks the controller, then writes valSelected or valUnselected to the button tag, or
// runs the command script when the equipment is a variable set. The face is a generated
// gradient in the button's colours, or the engineer's style sheet. Scripts see "btn"
// (the push button) and "obj" (this visual).
class VisButtonExt : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QFont font READ font WRITE setFont STORED hasOwnFont)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QString textSelected READ textSelected WRITE setTextSelected)
    Q_PROPERTY(QString textUnselected READ textUnselected WRITE setTextUnselected)
    Q_PROPERTY(int valSelected READ valSelected WRITE setValSelected)
    Q_PROPERTY(int valUnselected READ valUnselected WRITE setValUnselected)
    Q_PROPERTY(bool checkable READ checkable WRITE setCheckable)
    Q_PROPERTY(WemLink equipment READ equipment WRITE setEquipment)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
    Q_PROPERTY(QString ctrlInfo READ ctrlInfo WRITE setCtrlInfo)
    Q_PROPERTY(QStringList cmdScript READ cmdScript WRITE setCmdScript)
    Q_PROPERTY(QStringList refreshScript READ refreshScript WRITE setRefreshScript)
    Q_PROPERTY(QStringList styleSheet READ styleSheet WRITE setStyleSheet)
public:
    Q_INVOKABLE explicit VisButtonExt(QObject *parent = nullptr);
    ~VisButtonExt() override;

    QPushButton *button() const { return m_button; }

    QPoint pos() const;
    QSize size() const;
    QFont font() const;
    // Whether the font was set on the widget: one it only inherits is not stored, so it
    // keeps following its parent.
    bool hasOwnFont() const;
    QColor textColor() const { return m_textColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    QString textSelected() const { return m_textSelected; }
    QString textUnselected() const { return m_textUnselected; }
    int valSelected() const { return m_valSelected; }
    int valUnselected() const { return m_valUnselected; }
    bool checkable() const;
    WemLink equipment() const { return m_equipmentLink; }
    void setEquipment(const WemLink &link) { m_equipmentLink = link; }
    WemLink controller() const { return m_controllerLink; }
    void setController(const WemLink &link) { m_controllerLink = link; }
    QString ctrlInfo() const { return m_ctrlInfo; }
    void setCtrlInfo(const QString &info) { m_ctrlInfo = info; }
    QStringList cmdScript() const { return m_cmdScript.lines(); }
    QStringList refreshScript() const { return m_refreshScript.lines(); }
    QStringList styleSheet() const { return m_styleSheet; }

    // The generated face for a background and a text colour.
    static QString generatedStyle(const QColor &background, const QColor &text);
    // Each of red, green and blue lowered by 28, down to 0.
    static QColor darker(const QColor &color);

    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;
    // Flag 2: the two captions; flag 6: the object name; then the linked equipment.
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    // Geometry, captions and links; not colours, values, scripts or the style sheet.
    void copyContentTo(Component *target) override;

public slots:
    void setPos(QPoint pos);
    void setSize(QSize size);
    QVariant getVar(int idx);
    void setVar(int idx, QVariant value);
    void setFont(QFont font);
    void setTextColor(QColor color);
    void setBackgroundColor(QColor color);
    void setTextSelected(QString text);
    void setTextUnselected(QString text);
    void setValSelected(int value) { m_valSelected = value; }
    void setValUnselected(int value) { m_valUnselected = value; }
    void setCheckable(bool on);
    void setCmdScript(QStringList lines) { m_cmdScript.setLines(lines); }
    void setRefreshScript(QStringList lines) { m_refreshScript.setLines(lines); }
    // Lines that join to nothing restore the generated face.
    void setStyleSheet(QStringList lines);

private slots:
    void refreshState();
    void clicked(bool checked);
    void toggled(bool checked);
    void setNewStyle();

private:
    QPointer<EqButton> m_buttonTag;
    QPointer<EqVarSet> m_varSet;
    VisControllerLink m_actionController;
    QPointer<QPushButton> m_button;
    QColor m_textColor{0, 0, 0};
    QColor m_backgroundColor{255, 255, 255};
    int m_valSelected = 1;
    int m_valUnselected = 0;
    QString m_textSelected;
    QString m_textUnselected;
    WemLink m_equipmentLink;
    WemLink m_controllerLink;
    QString m_ctrlInfo;
    // Both in the class's one engine.
    VisScript m_cmdScript;
    VisScript m_refreshScript;
    QStringList m_styleSheet;
    QPointer<ProcessController> m_processController;
};
