#pragma once

#include "core/wemlink.h"
#include "equipment/equipmentunit.h"
#include "visual/visbaseeditor.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <functional>

class IWemTagHistory;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QTextEdit;
class QVBoxLayout;
class QWidget;
class UnitNotesStore;
class VisSubUnitEditor;
class WemTimer;

// The pop-up control panel of an equipment unit. A click on a device picture inside a
// unit visual opens it for that unit: one device sub-panel per device, in the unit's
// device order, the "Параметры" button of the unit settings and the operators' note of
// the unit. While it is shown the sub-panels are refreshed every 500 ms.
//
// The notes of all units live in the project's one UnitNotesStore, shared with every
// other unit panel of the project; a saved note reaches the file at once.
class VisUnitEditor : public VisBaseEditor
{
    Q_OBJECT
    Q_PROPERTY(WemLink visOwner READ visOwner WRITE setVisOwner)
    Q_PROPERTY(WemLink dbLink READ dbLink WRITE setDbLink)
public:
    Q_INVOKABLE explicit VisUnitEditor(QObject *parent = nullptr);
    // The sub-panels and the panel go with it.
    ~VisUnitEditor() override;

    // The panel's column beside the scheme; every sub-panel fits its width.
    static constexpr int PanelWidth = 280;

    WemLink visOwner() const { return m_visOwner; }
    void setVisOwner(const WemLink &link) { m_visOwner = link; }
    WemLink dbLink() const { return m_dbLink; }
    void setDbLink(const WemLink &link) { m_dbLink = link; }

    // Takes every device picture (VisSubUnit): its click opens the panel.
    bool bindVisual(QObject *component) override;
    void closeEditor() override;
    // Keeps the controller, takes the tag history of dbLink and the project's notes. The
    // project's logout closes the panel.
    void start(ProcessController *controller) override;
    void workStop() override;
    void copyContentTo(Component *target) override;

    // Run-time state, as the operator sees it.
    QFrame *panel() const { return m_panel; }
    // The panel's column of sub-panels, buttons and notes, which scrolls in the panel.
    QWidget *column() const { return m_column; }
    QScrollArea *scrollArea() const { return m_scroll; }
    EquipmentUnit *unit() const { return m_unit; }
    bool isRefreshing() const;
    // The sub-panels of the shown unit, in the unit's device order.
    QList<VisSubUnitEditor *> shownSubPanels() const;
    // Every sub-panel created so far, shown or not.
    int subPanelCount() const;
    QString notesKey() const { return m_notesKey; }
    QString note(const QString &key) const;
    QTextEdit *notesEdit() const { return m_notesEdit; }
    QPushButton *editButton() const { return m_editButton; }
    QPushButton *settingsButton() const { return m_settingsButton; }

    // What the panel needs to know of one sub-panel class: the device class it serves,
    // how to make one, its widget, and how to bind it to a device (with the tag history
    // where the class takes one).
    struct SubPanelKind
    {
        const QMetaObject *device = nullptr;
        std::function<VisSubUnitEditor *()> create;
        std::function<QWidget *(VisSubUnitEditor *)> widget;
        std::function<void(VisSubUnitEditor *, QObject *device, IWemTagHistory *history)> bind;
    };

public slots:
    void showEditor();

private slots:
    void showUnitSettings();
    void editInfo();
    void refreshTick();

protected:
    // Puts the sub-panel class of a device class in place of the one the panel knows, or
    // after the known ones for another device class. Only before the first opening.
    void setSubPanelKind(const SubPanelKind &kind);

private:
    struct Pool
    {
        SubPanelKind kind;
        QList<VisSubUnitEditor *> panels; // owned
        int inUse = 0;
    };

    bool userLoggedIn() const;
    void createPanel();
    void clearPanel();
    // Takes the next free sub-panel of the pool (a new one when none is free), lays it out
    // and binds it to the device.
    VisSubUnitEditor *takeSubPanel(Pool &pool, QObject *device);
    void finishPanel(const QString &key);
    void placePanel();
    void setNotesReadOnly(bool readOnly);
    // The notes key a device gives the unit, or empty when its kind gives none.
    static QString deviceNotesKey(QObject *device, const QString &currentKey);
    void runUnitSettingsDialog();

    WemLink m_visOwner;
    WemLink m_dbLink;

    QPointer<QFrame> m_panel;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_buttonsLayout = nullptr;
    QSpacerItem *m_spacer = nullptr;
    QTextEdit *m_notesEdit = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_settingsButton = nullptr;
    QPointer<ProcessController> m_processController;
    IWemTagHistory *m_tagHistory = nullptr;
    QPointer<EquipmentUnit> m_unit;
    QPoint m_clickPos;
    // The picture clicked last: a panel that is a window of its own opens on its screen.
    QPointer<QWidget> m_clicked;
    WemTimer *m_refreshTimer = nullptr;
    // The project's notes, shared with its other unit panels; taken at the start.
    QPointer<UnitNotesStore> m_notes;
    QString m_notesKey;
    QList<Pool> m_pools;
    // The layout order of the shown sub-panels.
    QList<VisSubUnitEditor *> m_shown;
};
