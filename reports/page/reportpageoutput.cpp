/*
 * Takes a report from its template file to widgets on the screen, to a printer or into a PDF file.
 * Loading comes first, then generateReportView; printing and export return at once for a report
 * without pages. Both set the printer up with prepareReportPrinter and draw with paintReportPages,
 * so paper and PDF get the same layout. Callbacks and modal dialogs give time for objects to go,
 * which is why QPointers are checked afterwards.
 */
#include "reports/page/reportpageoutput.h"

#include "core/classlogger.h"
#include "core/wemmodal.h"
#include "reports/engine/lsfilter.h"
#include "reports/engine/report.h"
#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpclassfactory.h"
#include "reports/engine/rppage.h"
#include "reports/engine/rppagefix.h"
#include "reports/engine/rppagewidget.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

// Also logs both texts as a warning. The returned container has no parent, so the caller must
// place or delete it; the panel and labels go with it.
QWidget *createReportErrorPanel(const QString &title, const QString &details)
{
    auto *panel = new QWidget;
    panel->setFixedSize(400, 600);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::All, QPalette::Window, QColor(Qt::red));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(panel);

    auto *titleLabel = new QLabel(title);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Verdana"), 12);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    QPalette titlePalette = titleLabel->palette();
    titlePalette.setColor(QPalette::All, QPalette::WindowText, QColor(Qt::white));
    titleLabel->setPalette(titlePalette);
    layout->addWidget(titleLabel);

    // Texts of databases and templates: never read as markup.
    auto *detailsLabel = new QLabel(details);
    detailsLabel->setTextFormat(Qt::PlainText);
    detailsLabel->setWordWrap(true);
    QFont detailsFont(QStringLiteral("Verdana"), 10);
    detailsFont.setBold(true);
    detailsLabel->setFont(detailsFont);
    layout->addWidget(detailsLabel);

    auto *container = new QWidget;
    auto *containerLayout = new QVBoxLayout(container);
    containerLayout->addWidget(panel);
    logWarning(title + QLatin1Char(' ') + details, WEM_SENDER);
    return container;
}

QWidget *createReportWaitPanel(const QString &text)
{
    auto *container = new QWidget;
    auto *layout = new QVBoxLayout(container);
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    return container;
}

// Clears the report and loads it anew. A file that fails to load calls done before this function
// returns, so the caller must be ready for an answer at once.
void loadReportTemplate(Report *report, const QString &path, QObject *context, ReportLoaded done)
{
    report->clear();
    LSFilter filter;
    RpClassFactory factory;
    if (!filter.load(path, report, &factory)) {
        done(false, QStringLiteral("Ошибка загрузки отчёта!"), LSFilter::errorString());
        return;
    }
    const QPointer<Report> alive(report);
    report->prepareOffThread(context, [alive, done](bool ok) {
        // With the report gone, done is not called at all.
        if (!alive)
            return;
        if (ok)
            done(true, QString(), QString());
        else
            done(false, QStringLiteral("Ошибка подготовки к формированию отчета!"), alive->errorString());
    });
}

// done receives a new widget without a parent, the pages one under another or an error panel, and
// has to take it over.
void generateReportView(Report *report, QObject *context, std::function<void(QWidget *view)> done)
{
    const QPointer<Report> alive(report);
    report->generateOffThread(context, [alive, done](bool ok) {
        if (!alive)
            return;
        if (!ok) {
            done(createReportErrorPanel(QStringLiteral("Ошибка формирования отчёта!"), alive->errorString()));
            return;
        }
        auto *container = new QWidget;
        auto *layout = new QVBoxLayout(container);
        for (int i = 0; i < alive->pageCount(); ++i)
            layout->addWidget(alive->createPageWidget(i));
        done(container);
    });
}

void prepareReportPrinter(const Report *report, QPrinter *target)
{
    RpPage *page = report->pageTemplate();
    // Centimetres; a report without a page template gets an A4 sheet, 21.0 by 29.7. The factor 10
    // below makes millimetres of them.
    const double width = page ? page->width() : 21.0;
    const double height = page ? page->height() : 29.7;
    // The sheet of the template, named when it is a standard one (A4 and the like).
    const QPageSize size(QSizeF(qMin(width, height) * 10.0, qMax(width, height) * 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::FuzzyMatch);
    target->setPageSize(size);
    // The size above is always upright, shorter side first, and the orientation does the turning:
    // a template 29.7 wide and 21.0 high gives 210 x 297 mm and landscape.
    const bool landscape = report->orientation() == Report::Landscape || width > height;
    target->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Comes before the margins: in full page mode Qt accepts margins smaller than the printer's
    // own minimum, and drawing starts at the corner of the sheet.
    target->setFullPage(true);
    target->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Returns false when painting cannot start on the target, for instance when the PDF file cannot be
// opened for writing.
bool paintReportPages(Report *report, QPrinter *target)
{
    int from = 1;
    int to = report->pageCount();
    // A fromPage of 0 means that no range was set, and the whole report is painted.
    if (target->printRange() == QPrinter::PageRange && target->fromPage() > 0) {
        from = qMax(1, target->fromPage());
        // With 5 pages, a range of 2 to 9 paints 2 to 5, and a reversed range of 4 to 2 paints
        // page 4 alone.
        to = qMin(to, qMax(from, target->toPage()));
    }
    QPainter painter;
    if (!painter.begin(target))
        return false;
    ReportDrawBox drawBox;
    // The pages were laid out in the report's pixels: scaled so that a centimetre of the
    // template is a centimetre on paper, whatever the device's resolution.
    const qreal factor = target->logicalDpiX() / 2.54 / (qreal(drawBox.pixelsPerUnit()) * qreal(drawBox.scale()));
    // At 1200 dpi a centimetre is 1200 / 2.54 = 472.4 device pixels; if the draw box had 40 pixels
    // to the unit at scale 1, the factor would be 11.81.
    painter.scale(factor, factor);
    for (int number = from; number <= to; ++number) {
        // begin has already opened the first sheet; a newPage before it would put out an empty
        // one.
        if (number > from)
            target->newPage();
        // Page numbers count from 1 as in the print dialog, the report's pages from 0.
        report->page(number - 1)->paint(&painter, &drawBox);
    }
    painter.end();
    return true;
}

void printReportPages(QWidget *parent, Report *report, QPrinter *target)
{
    if (!report || report->pageCount() == 0)
        return;
    // The same printer may have been left set for a PDF file by exportReportPdf; the empty file
    // name sends the output to the device again.
    target->setOutputFormat(QPrinter::NativeFormat);
    target->setOutputFileName(QString());
    prepareReportPrinter(report, target);
    // The page, its printer and the report may go with the project while the dialog is
    // open; the dialog may go with the page.
    const QPointer<QWidget> parentAlive(parent);
    const QPointer<Report> reportAlive(report);
    const QPointer<QPrintDialog> dialog = new QPrintDialog(target, parent);
    dialog->setMinMax(1, report->pageCount());
    dialog->setFromTo(1, report->pageCount());
    const int result = WemModal::exec(dialog);
    // When the dialog has gone with its parent the pointer is null, and deleting null does
    // nothing.
    delete dialog;
    // A null parent is allowed, so its loss counts only when one was given.
    if (result != QDialog::Accepted || (parent && !parentAlive) || !reportAlive)
        return;
    if (!paintReportPages(report, target))
        WemModal::messageBox(parent, QMessageBox::Warning, QStringLiteral("Печать"),
                             QStringLiteral("Не удалось начать печать на принтере \"%1\".").arg(target->printerName()));
}

void exportReportPdf(QWidget *parent, Report *report, QPrinter *target)
{
    if (!report || report->pageCount() == 0)
        return;
    // The dialog's texts are looked up among the translations of the parent's class.
    const char *context = parent ? parent->metaObject()->className() : "QObject";
    const QPointer<QWidget> parentAlive(parent);
    const QPointer<Report> reportAlive(report);
    const QPointer<QFileDialog> dialog =
        new QFileDialog(parent, QCoreApplication::translate(context, "Save File"), QStringLiteral("report.pdf"),
                        QCoreApplication::translate(context, "Pdf (*.pdf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(QStringLiteral("report.pdf"));
    const int result = WemModal::exec(dialog);
    // Taken before the dialog is deleted; a dialog already gone gives an empty list, which ends
    // the export below.
    const QStringList files = dialog ? dialog->selectedFiles() : QStringList();
    delete dialog;
    // The page, its printer and the report may have gone with the project meanwhile.
    if (result != QDialog::Accepted || files.isEmpty() || (parent && !parentAlive) || !reportAlive)
        return;
    const QString fileName = files.first();
    if (fileName.isEmpty())
        return;
    // Set explicitly, so that a file name without the .pdf ending is still written as PDF.
    target->setOutputFormat(QPrinter::PdfFormat);
    target->setOutputFileName(fileName);
    // The whole report goes into the file, whatever range was printed last.
    target->setPrintRange(QPrinter::AllPages);
    prepareReportPrinter(report, target);
    if (!paintReportPages(report, target))
        WemModal::messageBox(parent, QMessageBox::Warning, QStringLiteral("Сохранение в PDF"),
                             QStringLiteral("Не удалось записать файл \"%1\".").arg(fileName));
}
