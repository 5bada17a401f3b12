#pragma once

#include "visual/useractioncontroller.h"

// Base of the route tests: a button bound to one starts the test; the test itself runs
// on the refresh cycles.
class RouteTestController : public UserActionController
{
    Q_OBJECT
public:
    explicit RouteTestController(QObject *parent = nullptr);

    // Starts the test; the visual goes on whatever the start answered.
    bool doAction(QObject *visual, UserActionParams params) override;
    bool confirmAction(UserActionParams) override { return true; }
    bool actionDone(UserActionParams) override { return true; }

public slots:
    virtual bool startTests() = 0;
};
