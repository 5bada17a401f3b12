#pragma once

#include <QString>

#include <functional>

class QObject;
class QPrinter;
class QWidget;
class Report;

// What the report pages share to show failures and put generated pages on paper.

// The red panel that says what went wrong (both texts plain), in a container ready for
// a scrolling area. The texts are logged as a warning.
QWidget *createReportErrorPanel(const QString &title, const QString &details);

// What a report page shows while a report's data is read.
QWidget *createReportWaitPanel(const QString &text);

// Empties the report, reads the template into it and prepares it, the databases' work
// off the GUI thread (Report::prepareOffThread). done tells whether it is prepared, else
// the red panel's title and the reason (the file cannot be read, the report cannot be
// prepared, a database does not answer); it comes on the GUI thread, at once when the
// file is bad or nothing waits for a database, never after context is gone or the report
// ran anew.
using ReportLoaded = std::function<void(bool ok, const QString &errorTitle, const QString &errorText)>;
void loadReportTemplate(Report *report, const QString &path, QObject *context, ReportLoaded done);

// Generates the report, its data read off the GUI thread first
// (Report::generateOffThread). done receives its pages one under another, or the red
// panel that says why it failed, in a container ready for a scrolling area; it comes as
// loadReportTemplate's.
void generateReportView(Report *report, QObject *context, std::function<void(QWidget *view)> done);

// The printer takes the template's sheet (named when it is a standard one) and the
// report's orientation, full page, no margins.
void prepareReportPrinter(const Report *report, QPrinter *printer);

// Paints the generated pages on the printer at their true size on paper; only the
// pages of the printer's page range when it has one. False when the printer cannot be
// opened.
bool paintReportPages(Report *report, QPrinter *printer);

// The print dialog over the generated pages (all of them offered); when accepted, the
// chosen range is printed. Nothing without pages. A printer that cannot be opened is
// said in a message box.
void printReportPages(QWidget *parent, Report *report, QPrinter *printer);

// A save dialog for "report.pdf" (captions through the parent's translation context),
// then the pages as PDF on the printer. Nothing without pages or when cancelled.
void exportReportPdf(QWidget *parent, Report *report, QPrinter *printer);
