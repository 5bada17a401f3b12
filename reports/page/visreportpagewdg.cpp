/*
 * Lets the operator choose a report from a tree, set its parameters, and see, print or save its
 * pages. A new current item leads to changeReport(), which shows a refusal or calls loadReport();
 * once the template is prepared, the parameter editors are built and refreshReport() generates the
 * pages. One Report object, made at the first load, serves all later ones. Wait panel, error panel
 * and pages take turns in the scroll area through replacePageArea(). The wait panel goes up before
 * a run starts, so that no widget still shows pages which the run destroys.
 */
#include "reports/page/visreportpagewdg.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/wemfunctions.h"
#include "core/wemmodal.h"
#include "reports/engine/lsfilter.h"
#include "reports/engine/report.h"
#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpclassfactory.h"
#include "reports/engine/rppage.h"
#include "reports/engine/rppagefix.h"
#include "reports/engine/rppagewidget.h"
#include "reports/engine/rpparameter.h"
#include "reports/engine/rpprmcombobox.h"
#include "reports/engine/rpprmdate.h"
#include "reports/engine/rpprmint.h"
#include "reports/engine/rpprmsqlcombobox.h"
#include "reports/engine/rpprmtime.h"
#include "reports/page/reportpageoutput.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>

namespace {

QPushButton *reportPageButton(const QIcon &icon, const QString &tip)
{
    auto *button = new QPushButton;
    button->setFixedWidth(24);
    button->setIcon(icon);
    button->setToolTip(tip);
    return button;
}

void reportPageGrey(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::All, QPalette::Window, QColor(Qt::lightGray));
    widget->setPalette(palette);
    // A plain child widget does not paint its own background, so without this the grey of the
    // palette would not show.
    widget->setAutoFillBackground(true);
}

} // namespace

VisReportPageWdg::VisReportPageWdg(QWidget *parent)
    : QWidget(parent)
    , m_tree(new QTreeWidget)
    , m_parameterRow(new QWidget)
    , m_parameterLayout(new QHBoxLayout(m_parameterRow))
    , m_refreshButton(reportPageButton(plotToolIcon(QStringLiteral("refresh")),
                                       QStringLiteral("Сформировать отчёт")))
    , m_printButton(reportPageButton(plotToolIcon(QStringLiteral("print")),
                                     QStringLiteral("Печать")))
    , m_pdfButton(reportPageButton(QIcon(loadMaskedPixmap(QStringLiteral(":/images/pdf.png"))),
                                   QStringLiteral("Сохранить в PDF")))
    , m_scrollArea(new QScrollArea)
{
    m_tree->setColumnCount(1);
    m_tree->setHeaderHidden(true);

    m_parameterLayout->setContentsMargins(0, 0, 0, 0);
    m_parameterLayout->setSpacing(1);
    reportPageGrey(m_parameterRow);

    auto *toolRow = new QFrame;
    reportPageGrey(toolRow);
    auto *toolLayout = new QHBoxLayout(toolRow);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->setSpacing(1);
    toolLayout->addWidget(m_parameterRow);
    toolLayout->addWidget(m_refreshButton);
    toolLayout->addWidget(m_printButton);
    toolLayout->addWidget(m_pdfButton);
    toolLayout->addStretch();

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(toolRow);
    rightLayout->addWidget(m_scrollArea);

    auto *splitter = new QSplitter;
    splitter->addWidget(m_tree);
    splitter->addWidget(right);
    // The sizes work as proportions: the splitter scales them to its real width, which gives the
    // tree about a fifth.
    splitter->setSizes({200, 800});

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(splitter);

    // Gives pageArea() a widget before the first report is chosen.
    replacePageArea(new QWidget);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &VisReportPageWdg::changeReport);
    connect(m_refreshButton, &QPushButton::released, this, &VisReportPageWdg::refreshReport);
    connect(m_printButton, &QPushButton::released, this, &VisReportPageWdg::printReport);
    connect(m_pdfButton, &QPushButton::released, this, &VisReportPageWdg::exportToPdf);
}

VisReportPageWdg::~VisReportPageWdg()
{
    // The page widgets read the report's pages: they go before the report.
    delete m_scrollArea->takeWidget();
    // QPrinter is not a QObject and has no parent to delete it. The report is a child of this
    // widget and goes later, with the base class.
    delete m_printer;
}

void VisReportPageWdg::clearReports()
{
    // Without the blocker, clearing could call changeReport() while the hashes still hold the
    // items being deleted. The hashes are emptied along with the tree because they are keyed by
    // item address, and a new item may get the address of an old one.
    const QSignalBlocker blocker(m_tree);
    m_tree->clear();
    m_paths.clear();
    m_refusals.clear();
}

QTreeWidgetItem *VisReportPageWdg::addBranch(const QString &title)
{
    QTreeWidgetItem *item = nullptr;
    // Equal parts are not merged: "Shift/Day" and "Shift/Night" make two top items "Shift" with
    // one child each. An empty title still gives one empty part, so the returned item is never
    // null.
    for (const QString &part : title.split(QLatin1Char('/'))) {
        // The titles come from the list of reports.
        auto *next = new QTreeWidgetItem(QStringList{filetext::caption(part)});
        if (item)
            item->addChild(next);
        else
            m_tree->addTopLevelItem(next);
        item = next;
    }
    return item;
}

void VisReportPageWdg::addReport(const QString &entry)
{
    // Only the first "=" separates: "Day=/r/a=b" gives the title "Day" and the path "/r/a=b".
    const int split = entry.indexOf(QLatin1Char('='));
    const QString title = split < 0 ? entry : entry.left(split);
    const QString path = split < 0 ? QString() : entry.mid(split + 1);
    m_paths.insert(addBranch(title), path);
}

void VisReportPageWdg::addRefusedReport(const QString &title, const QString &reason)
{
    m_refusals.insert(addBranch(title), reason);
}

void VisReportPageWdg::changeReport()
{
    // The current item may be null or an inner item of a branch. Neither is a key in the hashes,
    // so the page then stays as it is.
    QTreeWidgetItem *item = m_tree->currentItem();
    if (m_refusals.contains(item)) {
        showError(QStringLiteral("Ошибка загрузки отчёта!"), m_refusals.value(item));
        return;
    }
    if (m_paths.contains(item))
        loadReport(m_paths.value(item));
}

void VisReportPageWdg::replacePageArea(QWidget *content)
{
    // The old pages' widgets go now: the next run destroys the pages they show.
    delete m_scrollArea->takeWidget();
    m_pageArea = content;
    // The scroll area owns the content from here on; m_pageArea only points at it until the next
    // replacement.
    m_scrollArea->setWidget(content);
}

void VisReportPageWdg::showBusy(const QString &text)
{
    replacePageArea(createReportWaitPanel(text));
    updateOutputButtons();
}

bool VisReportPageWdg::isBusy() const
{
    return m_report && m_report->isBusy();
}

void VisReportPageWdg::updateOutputButtons()
{
    // The pages of the run out are not made yet, and those before are gone.
    m_printButton->setEnabled(!isBusy());
    m_pdfButton->setEnabled(!isBusy());
}

void VisReportPageWdg::loadReport(const QString &path)
{
    // The editors are tied to the parameters of the report loaded before, so they go before the
    // load empties it. takeAt() only detaches the layout item, which leaves both the widget and
    // the item to be deleted here.
    while (QLayoutItem *item = m_parameterLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_report)
        m_report = new Report(this);
    showBusy(QStringLiteral("Отчёт загружается: подключение к базам данных отчёта..."));
    loadReportTemplate(m_report, path, this, [this](bool ok, const QString &errorTitle, const QString &errorText) {
        if (!ok) {
            showError(errorTitle, errorText);
            return;
        }
        // The editors come before the generation because filling a list editor already writes to
        // its parameter.
        buildParameterEditors();
        refreshReport();
    });
    // showBusy() set the buttons before the load began, when the report might not have been busy
    // yet, so they are set again now that it may be.
    updateOutputButtons();
}

void VisReportPageWdg::buildParameterEditors()
{
    for (int i = 0; i < m_report->parameterCount(); ++i) {
        RpParameter *parameter = m_report->parameter(i);
        if (!parameter || !parameter->needEditor())
            continue;
        // An option such as " width = 120 " is stored as "width" with the value "120"; one without
        // "=" gets an empty value, and a repeated name keeps the last value.
        QMap<QString, QString> options;
        for (const QString &option : parameter->options()) {
            const int split = option.indexOf(QLatin1Char('='));
            if (split < 0)
                options.insert(option.simplified(), QString());
            else
                options.insert(option.left(split).simplified(), option.mid(split + 1).simplified());
        }
        QWidget *editor = nullptr;
        if (auto *number = qobject_cast<RpPrmInt *>(parameter)) {
            auto *box = new QSpinBox;
            // The range comes before the value, since a spin box starts with 0 to 99 and would cut
            // 150 down to 99. The signal is connected after both, so building the editor does not
            // write to the parameter.
            box->setRange(INT_MIN, INT_MAX);
            box->setValue(number->val());
            box->setFixedWidth(box->sizeHint().width() + 50);
            connect(box, QOverload<int>::of(&QSpinBox::valueChanged), number, &RpPrmInt::setVal);
            editor = box;
        } else if (auto *date = qobject_cast<RpPrmDate *>(parameter)) {
            auto *edit = new QDateEdit(date->date());
            edit->setFixedWidth(edit->sizeHint().width());
            connect(edit, &QDateEdit::dateChanged, date, &RpPrmDate::setDate);
            editor = edit;
        } else if (auto *time = qobject_cast<RpPrmTime *>(parameter)) {
            auto *edit = new QTimeEdit(time->time());
            edit->setFixedWidth(edit->sizeHint().width());
            connect(edit, &QTimeEdit::timeChanged, time, &RpPrmTime::setTime);
            editor = edit;
        } else if (auto *list = qobject_cast<RpPrmComboBox *>(parameter)) {
            auto *box = new QComboBox;
            box->setFixedWidth(box->sizeHint().width());
            // The index is read before the box is filled: the first item added becomes current,
            // and the connection passes its text to the parameter at once. With index 2, the
            // parameter first receives item 0, and setCurrentIndex(2) below then passes the right
            // text again.
            const int index = list->index();
            // The choices come from the report's file: each shows within the display bound
            // and holds its whole text, which the parameter takes.
            connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), list,
                    [list, box](int chosen) { list->setValueByText(box->itemData(chosen).toString()); });
            for (const QString &item : list->items())
                box->addItem(filetext::caption(item), item);
            box->setCurrentIndex(index);
            editor = box;
        } else if (auto *sqlList = qobject_cast<RpPrmSqlComboBox *>(parameter)) {
            auto *box = new QComboBox;
            box->setFixedWidth(box->sizeHint().width());
            // Taken before the box is filled, for the same reason as the index of a list above.
            const QString current = sqlList->descriptionOf(sqlList->valueText());
            // The descriptions come from the database: as the choices of a list above.
            connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), sqlList,
                    [sqlList, box](int chosen) { sqlList->setValueByText(box->itemData(chosen).toString()); });
            for (const QString &description : sqlList->descriptions())
                box->addItem(filetext::caption(description), description);
            // Found by the whole text, as the shown caption may be shortened; of equal
            // descriptions the first is taken. When none matches, the first description stays
            // chosen, and it is also what the parameter has been passed.
            const int shown = box->findData(current);
            if (shown >= 0)
                box->setCurrentIndex(shown);
            editor = box;
        }
        if (!editor)
            continue;
        bool isNumber = false;
        // A missing width, or one such as "120px", is no number, and the editor silently keeps the
        // width set above. Of the numbers, 1 and 1280 are taken, while 0 and 1281 are logged and
        // ignored.
        const int width = options.value(QStringLiteral("width")).toInt(&isNumber, 10);
        // Wider than the smallest screen the editor can never be shown, and far wider
        // the page grows past what can be painted.
        if (isNumber && (width < 1 || width > maxParameterEditorWidth)) {
            logWarning(QStringLiteral("Параметр отчёта \"%1\": ширина редактора %2 вне пределов от 1 до %3, "
                                      "оставлена его собственная.")
                           .arg(filetext::cut(parameter->objectName()))
                           .arg(width)
                           .arg(maxParameterEditorWidth),
                       WEM_SENDER);
        } else if (isNumber) {
            editor->setFixedWidth(width);
        }
        // Until this line the editor has no parent; the layout hands it to the parameter row.
        m_parameterLayout->addWidget(editor);
    }
}

void VisReportPageWdg::refreshReport()
{
    // A report that is still being prepared is generated once it is.
    if (!m_report || (m_report->isBusy() && !m_report->isPrepared()))
        return;
    // Also reached while an earlier generation is still reading its data. The new run replaces
    // that one, whose callback then never comes, so only the latest view gets into the page area.
    showBusy(QStringLiteral("Отчёт формируется: чтение данных из баз данных отчёта..."));
    generateReportView(m_report, this, [this](QWidget *view) {
        replacePageArea(view);
        updateOutputButtons();
    });
    // Needed after the one in showBusy(), which ran before the generation started. When the
    // callback has already come, this only repeats its result.
    updateOutputButtons();
}

void VisReportPageWdg::showError(const QString &title, const QString &details)
{
    replacePageArea(createReportErrorPanel(title, details));
    updateOutputButtons();
}

QPrinter *VisReportPageWdg::printer()
{
    // Made at the first print and kept until the widget is destroyed, so choices made in the print
    // dialog can carry over to the next print.
    if (!m_printer)
        m_printer = new QPrinter(QPrinter::ScreenResolution);
    return m_printer;
}

bool VisReportPageWdg::paintPages(QPrinter *target)
{
    return paintReportPages(m_report, target);
}

void VisReportPageWdg::printReport()
{
    printReportPages(this, m_report, printer());
}

void VisReportPageWdg::exportToPdf()
{
    // A printer of its own keeps the PDF settings away from the one used for paper. It lives only
    // for this call, so the export has to finish within it.
    QPrinter pdf(QPrinter::ScreenResolution);
    exportReportPdf(this, m_report, &pdf);
}
