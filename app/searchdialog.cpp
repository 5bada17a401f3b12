/*
 * Keeps two texts, the line being edited and the one last accepted. A showing starts from the
 * accepted text, so an edit left by Escape is gone at the next one.
 */
#include "app/searchdialog.h"

#include "core/wemfunctions.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
const int shareOfParent = 80;
}

SearchDialog::SearchDialog(QWidget *parent, const QString &subject)
    : QDialog(parent)
    , m_line(new QLineEdit(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_line);
    setModal(true);
    placeWidgetOver(this, parent, shareOfParent);
    setWindowTitle(QStringLiteral("Поиск ") + subject);
}

void SearchDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_line->setText(m_acceptedText);
    m_line->setFocus();
}

void SearchDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Stored before accept(), so the text is ready when the accepted signal reaches its
        // receivers.
        m_acceptedText = m_line->text();
        accept();
        return;
    case Qt::Key_Escape:
    case Qt::Key_Cancel:
        reject();
        return;
    default:
        event->ignore();
        return;
    }
}
