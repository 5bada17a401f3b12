#pragma once

#include <QString>

class QPrinter;
class QWidget;
class Report;

// What the report pages share to show failures and put generated pages on paper.

// The red panel that says what went wrong (both texts plain), in a container ready for
// a scrolling area. The texts are logged as a warning.
QWidget *createReportErrorPanel(const QString &title, const QString &details);

// Empties the report, reads the template into it and prepares it. False with the red
// panel's title and the reason when the file cannot be read or the report prepared.
bool loadReportTemplate(Report *report, const QString &path, QString *errorTitle, QString *errorText);

// Generates the report: its pages one under another, or the red panel that says why it
// failed, in a container ready for a scrolling area.
QWidget *createGeneratedReportView(Report *report);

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
