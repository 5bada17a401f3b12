/*
 * Asks the operator to lay an access card on the reader and returns its code. confirm() sets the
 * prompt and the reader, then runs the dialog modally; showing it starts a new wait and the poll
 * timer. Each tick leaves the reading to CardReaderStatus, which fills m_cardCode when a new card
 * comes, and the dialog then accepts itself.
 */
#include "app/cardconfirmdialog.h"

#include "app/cardreaderstatus.h"
#include "core/filetext.h"
#include "core/wemmodal.h"
#include "core/wemtimer.h"
#include "users/iwemcardreader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int cardDialogWidth = 330;
constexpr int visibleCodeTail = 2;
} // namespace

CardConfirmDialog::CardConfirmDialog(QWidget *parent)
    : QDialog(parent)
{
    m_message = new QLabel(this);
    // The prompt carries a user name from the user store.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setFrameShape(QFrame::Box);
    m_message->setFrameShadow(QFrame::Sunken);
    QFont font = m_message->font();
    font.setFamily(QStringLiteral("Courier"));
    font.setPointSize(12);
    font.setWeight(75);
    m_message->setFont(font);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_message->setMargin(10);

    m_status = new CardReaderStatus(this);

    auto *cancelButton = new QPushButton(QStringLiteral("Отмена"), this);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(5, 5, 5, 5);
    row->setSpacing(5);
    row->addWidget(m_status);
    row->addStretch();
    row->addWidget(cancelButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addWidget(m_message);
    layout->addLayout(row);

    setWindowTitle(QStringLiteral("Подтверждение операции"));
    setModal(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::green);
    setPalette(palette);

    m_pollTimer = new WemTimer(this);
    connect(m_pollTimer, &WemTimer::timeout, this, &CardConfirmDialog::pollCardReader);
}

// The code is copied out after an accepted run only, so cancelling gives an empty string whatever
// was read. The reader is set before exec() because the first poll needs it.
QString CardConfirmDialog::confirm(IWemCardReader *reader, const QString &prompt)
{
    auto *dialog = new CardConfirmDialog;
    QString result;
    dialog->m_message->setText(filetext::caption(prompt));
    dialog->cardReader = reader;
    if (WemModal::exec(dialog) == QDialog::Accepted)
        result = dialog->m_cardCode;
    dialog->deleteLater();
    return result;
}

// A code no longer than the visible tail is starred whole, since its tail would be the entire
// code. "12345" becomes "***45", "45" becomes "**", and an empty code stays empty.
QString CardConfirmDialog::maskedCode(const QString &code)
{
    if (code.size() <= visibleCodeTail)
        return QString(code.size(), QLatin1Char('*'));
    return QString(code.size() - visibleCodeTail, QLatin1Char('*')) + code.right(visibleCodeTail);
}

void CardConfirmDialog::showEvent(QShowEvent *event)
{
    m_cardCode.clear();
    m_status->rearm();
    m_pollTimer->start(pollIntervalMs);
    // No narrower than the status line and the button need; the prompt wraps to the width.
    const int width = qMax(cardDialogWidth, minimumSizeHint().width());
    // The prompt wraps, so its height depends on the width; the width must be settled first.
    const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    setFixedSize(width, qMax(height, minimumSizeHint().height()));
    QDialog::showEvent(event);
}

QLabel *CardConfirmDialog::statusLabel() const
{
    return m_status;
}

void CardConfirmDialog::pollCardReader()
{
    // The reader follows the plant refresh; it is not asked to refresh here.
    if (m_status->poll(cardReader, m_cardCode)) {
        // Stopped before accept(), so that no later tick overwrites m_cardCode while the closed
        // dialog awaits its deletion.
        m_pollTimer->stop();
        accept();
    }
}
