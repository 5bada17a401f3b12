/*
 * Shows a parameter set in two passes. The fill makes the rows and writes their names, once per
 * set; the refresh then writes the live values into the second column and hides the rows that are
 * offline, and can be repeated without rebuilding the table. Both go by row number, row i being
 * parameter i, which is also the number sent out on a double click. Names, values and messages
 * pass through one length limit before they reach a widget.
 */
#include "equipment/parametertablewindow.h"

#include "equipment/eqparameters.h"

#include <QBrush>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

ParameterTableWindow::ParameterTableWindow(QWidget *parent)
    : QDialog(parent)
    , m_table(new QTableWidget)
    , m_messages(new QTextEdit)
{
    m_messages->setObjectName(QStringLiteral("messages"));
    m_messages->setReadOnly(true);
    m_messages->setPlainText(noMessagesText());

    m_table->setObjectName(QStringLiteral("parameters"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAutoFillBackground(true);
    m_table->setColumnCount(2);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Описание параметра"), QStringLiteral("Значение")});
    m_table->verticalHeader()->hide();
    // All columns are fixed first and column 0 is then set to stretch, so the names take the width
    // left beside the 100 pixels of the values.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->setColumnWidth(1, 100);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit rowActivated(row); });

    auto *close = new QPushButton(QStringLiteral("Закрыть"));
    // The button only emits the signal; hiding or closing the window is up to whoever is connected
    // to it.
    connect(close, &QPushButton::clicked, this, &ParameterTableWindow::closeRequested);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    buttons->addStretch();
    buttons->addWidget(close);

    // The widgets were created without a parent; adding them to the layout installed on this
    // window makes it their owner.
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(1, 1, 1, 1);
    main->setSpacing(0);
    main->addWidget(m_messages);
    main->addWidget(m_table);
    main->addLayout(buttons);
    setWindowTitle(QStringLiteral("Параметры и сообщения"));
    setModal(true);
    resize(600, 400);
}

QString ParameterTableWindow::shownText(const QString &text)
{
    if (text.size() <= maxShownText)
        return text;
    int kept = maxShownText;
    // A cut between the two halves of a surrogate pair would leave a broken character. If the
    // 4000th unit is a high surrogate, 3999 units are kept, and the ellipsis follows.
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QChar(0x2026);
}

void ParameterTableWindow::fill(EqParameters *parameters)
{
    // Spans and rows of the previous set go first, and removing the rows deletes their items, so
    // no old text or merged heading carries over.
    m_table->clearSpans();
    m_table->setRowCount(0);
    if (!parameters) {
        m_table->hide();
        return;
    }
    const int count = parameters->parameterCount();
    m_table->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        switch (parameters->parameterKind(i)) {
        case EqParameters::HeadingParameter: {
            auto *item = new QTableWidgetItem(shownText(parameters->parameterName(i)));
            item->setBackground(QBrush(Qt::lightGray));
            QFont bold = item->font();
            bold.setWeight(75);
            item->setFont(bold);
            m_table->setItem(i, 0, item);
            m_table->setSpan(i, 0, 1, 2);
            break;
        }
        case EqParameters::TagParameter:
            m_table->setItem(i, 0,
                             new QTableWidgetItem(QStringLiteral("    ") + shownText(parameters->parameterName(i))));
            break;
        // Any other kind keeps an empty row, so that row numbers and parameter numbers stay equal.
        default:
            break;
        }
    }
    m_table->show();
}

void ParameterTableWindow::refreshValues(EqParameters *parameters)
{
    if (!parameters)
        return;
    // The list may have changed since the rows were made.
    const int count = qMin(m_table->rowCount(), parameters->parameterCount());
    for (int i = 0; i < count; ++i) {
        if (parameters->parameterKind(i) != EqParameters::TagParameter)
            continue;
        QTableWidgetItem *item = m_table->item(i, 1);
        // The fill leaves the value cell without an item; it is made on the first refresh and
        // reused afterwards.
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            m_table->setItem(i, 1, item);
        }
        item->setText(shownText(parameters->parameterText(i)));
        m_table->setRowHidden(i, !parameters->isParameterOnline(i));
    }
}

void ParameterTableWindow::setMessagesShown(bool shown)
{
    m_messages->setVisible(shown);
}

void ParameterTableWindow::setMessages(const QStringList &texts)
{
    QStringList lines;
    for (const QString &text : texts)
        lines << shownText(text);
    const QString shown = lines.isEmpty() ? noMessagesText() : lines.join(QLatin1Char('\n'));
    // Setting the text again would reset the reader's scroll position and selection, so an
    // unchanged list is left alone.
    if (m_messages->toPlainText() != shown)
        m_messages->setPlainText(shown);
}
