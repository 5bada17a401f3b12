/*
 * Asks the operator to confirm a command and blocks the caller until the dialog ends. One dialog,
 * kept in a guarded pointer, serves each call of askConfirmation, which therefore resets the state
 * of the previous run first. The execute button either accepts at once or writes the bell tag and
 * starts a timer, and bellTick then accepts after the wait. Both ways out pass through done, which
 * stops the timer.
 */
#include "equipment/vismchbcontrolconfirm.h"

#include "core/filetext.h"
#include "core/wemfunctions.h"
#include "core/classlogger.h"
#include "core/wemmodal.h"
#include "core/wemtimer.h"
#include "providers/comm/iwemcurrenttag.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The frame of the question and the warning.
constexpr int upperWidth = 477;
constexpr int upperHeight = 153;

// The pointer clears itself when the dialog is destroyed, and the next askConfirmation then
// creates a new one. It is returned by reference so that the caller can store into it.
QPointer<VisMchbControlConfirm> &theInstance()
{
    static QPointer<VisMchbControlConfirm> instance;
    return instance;
}

} // namespace

VisMchbControlConfirm::VisMchbControlConfirm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Подтверждение команды"));
    m_question = new QLabel(QStringLiteral("Выполнить %1?"));
    // Markup characters in an action's text are shown as they are.
    m_question->setTextFormat(Qt::PlainText);
    m_question->setAlignment(Qt::AlignCenter);
    QFont questionFont = m_question->font();
    questionFont.setFamily(QStringLiteral("Tahoma"));
    questionFont.setPointSize(12);
    questionFont.setWeight(75);
    m_question->setFont(questionFont);

    auto *warning = new QFrame;
    warning->setFixedSize(445, 91);
    warning->setFrameShape(QFrame::Box);
    warning->setFrameShadow(QFrame::Plain);
    setWindowColour(warning, QColor(255, 255, 151));
    warning->setAutoFillBackground(true);
    auto *attention = new QLabel(QStringLiteral("Внимание!"), warning);
    attention->move(16, 18);
    QFont attentionFont(QStringLiteral("Tahoma"), 10);
    attentionFont.setWeight(75);
    attention->setFont(attentionFont);
    QPalette attentionPalette = attention->palette();
    // Each group has its own colour, so setting just the active one would lose the red when the
    // window is inactive.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        attentionPalette.setColor(group, QPalette::WindowText, Qt::red);
    attention->setPalette(attentionPalette);
    auto *mayStart = new QLabel(QStringLiteral("Данное действие может привести \nк включению оборудования!"), warning);
    mayStart->move(44, 42);
    QFont mayStartFont(QStringLiteral("Tahoma"), 10);
    mayStartFont.setWeight(50);
    mayStart->setFont(mayStartFont);

    auto *upper = new QFrame;
    m_upper = upper;
    // A question longer than a line (a route test names its route) wraps and lengthens
    // the frame rather than being cut.
    m_question->setWordWrap(true);
    upper->setFixedWidth(upperWidth);
    upper->setMinimumHeight(upperHeight);
    upper->setFrameShape(QFrame::Box);
    upper->setFrameShadow(QFrame::Sunken);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(10, 10, 10, 10);
    upperLayout->setSpacing(5);
    upperLayout->addWidget(m_question);
    upperLayout->addWidget(warning, 0, Qt::AlignCenter);

    auto *lower = new QFrame;
    lower->setFixedSize(477, 57);
    lower->setFrameShape(QFrame::Box);
    lower->setFrameShadow(QFrame::Sunken);
    m_bellOption = new QCheckBox(QStringLiteral("Подать предупредительный звуковой сигнал"), lower);
    m_bellOption->move(56, 20);

    m_note = new QLabel(QStringLiteral("Звонок не определён"));
    m_execute = new QPushButton(QStringLiteral("Выполнить"));
    m_cancel = new QPushButton(QStringLiteral("Отмена"));
    // Takes the initial focus, so that Enter alone does not execute a command that can
    // start equipment.
    m_focusHolder = new QPushButton(QString());
    // Not connected to anything: Enter pressed while it has the focus clicks it without effect.
    m_focusHolder->setFixedWidth(0);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(5);
    buttons->addWidget(m_note);
    buttons->addStretch();
    buttons->addWidget(m_execute);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_focusHolder);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(20, 20, 20, 20);
    main->setSpacing(5);
    main->addWidget(upper);
    main->addWidget(lower);
    main->addLayout(buttons);

    m_bellTimer = new WemTimer(this);
    m_bellTimer->setInterval(bellTickMs);
    connect(m_bellTimer, &WemTimer::timeout, this, &VisMchbControlConfirm::bellTick);
    connect(m_execute, &QPushButton::clicked, this, &VisMchbControlConfirm::buttonOkClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void VisMchbControlConfirm::setQuestion(const QString &actionText)
{
    // The action's text comes from the project file.
    m_question->setText(QStringLiteral("Выполнить %1?").arg(filetext::caption(actionText)));
    // A layout needing 190 pixels at this width gives 190, one needing 120 gives 153. The minimum
    // is computed anew for each question, so a short one after a long one takes the frame back
    // down.
    m_upper->setMinimumHeight(qMax(upperHeight, m_upper->layout()->totalHeightForWidth(upperWidth)));
    adjustSize();
}

VisMchbControlConfirm *VisMchbControlConfirm::instance()
{
    return theInstance();
}

bool VisMchbControlConfirm::askConfirmation(const QString &actionText, IWemCurrentTag *tags,
                                            const QString &bellTagName)
{
    QPointer<VisMchbControlConfirm> &dialog = theInstance();
    if (!dialog) {
        dialog = new VisMchbControlConfirm;
        // Kept for the run; it goes with the application's end.
        if (qApp)
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
    }
    // A slot run by the open dialog's event loop can ask again. The test must precede setQuestion
    // and the resets below, or the question would change under the operator's hand while the first
    // caller still waits for its answer.
    if (dialog->m_running) {
        logWarning(QStringLiteral("Подтверждение \"%1\" уже ожидается; \"%2\" не подтверждено")
                       .arg(dialog->m_question->text(), actionText),
                   WEM_SENDER);
        return false;
    }

    dialog->setQuestion(actionText);

    dialog->stopBellWait();
    // Stays -1 unless the tag is found, and buttonOkClicked rings only for an index of 0 or more,
    // so an index from an earlier provider is never used with this one.
    dialog->m_bellIndex = -1;
    dialog->m_tags.reset(tags);
    if (tags) {
        const int index = tags->tagIndex(bellTagName);
        // A name the provider does not know unticks and disables the option. When it is found, a
        // tick left from the previous question is kept.
        if (index < 0) {
            dialog->m_bellOption->setChecked(false);
            dialog->m_bellOption->setEnabled(false);
        } else {
            dialog->m_bellIndex = index;
            dialog->m_note->clear();
            dialog->m_bellOption->setEnabled(true);
        }
    }

    dialog->setModal(true);
    // Needed on each run, since the reused dialog would otherwise keep the focus on the button
    // pressed last.
    dialog->m_focusHolder->setFocus();
    dialog->m_running = true;
    const int result = WemModal::exec(dialog);
    // The dialog can be destroyed while exec runs its event loop. The reference then reads null,
    // no member may be touched, and the command counts as not confirmed.
    if (!dialog)
        return false;
    dialog->m_running = false;
    // Whatever ended the run, its bell wait ends with it.
    dialog->stopBellWait();
    return result == QDialog::Accepted;
}

bool VisMchbControlConfirm::isBellWaiting() const
{
    return m_bellTimer->isActive();
}

void VisMchbControlConfirm::buttonOkClicked()
{
    // A second click while the bell rings neither rings it again nor restarts the wait.
    if (isBellWaiting())
        return;
    // Without a tick, a known tag or a living provider there is no bell to wait for, and the
    // command is accepted at once.
    if (m_bellOption->isChecked() && m_bellIndex >= 0 && tags()) {
        // Only 1 is ever written to the tag here. Cancelling during the wait stops the timer but
        // does not write the tag back.
        tags()->writeValue(m_bellIndex, 1);
        m_tickCount = 0;
        m_bellTimer->start();
        return;
    }
    accept();
}

void VisMchbControlConfirm::bellTick()
{
    if (!tags()) {
        // The provider went with the project: nothing the bell warned of can follow.
        stopBellWait();
        reject();
        return;
    }
    // Suppose a minimum of 3 ticks and a maximum of 10: a tag back at 0 on tick 2 still waits for
    // tick 3, and one that stays at 1 holds the command until tick 10, when it is accepted all the
    // same.
    ++m_tickCount;
    if (m_tickCount < bellMinTicks)
        return;
    if (m_tickCount < bellMaxTicks && tags() && tags()->readValue(m_bellIndex) > 0)
        return;
    stopBellWait();
    accept();
}

// accept() and reject() both end here, as does closing the window, so a tick cannot accept a
// dialog that has already been answered.
void VisMchbControlConfirm::done(int result)
{
    stopBellWait();
    QDialog::done(result);
}

void VisMchbControlConfirm::stopBellWait()
{
    // Harmless when no wait is running, which lets several exits call it one after another.
    m_bellTimer->stop();
    m_tickCount = 0;
}
