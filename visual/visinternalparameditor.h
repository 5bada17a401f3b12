#pragma once

#include "equipment/eqparameters.h"
#include "equipment/parametertablewindow.h"
#include "equipment/parametervalueeditor.h"
#include "messages/eqmessages.h"
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class WemTimer;

// The parameters-and-messages pop-up of the indicators and the scheme label, one for the
// whole program: either the value entry of one parameter at once, or the modal window
// "Параметры и сообщения" with the set's parameters (live, refreshed every second) and
// the texts of the active messages; a double click on a parameter opens its value entry.
// The text of the last change ("name = value") is kept for the clicked visual, which
// reports it to its controller. The value entry is the parameter table panel's.
//
// What it shows is held through guarded pointers, and the visual that opened it closes
// it at its stop of work: nothing is written after that, and nothing dangles.
class VisInternalParamEditor : public QObject
{
    Q_OBJECT
public:
    // With a parameter set, no message object and an index of 0 or more: the value entry
    // of that parameter ("Параметр не найден!" for an index past the set or on a
    // heading). Otherwise the window, when there is a set or a message object. Runs
    // modally; true when a window or an entry was shown and ended. One pop-up at a time:
    // a second call while one is open shows nothing.
    static bool showEditor(EqParameters *parameters, int parameterIndex, EqMessages *messages, QWidget *anchor,
                           QObject *owner = nullptr);
    // The change made in the last pop-up; empty when nothing was written.
    static QString lastChange();
    // Ends the pop-up as cancelled when that owner opened it (any owner when null).
    static void closeFor(QObject *owner);
    static bool isOpen();

private slots:
    void refreshState();
    void refreshParameters();
    void refreshMessages();
    void prmEdit();
    bool prmEdit(int n, QWidget *anchor);
    void close();

private:
    VisInternalParamEditor();
    static VisInternalParamEditor *instance(bool create);
    bool open(EqParameters *parameters, int parameterIndex, EqMessages *messages, QWidget *anchor);
    ParameterTableWindow *window();

    WemTimer *m_timer;
    QPointer<ParameterTableWindow> m_window;
    QPointer<ParameterValueEditor> m_valueDialog;
    QPointer<EqParameters> m_parameters;
    QPointer<EqMessages> m_messages;
    QString m_lastChange;
    QPointer<QObject> m_owner;
    bool m_open = false;
};
