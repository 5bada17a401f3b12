#pragma once

#include "users/userexformdialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// "Правило": an access rule of a user (order, operations, work places, allowed), of a
// group (no work places) or a card confirmation (operations and work places only). The
// frame sets the mode right after construction.
class UserExUserRuleDlg : public UserExFormDialog
{
    Q_OBJECT
public:
    // The text of a rule kept out of the rights (ACCESS 2 and above).
    static QString inactiveText() { return QStringLiteral("не действует"); }

    explicit UserExUserRuleDlg(QWidget *parent = nullptr);

    // Group rules have no work places.
    void setGroupRuleMode();
    // Card confirmations have neither an order nor an allowed flag.
    void setCardRuleMode();

    // Any int: rules are ordered by the whole range of their order column.
    void setOrder(int order);
    void setExpression(const QString &expression);
    void setPlaces(const QString &places);
    // "нет" for 0 or less, otherwise "да".
    void setAllowed(int value);
    // For a rule whose stored access keeps it out of the rights: a third choice
    // "не действует", current, which gives that stored value back.
    void keepInactive(int accessValue);

    int order() const;
    QString expression() const;
    QString places() const;
    // 0 "нет", 1 "да", or the kept value of "не действует".
    int allowed() const;

    QSpinBox *orderBox() const { return m_order; }
    QLineEdit *expressionEdit() const { return m_expression; }
    QLineEdit *placesEdit() const { return m_places; }
    QComboBox *allowedChoice() const { return m_allowed; }

private:
    QSpinBox *m_order;
    QLineEdit *m_expression;
    QLineEdit *m_places;
    QComboBox *m_allowed;
    QLabel *m_orderLabel;
    QLabel *m_placesLabel;
    QLabel *m_allowedLabel;
};
