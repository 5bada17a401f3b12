#pragma once

#include "core/wemlink.h"
#include "visual/visbase.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class ProcessController;
class VisTermoReportWdg;

// The thermometry report page on a screen: the current temperatures of the linked silos
// or the archive of the thermometry database at a moment, through the templates
// "termo_cur.xml" and "termo_stored.xml" of the reports folder.
class VisTermoReport : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QString reportsPath READ reportsPath WRITE setReportsPath NOTIFY reportsPathChanged)
    Q_PROPERTY(WemLinkList equipment READ equipment WRITE setEquipment NOTIFY equipmentChanged)
    Q_PROPERTY(WemLink dataBase READ dataBase WRITE setDataBase NOTIFY dataBaseChanged)
    Q_PROPERTY(QStringList query READ query WRITE setQuery NOTIFY queryChanged)
public:
    Q_INVOKABLE explicit VisTermoReport(QObject *parent);
    Q_INVOKABLE VisTermoReport();
    ~VisTermoReport() override;

    QWidget *widget() override;
    VisTermoReportWdg *reportWidget() const { return m_widget; }

    // The folder as set; empty (or blank) means "reports" beside the project file.
    QString reportsPath() const { return m_reportsPath; }
    // Emits reportsPathChanged() on every call.
    void setReportsPath(const QString &path);
    WemLinkList equipment() const;
    // Emits equipmentChanged() on every call.
    void setEquipment(const WemLinkList &links);
    WemLink dataBase() const;
    // Emits dataBaseChanged() on every call.
    void setDataBase(const WemLink &link);
    QStringList query() const;
    // Emits queryChanged() only when a line differs.
    void setQuery(const QStringList &lines);
    // The folder the templates are read from.
    QString reportsFolder();

    // Keeps the controller, the base start, then the folder stored in the project
    // settings, and the page's folder and archive button.
    void start(ProcessController *controller) override;
    // The page stays as it is.
    void workStop() override;
    // Only on a VisContainer.
    bool canBeChildOf(Component *parent, int mode) override;

    // False, the reason logged, without project settings or when they cannot be written.
    bool saveReportsPath();

signals:
    void reportsPathChanged();
    void equipmentChanged();
    void dataBaseChanged();
    void queryChanged();

private slots:
    void refreshReportPageWidget();

private:
    void loadReportsPath();

    VisTermoReportWdg *m_widget;
    QPointer<ProcessController> m_controller;
    QString m_reportsPath;
};
