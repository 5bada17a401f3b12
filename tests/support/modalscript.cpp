/*
 * Answers modal dialogs and popup menus from two separate first-in, first-out queues, so the order
 * between a dialog and a menu is not checked. The constructor hooks both handlers into WemModal;
 * each window that comes is first recorded and then takes the front entry of its queue. An empty
 * queue fails the running test and gives back 0 or a null action, so an answer must be queued
 * before its window opens.
 */
#include "tests/support/modalscript.h"

#include "core/wemmodal.h"
#include "tests/support/wemtest.h"

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QtTest>

ModalScript::ModalScript()
{
    // One script at a time; when it goes the failing default comes back.
    WemModal::setAnswerer([this](QDialog *d) { return handle(d); });
    WemModal::setMenuAnswerer([this](QMenu *m) { return handleMenu(m); });
}

ModalScript::~ModalScript()
{
    // Leftovers only warn and do not fail the test; pending() counts dialog answers alone, so
    // unused menu answers show up just here.
    if (!m_answers.isEmpty() || !m_menuAnswers.isEmpty())
        qWarning("ModalScript: %d answer(s) not used", int(m_answers.size() + m_menuAnswers.size()));
    wemtest::failUnansweredModals();
}

ModalScript &ModalScript::answer(int result)
{
    m_answers.append([result](QDialog *) { return result; });
    return *this;
}

ModalScript &ModalScript::answer(std::function<int(QDialog *)> handler)
{
    m_answers.append(std::move(handler));
    return *this;
}

ModalScript &ModalScript::answerFile(const QString &path)
{
    return answer([path](QDialog *d) {
        auto *files = qobject_cast<QFileDialog *>(d);
        if (!files) {
            QTest::qFail("a file dialog was expected", __FILE__, __LINE__);
            return int(QDialog::Rejected);
        }
        files->selectFile(path);
        return int(QDialog::Accepted);
    });
}

ModalScript &ModalScript::answerMenu(const QString &actionText)
{
    m_menuAnswers.append(actionText);
    return *this;
}

QAction *ModalScript::handleMenu(QMenu *menu)
{
    QStringList entries;
    for (QAction *action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    m_menus.append(entries);
    if (m_menuAnswers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected popup menu: %1").arg(entries.join(QLatin1Char('|')))),
                     __FILE__, __LINE__);
        return nullptr;
    }
    const QString wanted = m_menuAnswers.takeFirst();
    if (wanted.isEmpty())
        return nullptr;
    // The whole text must match, including any "&" mnemonic; the first match wins, and entries
    // inside submenus are not searched.
    for (QAction *action : menu->actions())
        if (!action->isSeparator() && action->text() == wanted)
            return action;
    QTest::qFail(qPrintable(QStringLiteral("the menu has no entry \"%1\"").arg(wanted)), __FILE__, __LINE__);
    return nullptr;
}

QString ModalScript::dialogText(QDialog *dialog)
{
    QStringList texts;
    if (auto *box = qobject_cast<QMessageBox *>(dialog))
        texts << box->text();
    else
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

int ModalScript::handle(QDialog *dialog)
{
    // Recorded before the answer runs, so seen() keeps the texts as they were before the handler
    // changed anything.
    m_seen.append({QString::fromLatin1(dialog->metaObject()->className()), dialog->windowTitle(),
                   dialogText(dialog)});
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected modal window: \"%1\" %2")
                                    .arg(dialog->windowTitle(), dialogText(dialog))),
                     __FILE__, __LINE__);
        return 0;
    }
    // The entry leaves the queue before it is called, so a handler that opens another modal window
    // gives that one the next answer.
    return m_answers.takeFirst()(dialog);
}
