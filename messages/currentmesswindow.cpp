/*
 * Shows the active alarm messages as a read-only table and lets the operator acknowledge them
 * together. The table is a snapshot: showEvent() refills it from the provider each time the window
 * is shown, and messages that come or go while it is open do not change it. Provider and beep set
 * are held by QPointer, so both are checked before use and either may disappear first.
 */
#include "messages/currentmesswindow.h"

#include "core/filetext.h"
#include "equipment/eqvarset.h"
#include "messages/helpwidget.h"
#include "messages/messageprocessmodul.h"
#include "messages/wemalarmmessage.h"
#include "providers/db/messageschemewem.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

CurrentMessWindow::CurrentMessWindow(MessageProcessModul *provider, EqVarSet *beepSet, QWidget *parent)
    : QDialog(parent)
    , m_provider(provider)
    , m_beepSet(beepSet)
    , m_table(new QTableWidget(0, 3, this))
    , m_confirmButton(new QPushButton(QStringLiteral("Подтвердить"), this))
    , m_helpButton(new QPushButton(QStringLiteral("Справка"), this))
    , m_closeButton(new QPushButton(QStringLiteral("Закрыть"), this))
{
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows cannot be selected, since acknowledging applies to the whole list and not to chosen
    // messages.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setStyleSheet(QStringLiteral("background: rgb(212, 208, 200)"));
    m_table->setColumnWidth(0, 120);
    m_table->setColumnWidth(2, 60);
    // The message column takes the width the two fixed columns leave: in a window 950 wide, about
    // 950 - 120 - 60 = 770.
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Дата"), QStringLiteral("Сообщение"), QStringLiteral("Статус")});
    QFont font = m_table->font();
    font.setFamily(QStringLiteral("MS Sans Serif"));
    // 75 is QFont::Bold on the weight scale of Qt 5.
    font.setWeight(75);
    m_table->setFont(font);
    m_table->horizontalHeader()->setFont(font);

    m_confirmButton->setMinimumWidth(100);
    connect(m_confirmButton, &QPushButton::clicked, this, &CurrentMessWindow::confirm);
    connect(m_helpButton, &QPushButton::clicked, this, &CurrentMessWindow::showHelp);
    connect(m_closeButton, &QPushButton::clicked, this, &CurrentMessWindow::cancel);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    buttons->addStretch();
    buttons->addWidget(m_confirmButton);
    buttons->addWidget(m_helpButton);
    buttons->addWidget(m_closeButton);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_table);
    box->addLayout(buttons);

    setWindowTitle(QStringLiteral("Монитор активных сообщений"));
    setWindowFlags(Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(950, 600);
}

void CurrentMessWindow::showEvent(QShowEvent *event)
{
    // The rows are filled before the base class handles the event, so the window appears with
    // current content.
    fillTable();
    QDialog::showEvent(event);
}

void CurrentMessWindow::fillTable()
{
    m_table->clearContents();
    // Without a provider the list is empty, and the table shrinks to no rows instead of keeping
    // old ones.
    const QList<WemAlarmMessage *> messages =
        m_provider ? m_provider->activeMessages() : QList<WemAlarmMessage *>();
    m_table->setRowCount(messages.size());
    for (int row = 0; row < messages.size(); ++row) {
        const WemAlarmMessage *message = messages.at(row);
        const MessageSchemeWem *scheme = message->scheme();
        // Table items show their text as written: a text from the database is never
        // read as markup, and is shown within the display bound.
        const QString cells[3] = {message->dateTime().toString(QStringLiteral("dd.MM.yy hh:mm:ss")),
                                  filetext::caption(message->text()), QStringLiteral("пришло")};
        for (int column = 0; column < 3; ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            // Both colours come from the message's scheme and are set on each cell, so the whole
            // row carries them.
            item->setBackground(scheme->backgroundColor());
            item->setForeground(scheme->textColor());
            m_table->setItem(row, column, item);
        }
    }
    m_table->setAutoFillBackground(true);
    // Row heights depend on the text, so they are fitted after all the items are in place.
    m_table->resizeRowsToContents();
}

// The messages are acknowledged first, then the beep variables are written. Each step is skipped
// on its own if its object is gone, and the window closes in either case.
void CurrentMessWindow::confirm()
{
    if (m_provider)
        m_provider->confirmAllMessages();
    if (m_beepSet) {
        const int count = m_beepSet->varNames().size();
        for (int i = 0; i < count; ++i)
            m_beepSet->setValue(i, 1);
    }
    // The window ends with the same Rejected result as cancel(), so the result code does not tell
    // whether the messages were acknowledged.
    reject();
}

void CurrentMessWindow::showHelp()
{
    HelpWidget::showHelpPage(QStringLiteral("MesMonitor.htm"), this, 700, 400);
}

void CurrentMessWindow::cancel()
{
    reject();
}
