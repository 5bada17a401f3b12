/*
 * Routes a click into variable writes and the variables back into the mark. The widget turns
 * clicked() into sendCommand(true), which reaches setChecked(); that writes the variables and
 * leaves the mark alone. showValue() later sets the mark from the value it is given.
 */
#include "visual/visradiobutton.h"

VisRadioButtonWdg::VisRadioButtonWdg(QWidget *parent)
    : QRadioButton(parent)
{
    // Auto-exclusive is Qt's default for radio buttons; left on, Qt would uncheck siblings of the
    // same parent widget by itself.
    setAutoExclusive(false);
    // clicked() is not emitted by a programmatic setChecked(), so a mark set in showValue() never
    // comes back as a command.
    connect(this, &QRadioButton::clicked, this, &VisRadioButtonWdg::sendActive);
}

void VisRadioButtonWdg::setText(const QString &text)
{
    QRadioButton::setText(m_caption.set(text));
}

VisRadioButton::VisRadioButton(QObject *parent)
    : VisVarInputBase(new VisRadioButtonWdg, QStringLiteral("rbtn"), parent)
{
    m_radio = static_cast<VisRadioButtonWdg *>(widget());
    connect(m_radio, &VisRadioButtonWdg::sendCommand, this, &VisRadioButton::setChecked);
}

QString VisRadioButton::text() const
{
    return m_radio ? m_radio->text() : QString();
}

void VisRadioButton::setText(QString text)
{
    if (m_radio)
        m_radio->setText(text);
}

void VisRadioButton::showValue(int value)
{
    const bool checked = value > 0;
    if (m_radio && m_radio->isChecked() != checked)
        m_radio->setChecked(checked);
}

void VisRadioButton::setChecked(bool checked)
{
    // This branch also ends the recursion: the loop below calls setChecked(false) on the siblings,
    // and each stops here without visiting its own siblings.
    if (!checked) {
        setVar(varIndex(), 0);
        return;
    }
    UserActionParams params;
    const QStringList fields = ctrlFields(params);
    params.insert(2, field(fields, 2, QStringLiteral("Вкл")));
    if (!field(fields, 3).isEmpty())
        params.insert(3, field(fields, 3));
    // A refusal leaves every variable as it was; the mark Qt has already moved is corrected when
    // showValue() next runs.
    if (!controllerAgrees(ConfirmThenDone, params))
        return;
    setVar(varIndex(), 1);
    Component *parentComponent = qobject_cast<Component *>(parent());
    if (!parentComponent)
        return;
    for (int i = 0; i < parentComponent->childCount(); ++i) {
        auto *sibling = qobject_cast<VisRadioButton *>(parentComponent->child(i));
        if (sibling && sibling != this)
            sibling->setChecked(false);
    }
}

void VisRadioButton::copyContentTo(Component *target)
{
    auto *copy = qobject_cast<VisRadioButton *>(target);
    if (!copy)
        return;
    copy->setText(text());
    copyInputTo(copy);
}
