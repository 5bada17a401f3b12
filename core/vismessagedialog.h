#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QHBoxLayout;
class QLabel;
class QShowEvent;

// The program's own message window: a large bold text beside an icon of the message
// kind, the buttons the kind needs, centred over the window it concerns.
class VisMessageDialog : public QDialog
{
    Q_OBJECT
public:
    // Icon kinds.
    enum Kind { InfoKind = 1, WarningKind = 2, AlarmKind = 3, QueryKind = 4 };
    // Button flags; several in one call are added in the order stretch, OK, Cancel, Yes, No.
    enum ButtonFlag { Stretch = 2, CancelButton = 4, OkButton = 8, YesButton = 16, NoButton = 32 };
    // Results; closing the window any other way gives 0 as well.
    enum Result { ResultCancel = 0, ResultOk = 1, ResultYes = 2, ResultNo = 3 };

    explicit VisMessageDialog(QWidget *parent = nullptr);

    void setIcon(int kind);
    void setButtons(int flags);

    // Each runs a new dialog modally and returns the button pressed (see Result).
    static int info(QString text, QString title, QWidget *parent = nullptr);
    static int warning(QString text, QString title, QWidget *parent = nullptr);
    static int alarm(QString text, QString title, QWidget *parent = nullptr);
    // "Да" gives 2, "Нет" 3.
    static int query(QString text, QString title, QWidget *parent = nullptr);

public slots:
    void clickedOk();
    void clickedCancel();
    void clickedYes();
    void clickedNo();

protected:
    void showEvent(QShowEvent *event) override;

private:
    static int run(int kind, const QString &text, const QString &title, QWidget *parent);

    QLabel *m_iconLabel = nullptr;
    QLabel *m_textLabel = nullptr;
    QHBoxLayout *m_buttonLayout = nullptr;
    QPointer<QWidget> m_placementWidget;
};
