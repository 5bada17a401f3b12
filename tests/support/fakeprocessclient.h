#pragma once

#include "core/iwemprocessclient.h"

#include <QObject>
#include <QPair>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A process client whose isActive answer the test sets, and which records the state
// texts it is shown.
class FakeProcessClient : public QObject, public IWemProcessClient
{
    Q_OBJECT
    Q_INTERFACES(IWemProcessClient)
public:
    explicit FakeProcessClient(QObject *parent = nullptr);

    bool active = false;
    int isActiveCalls = 0;
    // (title, text) of every showMessage, in order.
    QList<QPair<QString, QString>> messages;
    // When set, also receives "show <title>|<text>", so that a test sees the texts in
    // order with what the fakes of the servers log.
    QStringList *sharedLog = nullptr;
    // Called after a text is recorded (to act while the controller waits in it).
    std::function<void(const QString &title)> onShowMessage;

    bool isActive() override;
    void showMessage(const QString &title, const QString &text) override;
};
