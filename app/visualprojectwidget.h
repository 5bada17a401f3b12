#pragma once

#include <QWidget>

class QCloseEvent;
class QKeyEvent;

// The top-level window of a run-time project: its screens lie one below the other. While
// the project runs the window does not close by itself; it asks the project instead.
class VisualProjectWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VisualProjectWidget(QWidget *parent = nullptr);

    void setEditMode();
    void setRunMode();
    bool isRunMode() const { return m_run; }

signals:
    // A close request while running; the close itself was refused.
    void onClose();
    void findVisComp();
    void findNextVisComp();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_run = false;
};
