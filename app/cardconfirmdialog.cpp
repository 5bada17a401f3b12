#include "app/cardconfirmdialog.h"

#include "core/wemmodal.h"
#include "core/wemtimer.h"
#include "users/iwemcardreader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int dialogWidth = 330;
constexpr int visibleCodeTail = 2;

void setWindowColors(QWidget *widget, const QColor &background, const QColor &foreground)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, foreground);
    widget->setPalette(palette);
}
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

    m_status = new QLabel(QStringLiteral("Считыватель карт отсутствует"), this);
    m_status->setFrameShape(QFrame::Box);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->setAutoFillBackground(true);
    m_status->setFixedHeight(m_status->sizeHint().height() + 6);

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

QString CardConfirmDialog::confirm(IWemCardReader *reader, const QString &prompt)
{
    auto *dialog = new CardConfirmDialog;
    QString result;
    dialog->m_message->setText(prompt);
    dialog->cardReader = reader;
    if (WemModal::exec(dialog) == QDialog::Accepted)
        result = dialog->m_cardCode;
    dialog->deleteLater();
    return result;
}

QString CardConfirmDialog::maskedCode(const QString &code)
{
    if (code.size() <= visibleCodeTail)
        return QString(code.size(), QLatin1Char('*'));
    return QString(code.size() - visibleCodeTail, QLatin1Char('*')) + code.right(visibleCodeTail);
}

void CardConfirmDialog::showEvent(QShowEvent *event)
{
    m_cardCode.clear();
    m_status->setText(QStringLiteral("Считыватель карт включен"));
    m_firstTick = true;
    m_pollTimer->start(pollIntervalMs);
    setFixedSize(dialogWidth, sizeHint().height());
    QDialog::showEvent(event);
}

void CardConfirmDialog::setStatus(const QString &text, const QColor &background, const QColor &foreground)
{
    m_status->setText(text);
    setWindowColors(m_status, background, foreground);
}

void CardConfirmDialog::pollCardReader()
{
    // The reader follows the plant refresh; it is not asked to refresh here.
    if (!cardReader) {
        setStatus(QStringLiteral("Считыватель карт отсутствует"), Qt::red, Qt::white);
        return;
    }
    if (!cardReader->isConnected()) {
        setStatus(QStringLiteral("Считыватель карт не подключен"), Qt::red, Qt::white);
        return;
    }
    setStatus(QStringLiteral("Считыватель карт включен"), Qt::green, Qt::black);
    if (m_firstTick) {
        // A card read before the question was asked is no confirmation.
        cardReader->takeCardCode();
        m_firstTick = false;
    }
    if (cardReader->hasNewCard()) {
        m_cardCode = cardReader->takeCardCode();
        m_pollTimer->stop();
        accept();
    }
}
