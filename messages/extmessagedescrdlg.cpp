/*
 * Edits one message description in a form. The caller fills it with setMessageDescription(), runs
 * the dialog and reads the result with messageDescription(). The form never changes the caller's
 * object: the description is passed by value and a new one is built from the fields on each read.
 */
#include "messages/extmessagedescrdlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

// The number of condition kinds a description knows.
constexpr int ruleCount = 6;

// Puts a caption above a field. The returned layout has no parent yet, so the caller must add it
// to another layout, which then owns it.
QVBoxLayout *labelled(const QString &caption, QWidget *field, QWidget *parent)
{
    auto *box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    box->addWidget(new QLabel(caption, parent));
    box->addWidget(field);
    return box;
}

} // namespace

ExtMessageDescrDlg::ExtMessageDescrDlg(QWidget *parent)
    : QDialog(parent)
    , m_text(new QLineEdit(this))
    , m_tagName(new QLineEdit(this))
    , m_rule(new QComboBox(this))
    , m_value(new QSpinBox(this))
{
    // Entries are added in rule order, so the combo index is the rule number itself and needs no
    // mapping in either direction.
    for (int rule = 0; rule < ruleCount; ++rule)
        m_rule->addItem(WemMessageDescription::ruleName(rule));
    // A value is a signed 32-bit int, and a bit mask may use the sign bit.
    m_value->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());

    auto *condition = new QHBoxLayout;
    condition->setContentsMargins(0, 0, 0, 0);
    condition->setSpacing(5);
    condition->addWidget(new QLabel(QStringLiteral("Условие"), this));
    condition->addWidget(m_rule);
    condition->addStretch();
    condition->addWidget(new QLabel(QStringLiteral("Значение"), this));
    condition->addWidget(m_value);
    condition->addStretch();

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    // The buttons set nothing but the dialog's result, so the caller must check for Accepted
    // before it takes the fields.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(labelled(QStringLiteral("Текст сообщения"), m_text, this));
    layout->addLayout(labelled(QStringLiteral("Имя тега"), m_tagName, this));
    layout->addLayout(condition);
    layout->addStretch();
    layout->addLayout(buttons);

    setWindowTitle(QStringLiteral("Редактор сообщений"));
    resize(400, 300);
    // This replaces the height of 300 set just above with the height the layout asks for; the
    // width of 400 can still be changed by the user.
    setFixedHeight(sizeHint().height());
}

void ExtMessageDescrDlg::setMessageDescription(WemMessageDescription msgd)
{
    m_text->setText(msgd.text);
    m_tagName->setText(msgd.tagName);
    // A rule outside 0 to 5 selects nothing. Rule 7, for example, becomes index -1 and is read
    // back as -1, so the original number is not kept.
    m_rule->setCurrentIndex(msgd.rule >= 0 && msgd.rule < ruleCount ? msgd.rule : -1);
    // The spin box spans the whole int range, so no value is clamped here.
    m_value->setValue(msgd.value);
}

WemMessageDescription ExtMessageDescrDlg::messageDescription() const
{
    WemMessageDescription msgd;
    msgd.text = m_text->text();
    msgd.tagName = m_tagName->text();
    msgd.rule = m_rule->currentIndex();
    msgd.value = m_value->value();
    return msgd;
}
