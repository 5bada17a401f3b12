/*
 * Edits one rule through a form whose rows are built once and then partly hidden to suit the kind
 * of rule. The setters load values into the widgets and the getters read them from there, so a
 * hidden row still returns whatever its widget holds. The allowed choice carries its number as
 * item data, which lets a third entry preserve an access value other than 0 and 1.
 */
#include "users/userexuserruledlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <limits>

UserExUserRuleDlg::UserExUserRuleDlg(QWidget *parent)
    : UserExFormDialog(QStringLiteral("Правило"), parent)
    , m_order(new QSpinBox(this))
    , m_expression(new QLineEdit(this))
    , m_places(new QLineEdit(this))
    , m_allowed(new QComboBox(this))
{
    // The order column is an integer; a narrower box would silently clamp a stored order
    // on save and so reorder the rules.
    m_order->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    m_order->setValue(0);
    m_allowed->addItem(QStringLiteral("нет"), 0);
    m_allowed->addItem(QStringLiteral("да"), 1);
    m_allowed->setCurrentIndex(0);
    m_orderLabel = addRow(0, QStringLiteral("№"), m_order);
    addRow(1, QStringLiteral("Выражение"), m_expression);
    m_placesLabel = addRow(2, QStringLiteral("Рабочее место"), m_places);
    m_allowedLabel = addRow(3, QStringLiteral("Разрешено"), m_allowed);
    finishLayout();
}

void UserExUserRuleDlg::setGroupRuleMode()
{
    hideRows({m_placesLabel, m_places});
}

void UserExUserRuleDlg::setCardRuleMode()
{
    hideRows({m_orderLabel, m_order, m_allowedLabel, m_allowed});
}

void UserExUserRuleDlg::setOrder(int order)
{
    m_order->setValue(order);
}

void UserExUserRuleDlg::setExpression(const QString &expression)
{
    m_expression->setText(expression);
}

void UserExUserRuleDlg::setPlaces(const QString &places)
{
    m_places->setText(places);
}

void UserExUserRuleDlg::setAllowed(int value)
{
    // Any positive value selects "да", so setAllowed(2) makes allowed() return 1; a value to be
    // preserved goes through keepInactive().
    m_allowed->setCurrentIndex(value <= 0 ? 0 : 1);
}

void UserExUserRuleDlg::keepInactive(int accessValue)
{
    // The third entry is added once and then reused: after keepInactive(2) and keepInactive(5)
    // there are still three entries and allowed() returns 5.
    if (m_allowed->count() < 3)
        m_allowed->addItem(inactiveText(), accessValue);
    else
        m_allowed->setItemData(2, accessValue);
    m_allowed->setCurrentIndex(2);
}

int UserExUserRuleDlg::order() const
{
    return m_order->value();
}

QString UserExUserRuleDlg::expression() const
{
    return m_expression->text();
}

QString UserExUserRuleDlg::places() const
{
    return m_places->text();
}

int UserExUserRuleDlg::allowed() const
{
    return m_allowed->currentData().toInt();
}
