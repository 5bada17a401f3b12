/*
 * Lays out a dialog in which a bunker state is picked and confirmed. The constructor fills the box
 * from BunkerStateController and wires the buttons to accept and reject. Nothing is stored here: a
 * caller works through the accessors and takes the choice from stateBox().
 */
#include "visual/bunkupdateui.h"

#include "visual/bunkerstatecontroller.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

BunkUpdateUI::BunkUpdateUI(QWidget *parent)
    : QDialog(parent)
    , m_captionLabel(new QLabel(QStringLiteral("Бункер")))
    , m_nameLabel(new QLabel(QStringLiteral("Бункер")))
    , m_stateCaption(new QLabel(QStringLiteral("Состояние")))
    , m_stateBox(new QComboBox)
    , m_okButton(new QPushButton(QStringLiteral("Ok")))
    , m_cancelButton(new QPushButton(QStringLiteral("Отмена")))
{
    resize(320, 120);
    setWindowTitle(QStringLiteral("Состояние бункера"));
    // The name comes from the project.
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_stateBox->addItems(BunkerStateController::stateTexts());

    auto *grid = new QGridLayout;
    grid->addWidget(m_captionLabel, 0, 0);
    grid->addWidget(m_nameLabel, 0, 1);
    grid->addWidget(m_stateCaption, 1, 0);
    grid->addWidget(m_stateBox, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(10);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    // Setting this layout on the dialog makes the dialog the parent of the widgets in both nested
    // layouts, which were created without one.
    auto *column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addStretch(10);
    column->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    const auto enableOk = [this](int index) { m_okButton->setEnabled(index >= 0); };
    connect(m_stateBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, enableOk);
    // Filling the box selected item 0 before the connection existed, so the button is set once by
    // hand; an empty list gives index -1 and a disabled Ok.
    enableOk(m_stateBox->currentIndex());
}

BunkUpdateUI::~BunkUpdateUI()
{
    m_captionLabel->deleteLater();
    m_nameLabel->deleteLater();
    m_stateCaption->deleteLater();
    m_stateBox->deleteLater();
    m_okButton->deleteLater();
    m_cancelButton->deleteLater();
}
