#pragma once

#include "visual/visbase.h"

#include <QPointer>
#include <QString>

class ProcessController;
class VisReportPageWdg;

// The reports of one folder on a screen of the running project: the operator picks one
// from the list in "reports.ini", sets its parameters and sees its pages at once, then
// prints them or saves them as PDF.
class VisReportPage : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QString reportsPath READ reportsPath WRITE setReportsPath NOTIFY reportsPathChanged)
public:
    Q_INVOKABLE explicit VisReportPage(QObject *parent = nullptr);
    ~VisReportPage() override;

    QWidget *widget() override;
    VisReportPageWdg *pageWidget() const { return m_widget; }

    // The folder as set; empty means "reports" beside the project file.
    QString reportsPath() const { return m_reportsPath; }
    // Emits reportsPathChanged on every call, so the list is read again.
    void setReportsPath(const QString &path);
    // The folder the list is read from.
    QString reportsFolder();

    // Keeps the controller, then reads a stored folder from the project settings, or
    // reads the list again from the folder as it stands.
    void start(ProcessController *controller) override;
    // Only on a VisContainer.
    bool canBeChildOf(Component *parent, int mode) override;

    // The folder stored in the project settings under the component's full name; false
    // when none is stored.
    bool loadReportsPath();
    // False, the reason logged, when the settings file could not be written.
    bool saveReportsPath();

public slots:
    // Rebuilds the report list from "reports.ini" of the folder.
    void refreshReportPageWidget();

signals:
    void reportsPathChanged();
    void reportsChanged();

private:
    QString m_reportsPath;
    VisReportPageWdg *m_widget;
    QPointer<ProcessController> m_controller;
};
