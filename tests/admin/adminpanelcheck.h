#pragma once

#include "admin/visadminsettingseditor.h"
#include "admin/visaepanel.h"
#include "core/classregistry.h"
#include "tests/support/screenfit.h"
#include "visual/viseditorsgroup.h"

#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <memory>

// What is wrong with a settings panel class, empty when nothing: it is made by its class
// name, placed only under the administration component, and its page (nothing linked)
// fits the smallest screen with its captions whole.
inline QString adminPanelFault(const QString &className)
{
    std::unique_ptr<Component> made(createComponent(qPrintable(className)));
    auto *panel = qobject_cast<VisAEPanel *>(made.get());
    if (!panel)
        return QStringLiteral("not made by name");
    VisAdminSettingsEditor editor;
    VisEditorsGroup group;
    if (!panel->canBeChildOf(&editor, 1) || panel->canBeChildOf(&group, 1))
        return QStringLiteral("placed elsewhere than under the administration");
    std::unique_ptr<QWidget> page(panel->createWidget());
    if (!page)
        return QStringLiteral("no page");
    if (!screenfit::fits(page.get()))
        return QStringLiteral("the page does not fit");
    const QStringList cut = screenfit::cutCaptions(page.get());
    return cut.isEmpty() ? QString() : QStringLiteral("cut captions: ") + cut.join(", ");
}

// Clicks the push button of that text on a page; fails the test when there is none.
inline bool clickButton(QWidget *page, const QString &text)
{
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            button->click();
            return true;
        }
    }
    QTest::qFail(qPrintable(QStringLiteral("no button \"%1\"").arg(text)), __FILE__, __LINE__);
    return false;
}

// A settings file as the test wants it on disk, byte for byte (a broken one too).
inline bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
