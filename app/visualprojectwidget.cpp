#include "app/visualprojectwidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

VisualProjectWidget::VisualProjectWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
    resize(400, 300);
    setEditMode();
}

void VisualProjectWidget::setEditMode()
{
    setWindowTitle(QStringLiteral("Режим редактирования"));
    m_run = false;
}

void VisualProjectWidget::setRunMode()
{
    m_run = true;
}

void VisualProjectWidget::closeEvent(QCloseEvent *event)
{
    if (!m_run) {
        event->accept();
        return;
    }
    // The operator may have pressed the close button by mistake: the project asks first
    // and ends the run itself when the exit is confirmed.
    event->ignore();
    emit onClose();
}

void VisualProjectWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier) {
        emit findVisComp();
        return;
    }
    if (event->key() == Qt::Key_F3) {
        emit findNextVisComp();
        return;
    }
    event->ignore();
}
