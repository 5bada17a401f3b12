#include "users/userexformdialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int userExFieldMinimumWidth = 80;
} // namespace

UserExFormDialog::UserExFormDialog(const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
}

QLabel *UserExFormDialog::addRow(int row, const QString &label, QWidget *field)
{
    auto *caption = new QLabel(label, this);
    // The fields take what the 300 pixels leave beside the captions; their own wish (a
    // spin box over the whole int range, a combo box sized to its longest entry) could
    // otherwise widen the dialog.
    field->setMinimumWidth(userExFieldMinimumWidth);
    m_grid->addWidget(caption, row, 0);
    m_grid->addWidget(field, row, 1);
    return caption;
}

void UserExFormDialog::finishLayout()
{
    auto *apply = new QPushButton(QStringLiteral("Применить"), this);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(apply, &QPushButton::released, this, &QDialog::accept);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addLayout(m_grid);
    layout->addLayout(buttons);
    resize(dialogWidth, layout->sizeHint().height());
    setFixedHeight(layout->sizeHint().height());
}

void UserExFormDialog::hideRows(const QList<QWidget *> &widgets)
{
    for (QWidget *widget : widgets)
        widget->hide();
    m_grid->invalidate();
    layout()->invalidate();
    setFixedHeight(layout()->sizeHint().height());
}
