#pragma once

#include "core/wemlink.h"
#include "visual/useractioncontroller.h"
#include "visual/visbase.h"
#include "visual/viscontrollerlink.h"
#include "visual/visscript.h"

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

class EqVarSet;
class ProcessController;

// What the tag-bound inputs share: one variable of a variable set (varIndex) shown at
// every refresh after the script, written when the operator changes the input, and an
// operator action controller that may refuse the change first. A class declares its own
// stored properties (their order is its file's order) over the accessors here.
//
// Writes reach the plant only from the operator (and from scripts and stored actions
// calling the write slots): a value the refresh shows is never sent back.
class VisVarInputBase : public VisBase
{
    Q_OBJECT
public:
    // Takes the widget as its companion; scriptGlobal names it for the scripts.
    VisVarInputBase(QWidget *widget, const QString &scriptGlobal, QObject *parent);
    ~VisVarInputBase() override;

    QPoint pos() const;
    QSize size() const;
    QFont font() const;
    // Whether the font was set on the widget: one it only inherits is not stored, so it
    // keeps following its parent.
    bool hasOwnFont() const;
    QStringList script() const { return m_script.lines(); }
    WemLink eqVarSet() const { return m_varSetLink; }
    int varIndex() const { return m_varIndex; }
    WemLink controller() const { return m_controllerLink; }
    QString ctrlInfo() const { return m_ctrlInfo; }

    EqVarSet *varSet() const;
    UserActionController *actionController() const { return m_actionController.controller(); }

    // Registers for the refresh, the base start, the variable set, the script and the
    // controller.
    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;
    // Flag 2: the caption texts; flag 6: the object name; then the variable set.
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;

public slots:
    // Runs the script, then shows the variable (when varIndex is 0 or more).
    void refreshState();
    void setPos(QPoint pos);
    void setSize(QSize size);
    void setFont(QFont font);
    void setScript(QStringList lines) { m_script.setLines(lines); }
    void setEqVarSet(WemLink link) { m_varSetLink = link; }
    void setVarIndex(int index) { m_varIndex = index; }
    void setController(WemLink link) { m_controllerLink = link; }
    void setCtrlInfo(QString info) { m_ctrlInfo = info; }
    QVariant getVar(int idx);
    void setVar(int idx, QVariant value);

protected:
    enum ControllerCall {
        ConfirmThenDone, // confirmAction, then actionDone
        DoOnly,          // doAction with the visual, which journals the change itself
    };

    // The fields of ctrlInfo split at ";" (empty ones kept), and the map's positions 0
    // and 1 from them: fewer than two fields put the whole text at 1.
    QStringList ctrlFields(UserActionParams &params) const;
    // A field when it exists and is not empty, else the default.
    static QString field(const QStringList &fields, int index, const QString &fallback = QString());
    // Asks the controller with the map as the call says; true when the change may be
    // written. Without a controller true at once. A refusal is logged with both names.
    // The questions run the event loop: the caller checks that it still lives.
    bool controllerAgrees(ControllerCall call, const UserActionParams &params);
    // True while the refresh runs the script and shows the variable: a change the
    // widget reports then is not the operator's and is not written.
    bool isRefreshing() const { return m_refreshing; }
    // What a copy to the same class takes: geometry, font, script, links and index.
    void copyInputTo(VisVarInputBase *target) const;
    // The texts the search compares under flag 2.
    virtual QStringList captionTexts() const = 0;
    // Shows the variable's value without reporting it as an operator change.
    virtual void showValue(int value) = 0;

private:
    QPointer<QWidget> m_widget;
    VisControllerLink m_actionController;
    VisScript m_script;
    WemLink m_varSetLink;
    QPointer<EqVarSet> m_varSet;
    int m_varIndex = -1;
    WemLink m_controllerLink;
    QString m_ctrlInfo;
    bool m_refreshing = false;
};
