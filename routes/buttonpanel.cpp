/*
 * Adds a row of four buttons to the given parent widget.
 */
#include "routes/buttonpanel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>

ButtonPanel::ButtonPanel(QWidget *parent)
    : QWidget(parent)
{
    // The layout and the buttons belong to the parent, not to this panel, so the hide() below
    // leaves the buttons alone.
    horizontalLayout = new QHBoxLayout(parent);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    auto makeButton = [parent, this](const char *name, const QString &text) {
        auto *button = new QPushButton(text, parent);
        button->setObjectName(QLatin1String(name));
        horizontalLayout->addWidget(button);
        return button;
    };
    btnAdd = makeButton("btnAdd", QStringLiteral("Добавить"));
    btnDel = makeButton("btnDel", QStringLiteral("Удалить"));
    btnRefr = makeButton("btnRefr", QStringLiteral("Обновить"));
    btnAccept = makeButton("btnAccept", QStringLiteral("Применить"));
    // The expanding spacer takes the spare width and keeps the buttons on the left.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    hide();
}

ButtonPanel::~ButtonPanel()
{
    // As children of the parent, the buttons would otherwise outlive the panel.
    for (QPushButton *button : {btnAdd, btnDel, btnRefr, btnAccept})
        button->deleteLater();
}
