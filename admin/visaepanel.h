#pragma once

#include "core/component.h"

#include <QString>

class QTableWidgetItem;
class QWidget;

// Base of the settings panels of the project's administration dialog. A panel is an
// ordinary project component; each opening of the dialog asks it for a fresh page, and
// the dialog tells it when its page is left. Only what a panel saves (in a provider's
// run-time settings, the project's settings files or files of the working folder)
// outlives a page.
//
// The base has no invokable constructor: the class registry creates only the concrete
// panels, and each of them accepts nothing but a VisAdminSettingsEditor as its parent.
class VisAEPanel : public Component
{
    Q_OBJECT
    // The text of the panel in the dialog's tree.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
public:
    explicit VisAEPanel(QObject *parent = nullptr);

    QString title() const { return m_title; }

    // The base copy, and the title to a panel: a panel copies only what it adds.
    void copyContentTo(Component *target) override;

    // The panel's page, without a parent: the dialog takes it over and destroys it when it
    // closes. Null in the base.
    virtual QWidget *createWidget();
    // The page is left, or the dialog closes while it is shown.
    virtual void leavePanel();

    // A column heading of a page's table: bold, neither selectable nor editable.
    static QTableWidgetItem *headingItem(const QString &text);

public slots:
    void setTitle(const QString &title);

signals:
    void titleChanged();

private:
    QString m_title;
};
