#pragma once

#include "core/component.h"

#include <QPointer>
#include <QString>

#include <functional>

class EquipmentSubUnit;
class IWemCurrentTag;
class ProcessController;
class VisualProject;

// Which journal message an operator action belongs to, and the colours with which the
// store creates that message when it does not exist yet. The text is UTF-8 (the source
// encoding); the store converts it to the database's code page itself.
struct UserActionKind
{
    const char *messageText;
    int textColour;
    int backColour;
};

// The kind of every command of the commanding device sub-panels.
inline constexpr UserActionKind ModeChangeAction{"Изменение режима работы", 8454016, 0};

// Base of the device sub-panels that a unit control panel stacks, one per device.
//
// What a unit panel expects of every concrete sub-panel besides refreshState():
// - a constructor taking a QObject* parent (the unit panel passes null) that builds the
//   sub-panel's widget without a parent and connects its buttons;
// - an accessor of that widget (panelWidget(), or widget() for the valve and drive
//   sub-panels), which the unit panel lays out, shows and hides;
// - setTagHistory(IWemTagHistory*) (not owned, may be null), except the DA301 sub-panel;
// - setEquipment(<device class>*): binds the sub-panel to one device and fills its fixed
//   texts; called at every opening, possibly with another device of the same kind.
class VisSubUnitEditor : public Component
{
    Q_OBJECT
public:
    explicit VisSubUnitEditor(QObject *parent = nullptr);

    // Reads the bound device's state and updates the widget; the unit panel calls it
    // every 500 ms while it is shown, and only after setEquipment.
    virtual void refreshState() = 0;

    void init(ProcessController *controller, VisualProject *project);
    ProcessController *processController() const;
    VisualProject *visualProject() const;

    // Records an operator action in the journal through the controller's message store,
    // with the current user's id and the work place's id (-1 and -1 without a project).
    // Without a controller or without a store nothing happens.
    void writeUserAction(const UserActionKind &kind, const QString &objectName, const QString &text);

    // The operation whose right a command of the device needs: the same for every road
    // that sends the command, a sub-panel's button or a route test.
    static QString commandOperation(const QString &deviceTitle, const QString &rightWord);

    // A command is between its press and its end (rights check, confirmation).
    bool isCommandRunning() const { return m_commandRunning; }

protected:
    // Held through one command: the rights check and the confirmation are modal, and a
    // second press that reaches the panel meanwhile must neither run a second command
    // nor send this one twice. Not started while another command of the panel runs.
    class CommandRun
    {
    public:
        explicit CommandRun(VisSubUnitEditor *panel);
        ~CommandRun();
        CommandRun(const CommandRun &) = delete;
        CommandRun &operator=(const CommandRun &) = delete;
        bool started() const { return m_started; }

    private:
        // The panel may go while a modal window is open.
        QPointer<VisSubUnitEditor> m_panel;
        bool m_started;
    };

    // The operator's leave for a plant command of a device, one road for every
    // sub-panel that commands one: the project's rights check of the action
    // "Mchb~<device title>~Режим работы~<right word>", then, for a command that can start
    // equipment (a confirmation text given), the operator's confirmation with the
    // optional warning bell. False when refused or declined (the check and the dialog
    // tell the operator why), or without a project to ask. It runs modal windows: the
    // caller checks that it and its device are still there afterwards, and that the
    // command can still go out, before it journals and queues it.
    bool commandPermitted(const QString &deviceTitle, const QString &rightWord, const QString &confirmation,
                          IWemCurrentTag *tags, const QString &bellTagName);

    // What a plant command of a device asks and leaves in the journal.
    struct DeviceCommand
    {
        // The right word of commandPermitted: the machine panel's of the like command.
        QString rightWord;
        // For a command that can set equipment going; empty: not confirmed.
        QString confirmation;
        QString journalText;
    };
    // The whole road of a plant command of the device, the same for every sub-panel
    // that has no road of its own: not while another command of the panel runs; canSend
    // (whether the device's provider can take it, telling the operator why not);
    // commandPermitted with the device's full title and the plant's warning bell; `ask`
    // when given (a value to enter: it may complete the journal text, false drops the
    // command); canSend again, since the modal windows let the plant refresh; the
    // journal record; then `queue`. canSend, ask and queue are called only while the
    // panel and the device are still there. True when the command was queued.
    bool sendCommand(EquipmentSubUnit *device, DeviceCommand command, const std::function<bool()> &canSend,
                     const std::function<void()> &queue, const std::function<bool(DeviceCommand &)> &ask = {});

private:
    // Not owned; the panel outlives neither in practice, but a stale pointer must not
    // turn a journal write into a crash.
    QPointer<ProcessController> m_processController;
    QPointer<VisualProject> m_visualProject;
    bool m_commandRunning = false;
};
