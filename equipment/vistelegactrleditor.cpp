/*
 * Turns a click on a trolley position control into a journalled move of its trolley, with several
 * checks on the way. bindVisual connects a control to showEditor, which finds the control through
 * sender(), waits for the card confirmation, tests the user's right and opens a Yes/No dialog. On
 * "Да" moveTelega confirms both tags, writes the journal and calls the control's sendCommand. Card
 * wait and dialog can outlive the objects involved, so dialog, control and controller are held in
 * QPointers.
 */
#include "equipment/vistelegactrleditor.h"

#include "app/visualproject.h"
#include "core/filetext.h"
#include "core/vismessagedialog.h"
#include "core/wemmodal.h"
#include "core/wemuser.h"
#include "equipment/eqtelega.h"
#include "equipment/vistelegactrl.h"
#include "visual/devicecommandcheck.h"
#include "visual/useractioncontroller.h"
#include "visual/vissubuniteditor.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One text serves both the card confirmation and the permission test, so the two must keep using
// the same operation name.
const char *const telegaMoveOperation = "Параметры";
}

VisTelegaCtrlEditor::VisTelegaCtrlEditor(QObject *parent)
    : VisBaseEditor(parent)
{
}

VisTelegaCtrlEditor::~VisTelegaCtrlEditor()
{
    // The dialog is created without a parent, so nothing else deletes it; the pointer is null if
    // no click ever built it.
    delete m_dialog.data();
}

void VisTelegaCtrlEditor::start(ProcessController *controller)
{
    m_controller = controller;
    VisBaseEditor::start(controller);
}

bool VisTelegaCtrlEditor::bindVisual(QObject *component)
{
    auto *control = qobject_cast<VisTelegaCtrl *>(component);
    // Uses the link rather than trolley(), which is null until the control has started, so binding
    // does not depend on the start order.
    if (!control || !control->linkedTrolley())
        return false;
    // A control bound twice still opens one dialog per click.
    connect(control, &VisBase::activated, this, &VisTelegaCtrlEditor::showEditor, Qt::UniqueConnection);
    return true;
}

void VisTelegaCtrlEditor::closeEditor()
{
    // Rejecting gives the waiting showEditor an answer other than Accepted, so no move follows.
    if (m_dialog && m_dialog->isVisible())
        m_dialog->reject();
}

void VisTelegaCtrlEditor::showEditor()
{
    // sender() is null on a direct call, which then does nothing.
    QPointer<VisTelegaCtrl> control = qobject_cast<VisTelegaCtrl *>(sender());
    if (!control || !control->linkedTrolley())
        return;
    WemUser *user = currentUser();
    VisualProject *project = visualProject();
    if (!user || user->kind == 0 || !project)
        return;

    const QString operation = QString::fromUtf8(telegaMoveOperation);
    QPointer<VisTelegaCtrlEditor> self(this);
    // The card wait runs the event loop: the project, the control or this panel may go.
    if (!project->confirmByCard(operation, nullptr) || !self || !control)
        return;
    // Read again because the user may have changed during the card wait; the earlier pointer must
    // not be reused.
    user = currentUser();
    if (!user || user->kind == 0)
        return;
    if (!user->isPermitted(WemUser::SET_PARAMETERS, operation)) {
        VisMessageDialog::alarm(QStringLiteral("У Вас нет прав для редактирования параметров!"), QString(), nullptr);
        return;
    }
    // Only a permitted click makes a control the one "Да" moves the trolley to.
    m_current = control;

    if (!m_dialog)
        createDialog();
    m_dialog->setWindowTitle(filetext::cut(control->linkedTrolley()->title()));
    const int answer = WemModal::exec(m_dialog);
    if (!self || answer != QDialog::Accepted)
        return;
    moveTelega();
}

void VisTelegaCtrlEditor::createDialog()
{
    m_dialog = new QDialog;
    m_dialog->setModal(true);
    auto *layout = new QVBoxLayout(m_dialog);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    auto *question = new QHBoxLayout;
    question->setContentsMargins(5, 5, 5, 5);
    question->setSpacing(5);
    auto *icon = new QLabel;
    icon->setPixmap(QPixmap(QStringLiteral(":/images/query_message_icon.ico")));
    question->addWidget(icon);
    question->addWidget(new QLabel(QStringLiteral("Установить позицию для телеги?")));
    layout->addLayout(question);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    auto *yes = new QPushButton(QStringLiteral("Да"));
    auto *no = new QPushButton(QStringLiteral("Нет"));
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(yes, &QPushButton::clicked, m_dialog, &QDialog::accept);
    connect(no, &QPushButton::clicked, m_dialog, &QDialog::reject);
    // Taken last, since the size hint depends on the widgets already laid out.
    m_dialog->setFixedSize(m_dialog->sizeHint());
}

void VisTelegaCtrlEditor::moveTelega()
{
    // trolley() is null after the stop, so a "Да" given then sends nothing.
    VisTelegaCtrl *control = m_current;
    EqTelega *trolley = control ? control->trolley() : nullptr;
    if (!trolley)
        return;
    // Both requests or neither: a trolley sent without its gate position (or the other
    // way round) would stop where nobody asked it to.
    if (!DeviceCommandCheck::confirm(trolley, trolley->reqPosTagName(), nullptr)
        || !DeviceCommandCheck::confirm(trolley, trolley->reqZdvTagName(), nullptr))
        return;
    UserActionController::writeJournal(m_controller, visualProject(), QString::fromUtf8(ModeChangeAction.messageText),
                                       ModeChangeAction.textColour, ModeChangeAction.backColour, trolley->fullTitle(),
                                       QStringLiteral("Позиция «%1»: %2, задвижка %3")
                                           .arg(control->text())
                                           .arg(control->reqPos())
                                           .arg(control->reqZdv()));
    control->sendCommand();
}
