#pragma once

#include <QString>

class EqBase;
struct EqTagBinding;
class QComboBox;
class QWidget;

// What a control panel asks at the click, before it journals or queues anything for a
// device: a queued value reaches the plant only when the device's provider is ready and
// knows the tag. Otherwise the device would drop the value at its next refresh (or keep
// it queued for a tag that never comes), while the journal and the operator believe the
// command went out.
class DeviceCommandCheck
{
public:
    enum Result {
        Reachable,
        NoProvider, // no provider behind the device, or it is not ready
        NoTag,      // the provider does not know the tag
        NotRead,    // the register the command is computed from was not read since the
                    // link came back: its value is no base for a command yet
    };

    // Looks the full tag name up at the device's effective provider.
    // With `source`, the binding of the register a command value is computed from (the
    // control word a bit is set in, say), that register must also have been read since
    // the link came back.
    static Result check(const EqBase *device, const QString &tagName, const EqTagBinding *source = nullptr);
    // check(); when the command cannot go out the operator is told why (a warning box
    // over the parent) and the answer is false.
    static bool confirm(const EqBase *device, const QString &tagName, QWidget *parent,
                        const EqTagBinding *source = nullptr);
    // The operator's text of a refusal; empty for Reachable.
    static QString refusalText(Result result, const QString &tagName);

    // For a list, number box or slider whose change commands the plant or writes to it:
    // the wheel that scrolls the panel or screen under the pointer passes over it. Qt's
    // own widgets change their value on a wheel notch (a combo box even reports it as
    // the operator's choice), and a notch is no deliberate command. The wheel event
    // goes on to the parent, so the panel still scrolls, and the widget takes no focus
    // from the wheel; a click and a choice still command.
    static void refuseWheel(QWidget *input);
    // For a closed list whose choice commands the plant or writes to it: neither the wheel
    // nor a key chooses. Qt's closed combo box takes the arrows, PageUp, PageDown, Home,
    // End and a typed letter (its search) as the operator's choice, and an operator who
    // pages the panel with the list focused would command. Those keys go on to the
    // parents, so PageDown still pages the panel; the wheel as refuseWheel. Opening the
    // list (a click, Space, F4, Alt+Down) and a click or Enter on an item of the open
    // list still command.
    static void refuseBrowsing(QComboBox *list);
};
