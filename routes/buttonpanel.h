#pragma once

#include <QWidget>

class QHBoxLayout;
class QPushButton;

// The row of buttons "Добавить", "Удалить", "Обновить", "Применить" of a route table. It
// builds them into its parent, not into itself: the layout goes on the parent and the
// buttons are the parent's children. The owner connects the buttons and may rename them.
class ButtonPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ButtonPanel(QWidget *parent);
    ~ButtonPanel() override;

    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnRefr = nullptr;
    QPushButton *btnAccept = nullptr;
};
