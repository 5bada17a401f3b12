#pragma once

#include "visual/visbase.h"

#include <QColor>
#include <QMap>
#include <QPointer>
#include <QString>

#include "core/processcontroller.h"

// What a visual hands to its controller, built from its ctrlInfo: 0 the message text of
// the journal entry, 1 its object, 2 its text (after an indicator edit, the change text),
// 3 the question to confirm.
using UserActionParams = QMap<int, QString>;

// Base of the operator action controllers: non-visual components under a VisGroupCtrl
// that a button, indicator or input names in its controller link. The visual hands the
// operator's action over; the controller decides whether it may proceed (a rights check,
// a question, or nothing) and records it in the journal. A controller never writes a
// tag: the visual goes on with its own work only when the answer is true.
class UserActionController : public VisBase
{
    Q_OBJECT
public:
    explicit UserActionController(QObject *parent = nullptr);

    // A press of a button or a change of a check box; true lets the visual continue.
    virtual bool doAction(QObject *visual, UserActionParams params) = 0;
    // Asked before a pop-up opens or an input applies its change.
    virtual bool confirmAction(UserActionParams params) = 0;
    // Told after the change was made.
    virtual bool actionDone(UserActionParams params) = 0;

    // Keeps the controller for the journal, then the base start.
    void start(ProcessController *controller) override;
    void workStop() override;

    // The map of a ctrlInfo text: split at ";" keeping empty fields. Fewer than two
    // fields: key 1 holds the whole text (also an empty one). Otherwise keys 0 to 3 hold
    // the first four fields, each only when it is not empty; later fields are ignored.
    static UserActionParams paramsFromCtrlInfo(const QString &ctrlInfo);
    // The map a button hands over: that of its ctrlInfo, and for a ctrlInfo without ";"
    // also key 2 with the button's released caption.
    static UserActionParams buttonParams(const QString &ctrlInfo, const QString &textUnselected);

    // One journal record of an operator action through the controller's message store:
    // the user id is that of the project's current user and the work-place id the
    // project's, both -1 without a project. Nothing happens without a controller or a
    // store; the record's time is the store's.
    static void writeJournal(ProcessController *controller, VisualProject *project, const QString &messageText,
                             int textColour, int backColour, const QString &objectName, const QString &text);

protected:
    // The record of this controller's action; nothing before the start of work.
    void writeJournal(const QString &messageText, const QColor &textColour, const QColor &backColour,
                      const QString &objectName, const QString &text);
    ProcessController *processController() const { return m_controller; }

private:
    QPointer<ProcessController> m_controller;
};
