/*
 * Shows a modal message window and reports which button closed it. The static info(), warning(),
 * alarm() and query() all go through run(), which builds a dialog, fills in title, text, icon and
 * buttons and then executes it. A click reaches a slot that calls done() with its result code, and
 * that code travels back through run() to the caller. Size and place are settled in showEvent(),
 * so the content must be complete before the dialog is shown.
 */
#include "core/vismessagedialog.h"

#include "core/wemfunctions.h"
#include "core/wemmodal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

VisMessageDialog::VisMessageDialog(QWidget *parent)
    : QDialog(parent)
{
    m_iconLabel = new QLabel(this);
    m_iconLabel->setPixmap(QPixmap());

    m_textLabel = new QLabel(QStringLiteral("Сообщение"), this);
    // Messages carry texts from the plant and the databases: never rich text.
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QFont font = m_textLabel->font();
    font.setFamily(QStringLiteral("Times New Roman"));
    font.setPointSize(12);
    // 75 is QFont::Bold on the scale where weights run from 0 to 99.
    font.setWeight(75);
    m_textLabel->setFont(font);

    auto *messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(0, 0, 0, 0);
    messageRow->setSpacing(5);
    messageRow->addWidget(m_iconLabel);
    messageRow->addWidget(m_textLabel);

    // Stays empty until setButtons() fills it, hence kept as a member.
    m_buttonLayout = new QHBoxLayout;
    m_buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonLayout->setSpacing(5);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(5);
    layout->addLayout(messageRow);
    layout->addLayout(m_buttonLayout);

    setWindowTitle(QStringLiteral("Заголовок сообщения"));
    setModal(true);
}

void VisMessageDialog::setIcon(int kind)
{
    QString path;
    switch (kind) {
    case InfoKind:
        path = QStringLiteral(":/images/info_message_icon.ico");
        break;
    case WarningKind:
        path = QStringLiteral(":/images/warning_message_icon.ico");
        break;
    case AlarmKind:
        path = QStringLiteral(":/images/alarm_message_icon.ico");
        break;
    case QueryKind:
        path = QStringLiteral(":/images/query_message_icon.ico");
        break;
    default:
        break;
    }
    // A kind outside the enum leaves the path empty, and the null pixmap then clears an earlier
    // icon.
    m_iconLabel->setPixmap(path.isEmpty() ? QPixmap() : QPixmap(path));
}

// Appends to the row and never empties it, so calls add up and a repeated flag gives a second
// button. The flags are single bits: Stretch | YesButton | NoButton is 2 + 16 + 32 = 50, and just
// those three branches run.
void VisMessageDialog::setButtons(int flags)
{
    if (flags & Stretch)
        m_buttonLayout->addStretch();
    if (flags & OkButton) {
        auto *button = new QPushButton(QStringLiteral("OK"), this);
        connect(button, &QPushButton::clicked, this, &VisMessageDialog::clickedOk);
        m_buttonLayout->addWidget(button);
    }
    if (flags & CancelButton) {
        auto *button = new QPushButton(QStringLiteral("Отмена"), this);
        connect(button, &QPushButton::clicked, this, &VisMessageDialog::clickedCancel);
        m_buttonLayout->addWidget(button);
    }
    if (flags & YesButton) {
        auto *button = new QPushButton(QStringLiteral("Да"), this);
        connect(button, &QPushButton::clicked, this, &VisMessageDialog::clickedYes);
        m_buttonLayout->addWidget(button);
    }
    if (flags & NoButton) {
        auto *button = new QPushButton(QStringLiteral("Нет"), this);
        connect(button, &QPushButton::clicked, this, &VisMessageDialog::clickedNo);
        m_buttonLayout->addWidget(button);
    }
}

void VisMessageDialog::clickedOk()
{
    done(ResultOk);
}

void VisMessageDialog::clickedCancel()
{
    done(ResultCancel);
}

void VisMessageDialog::clickedYes()
{
    // 2 is neither QDialog::Accepted nor Rejected, so finished() is emitted but accepted() and
    // rejected() are not.
    done(ResultYes);
}

void VisMessageDialog::clickedNo()
{
    done(ResultNo);
}

void VisMessageDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Measured here because the text and buttons are set after construction; an earlier hint would
    // miss them.
    setFixedSize(sizeHint());
    // With a fixed size the 60 percent only moves the dialog, it does not resize it.
    if (m_placementWidget)
        placeWidgetOver(this, m_placementWidget, 0);
    else
        placeWidgetOver(this, QApplication::activeWindow(), 60);
}

int VisMessageDialog::run(int kind, const QString &text, const QString &title, QWidget *parent)
{
    WemModalDialog<VisMessageDialog> dialog(new VisMessageDialog(parent));
    static const QMap<int, QMessageBox::Icon> boxKinds{{InfoKind, QMessageBox::Information},
                                                       {WarningKind, QMessageBox::Warning},
                                                       {AlarmKind, QMessageBox::Critical},
                                                       {QueryKind, QMessageBox::Question}};
    dialog->setWindowTitle(WemModal::boxTitle(boxKinds.value(kind, QMessageBox::NoIcon), title));
    dialog->m_textLabel->setText(text);
    dialog->setIcon(kind);
    // One call adds at most one stretch, and puts it first. A query thus has its buttons pushed to
    // the right, while the other kinds need a second call to get a stretch after OK and centre it.
    if (kind == QueryKind) {
        dialog->setButtons(Stretch | YesButton | NoButton);
    } else {
        dialog->setButtons(Stretch | OkButton);
        dialog->setButtons(Stretch);
    }
    // showEvent() reads this during exec(); when null, the active window serves instead.
    dialog->m_placementWidget = parent;
    return WemModal::exec(dialog.get());
}

int VisMessageDialog::info(QString text, QString title, QWidget *parent)
{
    return run(InfoKind, text, title, parent);
}

int VisMessageDialog::warning(QString text, QString title, QWidget *parent)
{
    return run(WarningKind, text, title, parent);
}

int VisMessageDialog::alarm(QString text, QString title, QWidget *parent)
{
    return run(AlarmKind, text, title, parent);
}

// Compare the result with ResultYes: "Нет" is 3, which also counts as true, and closing the window
// gives 0.
int VisMessageDialog::query(QString text, QString title, QWidget *parent)
{
    return run(QueryKind, text, title, parent);
}
