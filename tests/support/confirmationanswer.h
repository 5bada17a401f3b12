#pragma once

#include "equipment/vismchbcontrolconfirm.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <functional>

// Answers the confirmation of a command that can start equipment, for a ModalScript:
// records its question and whether it offered the bell, then executes (bell unticked)
// or cancels. Any other window is cancelled.
inline std::function<int(QDialog *)> answerConfirmation(bool execute, QString *question = nullptr,
                                                        bool *bellOffered = nullptr)
{
    return [execute, question, bellOffered](QDialog *d) {
        auto *dialog = qobject_cast<VisMchbControlConfirm *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        if (question)
            *question = dialog->questionLabel()->text();
        if (bellOffered)
            *bellOffered = dialog->bellOption()->isEnabled();
        if (!execute)
            return int(QDialog::Rejected);
        QSignalSpy accepted(dialog, &QDialog::accepted);
        dialog->bellOption()->setChecked(false);
        dialog->executeButton()->click();
        return accepted.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    };
}
