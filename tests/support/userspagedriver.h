#pragma once

#include "admin/visaeusers.h"
#include "admin/visaeuserswdg.h"
#include "tests/support/wemtest.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>

// Drives the users page of the administration dialog as an administrator would: opens
// it from its panel, reads its lists, clicks a user and fills the add-user dialog.
struct UsersPageDriver
{
    std::unique_ptr<QWidget> page;

    VisAEUsersWdg *openFrom(VisAEUsers *panel)
    {
        page.reset(panel->createWidget());
        page->show();
        settle();
        return wdg();
    }
    // Lets the page's work of the store, whose answers come queued (from a worker where
    // the store has a database), come back; false when it did not in time.
    bool settle() const
    {
        return wemtest::waitUntil([this] { return !wdg()->isBusy(); });
    }
    VisAEUsersWdg *wdg() const { return static_cast<VisAEUsersWdg *>(page.get()); }
    QTableWidget *users() const { return page->findChildren<QTableWidget *>().value(0); }
    // The boxes of the privilege list as it stands (a reload leaves the old ones to a
    // deferred delete).
    QList<QCheckBox *> boxes() const
    {
        QList<QCheckBox *> list;
        QTableWidget *rules = page->findChildren<QTableWidget *>().value(1);
        for (int row = 0; row < rules->rowCount(); ++row)
            list << qobject_cast<QCheckBox *>(rules->cellWidget(row, 0));
        return list;
    }
    QCheckBox *box(const QString &name) const
    {
        for (QCheckBox *b : boxes())
            if (b->text() == name)
                return b;
        return nullptr;
    }
    QPushButton *button(const QString &text) const
    {
        for (QPushButton *b : page->findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    QStringList userNames() const
    {
        QStringList names;
        for (int row = 0; row < users()->rowCount(); ++row)
            names << users()->item(row, 0)->text();
        return names;
    }
    QModelIndex indexOf(const QString &name) const
    {
        return users()->model()->index(userNames().indexOf(name), 0);
    }
    // A click on the user's row.
    void select(const QString &name)
    {
        users()->setCurrentCell(userNames().indexOf(name), 0);
        wdg()->showUserRules(indexOf(name));
        settle();
    }
    QStringList ticked() const
    {
        QStringList names;
        for (QCheckBox *b : boxes())
            if (b->isChecked())
                names << b->text();
        return names;
    }

    // Fills the add-user dialog (a null name leaves the name edit as it opened) and
    // presses its "Ok"; records whether the password edit was empty when it opened.
    static std::function<int(QDialog *)> fillDialog(const QString &name, const QString &password,
                                                    const QString &info = QString(),
                                                    bool *passwordWasEmpty = nullptr)
    {
        return [=](QDialog *dialog) {
            const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
            if (passwordWasEmpty)
                *passwordWasEmpty = edits.value(1)->text().isEmpty();
            if (!name.isNull())
                edits.value(0)->setText(name);
            edits.value(1)->setText(password);
            edits.value(2)->setText(info);
            QMetaObject::invokeMethod(dialog, "pressedOk");
            return dialog->result();
        };
    }
};
