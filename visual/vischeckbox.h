#pragma once

#include "visual/visvarinputbase.h"

#include <QCheckBox>

// The check box of a VisCheckBox: it reports the operator's ticks, not the ones the
// refresh makes.
class VisCheckBoxWdg : public QCheckBox
{
    Q_OBJECT
public:
    explicit VisCheckBoxWdg(QWidget *parent = nullptr);

    // Shows the state without reporting it; nothing when it is shown already.
    void showValue(bool checked);

signals:
    void sendNewValue(bool arg);

public slots:
    void valueChanged(bool arg);

private:
    bool m_ownChange = false;
};

// A check box on one variable: ticked writes 1, cleared writes 0, after the controller's
// doAction agrees. The refresh ticks it while the variable is above 0.
// The script sees "cbx".
class VisCheckBox : public VisVarInputBase
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QFont font READ font WRITE setFont STORED hasOwnFont)
    Q_PROPERTY(QStringList script READ script WRITE setScript)
    Q_PROPERTY(WemLink eqVarSet READ eqVarSet WRITE setEqVarSet)
    Q_PROPERTY(int varIndex READ varIndex WRITE setVarIndex)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
    Q_PROPERTY(QString ctrlInfo READ ctrlInfo WRITE setCtrlInfo)
public:
    Q_INVOKABLE explicit VisCheckBox(QObject *parent = nullptr);

    VisCheckBoxWdg *checkWdg() const { return m_check; }
    QString text() const;
    bool isChecked() const;

    void copyContentTo(Component *target) override;

public slots:
    void setText(QString text);
    void setNewValue(bool arg);

protected:
    QStringList captionTexts() const override { return {text()}; }
    void showValue(int value) override;

private:
    QPointer<VisCheckBoxWdg> m_check;
};
