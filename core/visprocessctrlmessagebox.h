#pragma once

#include <QFrame>
#include <QString>

class QLabel;

// The red frameless box in which the running project shows the process controller's
// state texts over its screen.
class VisProcessCtrlMessageBox : public QFrame
{
    Q_OBJECT
public:
    explicit VisProcessCtrlMessageBox(QWidget *parent = nullptr);

    QString title() const;
    QString text() const;

    // Both resize the box to fit its texts. The texts name the project's and the
    // database's routes and devices: the box shows them within the display bound, and
    // title() and text() give what it shows. The title also names the box's window.
    void setTitle(QString text);
    void setText(QString text);

private:
    QLabel *m_titleLabel = nullptr;
    QLabel *m_textLabel = nullptr;
};
