/*
 * Shows a link's target by name and lets the user choose another. selectComponent runs the
 * chooser, updates link and label, and then emits one signal for the outcome.
 */
#include "propedit/pewwemlink.h"

#include "core/component.h"
#include "core/filetext.h"
#include "propedit/componentchoice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

PewWemLink::PewWemLink(QWidget *parent, Component *root)
    : QWidget(parent)
    , m_label(new QLabel(QStringLiteral("???"), this))
    , m_button(new QPushButton(QStringLiteral("..."), this))
    , m_root(root)
{
    setAutoFillBackground(true);
    // Project names are plain text.
    m_label->setTextFormat(Qt::PlainText);
    m_button->setFixedWidth(25);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    layout->addWidget(m_label);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &PewWemLink::selectComponent);
}

void PewWemLink::setLink(const WemLink &link)
{
    m_link = link;
    // The name comes from the project file.
    m_label->setText(filetext::caption(m_link.name()));
}

void PewWemLink::selectComponent()
{
    // The view may close this cell editor while the chooser runs.
    QPointer<PewWemLink> self(this);
    Component *chosen = nullptr;
    // m_root is a QPointer, so a root deleted in the meantime arrives as null and not as a
    // dangling pointer.
    const bool accepted = chooseComponent(this, m_root, m_link.object(), chosen);
    if (!self)
        return;
    // Acceptance is tested, not the pointer: an accepted null is a choice too and empties the
    // link.
    if (accepted)
        m_link = WemLink(chosen);
    // Written before the signal, so that receivers find link and label in agreement.
    m_label->setText(filetext::caption(m_link.name()));
    if (accepted)
        emit commitData();
    else
        emit cancel();
}
