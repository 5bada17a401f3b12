/*
 * Lays out the form for one parameter and copies values between its fields and a WemParameter. The
 * caller fills it with setParameter(), runs it, and after acceptance reads the result with
 * parameter(). The buttons only close the dialog, so a cancelled edit stays in the widgets and the
 * caller's parameter is untouched. The two multi-line fields hold one list entry per line.
 */
#include "propedit/extparameterdlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Stacks a caption over a field. The owner holds the label, while the returned layout has no
// parent until the caller adds it to another one, which then takes it over.
QVBoxLayout *labelled(QWidget *owner, const QString &caption, QWidget *field)
{
    auto *group = new QVBoxLayout;
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(2);
    group->addWidget(new QLabel(caption, owner));
    group->addWidget(field);
    return group;
}

QLabel *hint(QWidget *owner, const QString &text)
{
    auto *label = new QLabel(text, owner);
    // "<знак>" is part of the text, no markup.
    label->setTextFormat(Qt::PlainText);
    // Starts from the owner's font and goes one point down, so a 10 point dialog gets 9 point
    // hints.
    QFont font = owner->font();
    font.setPointSizeF(font.pointSizeF() - 1);
    label->setFont(font);
    return label;
}

} // namespace

ExtParameterDlg::ExtParameterDlg(QWidget *parent)
    : QDialog(parent)
    , m_name(new QLineEdit(this))
    , m_tagName(new QLineEdit(this))
    , m_transform(new QPlainTextEdit(this))
    , m_values(new QPlainTextEdit(this))
    , m_decimals(new QSpinBox(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    layout->addLayout(labelled(this, QStringLiteral("Описание параметра"), m_name));
    // Kept in a variable so that the hint can go into the same group, right under the field.
    QVBoxLayout *tag = labelled(this, QStringLiteral("Имя тега"), m_tagName);
    tag->addWidget(hint(this, QStringLiteral("Если имя тега отсутствует, то параметр будет являться заголовком группы")));
    layout->addLayout(tag);

    auto *grid = new QGridLayout;
    grid->setSpacing(3);
    // Column 0 holds the conversion steps and column 1 the enumeration; rows are caption, field
    // and hint, so both halves line up.
    grid->addWidget(new QLabel(QStringLiteral("Преобразование"), this), 0, 0);
    grid->addWidget(m_transform, 1, 0);
    grid->addWidget(hint(this, QStringLiteral("Формат: <знак> <значение> \nНа одной строке одна операция. \n"
                                              "Допустимые операции: * / + - b \nb <номер бита> - работа с битом \n"
                                              "(0-сброшен, 1-установлен)")),
                    2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Перечисление"), this), 0, 1);
    grid->addWidget(m_values, 1, 1);
    // Top alignment keeps this shorter hint next to its field, level with the first line of the
    // taller one on the left.
    grid->addWidget(hint(this, QStringLiteral("Формат: <значение>=<текст> \nНа одной строке один элемент.")), 2, 1,
                    Qt::AlignTop);
    layout->addLayout(grid);

    auto *decimals = new QHBoxLayout;
    decimals->setContentsMargins(0, 0, 0, 0);
    decimals->setSpacing(2);
    decimals->addWidget(new QLabel(QStringLiteral("Количество знаков после запятой:"), this));
    // The spin box clamps to this range: a parameter with 120 decimals is shown, and read back, as
    // 99.
    m_decimals->setRange(0, 99);
    m_decimals->setSingleStep(1);
    decimals->addWidget(m_decimals);
    decimals->addStretch();
    layout->addLayout(decimals);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    // Nothing is checked on acceptance, so malformed steps or lines reach the caller as typed.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    setWindowTitle(QStringLiteral("Редактор параметров"));
    setMinimumSize(400, 300);
}

void ExtParameterDlg::setParameter(WemParameter parameter)
{
    m_name->setText(parameter.name);
    m_tagName->setText(parameter.tagName);
    // Steps "* 2" and "+ 1" become two lines, which parameter() splits into the same two entries.
    // An entry that itself contains a line break would come back as two.
    m_transform->setPlainText(parameter.transform.join(QLatin1Char('\n')));
    m_values->setPlainText(parameter.values.join(QLatin1Char('\n')));
    m_decimals->setValue(parameter.decimals);
}

// Builds a new parameter from the fields at each call, with no trimming, so leading and trailing
// spaces are part of the result.
WemParameter ExtParameterDlg::parameter() const
{
    WemParameter parameter;
    parameter.name = m_name->text();
    parameter.tagName = m_tagName->text();
    // An empty field splits into one empty string, not into an empty list, so a parameter set with
    // no steps comes back with one empty step.
    parameter.transform = m_transform->toPlainText().split(QLatin1Char('\n'));
    parameter.values = m_values->toPlainText().split(QLatin1Char('\n'));
    parameter.decimals = m_decimals->value();
    return parameter;
}
