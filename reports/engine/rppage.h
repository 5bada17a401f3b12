#pragma once

#include "reports/engine/ilsfilterclass.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>

class ReportDrawBox;
class RpDataStorage;
class RpMainData;
class RpPageFix;
class RpPageFooter;
class RpPageHeader;

// The page template of a report: its size and margins in report units, and its bands.
class RpPage : public QObject, public ILSFilterClass
{
    Q_OBJECT
    Q_INTERFACES(ILSFilterClass)
    Q_PROPERTY(double height READ height WRITE setHeight)
    Q_PROPERTY(double width READ width WRITE setWidth)
    Q_PROPERTY(double marginLeft READ marginLeft WRITE setMarginLeft)
    Q_PROPERTY(double marginRight READ marginRight WRITE setMarginRight)
    Q_PROPERTY(double marginTop READ marginTop WRITE setMarginTop)
    Q_PROPERTY(double marginBottom READ marginBottom WRITE setMarginBottom)
public:
    Q_INVOKABLE explicit RpPage(QObject *parent = nullptr);
    ~RpPage() override;

    // Takes one page header and one page footer (a second is refused and keeps its
    // parent) and any number of main-data bands.
    bool addChild(QObject *child) override;
    // The page header, the main-data bands in order, the page footer.
    QObject *child(int index) override;

    double height() const { return m_height; }
    double width() const { return m_width; }
    double marginLeft() const { return m_marginLeft; }
    void setMarginLeft(double margin) { m_marginLeft = margin; }
    double marginRight() const { return m_marginRight; }
    void setMarginRight(double margin) { m_marginRight = margin; }
    double marginTop() const { return m_marginTop; }
    void setMarginTop(double margin) { m_marginTop = margin; }
    double marginBottom() const { return m_marginBottom; }
    void setMarginBottom(double margin) { m_marginBottom = margin; }

    RpPageHeader *pageHeader() const { return m_pageHeader; }
    RpPageFooter *pageFooter() const { return m_pageFooter; }
    const QList<RpMainData *> &mainData() const { return m_mainData; }

    // In the order of child().
    QObject *band(int index) { return child(index); }
    int bandCount() const;
    // A page header or footer is destroyed; a main-data band is only taken out of the
    // list. False for anything the page does not hold.
    bool removeBand(QObject *band);

    // The page header, the page footer, then each data band; false at the first failure.
    bool prepare(RpDataStorage *storage, ReportDrawBox *drawBox, QString *errorString);
    // Before a run: the first data band is current, and every data band opens its data set.
    void initGeneration(RpDataStorage *storage, ReportDrawBox *drawBox, QString *errorString);
    // What a run answers after each band laid out on the page being built: go on, pause
    // (the page waits in the template, and the next generatePage goes on with it), or stop
    // the run (the answer has put the reason in errorString).
    enum class Step { Go, Pause, Stop };
    using StepCheck = std::function<Step(const RpPageFix *page)>;
    // The next page of the run (owned by the caller), or nullptr when nothing is left to
    // print, on a failure (the reason in errorString), or when check paused the page, which
    // paused then tells.
    RpPageFix *generatePage(RpDataStorage *storage, bool onlyOnePass, ReportDrawBox *drawBox, QString *errorString,
                            const StepCheck &check = StepCheck(), bool *paused = nullptr);
    // The page a run is laying out or has paused on; nullptr between pages.
    const RpPageFix *openPage() const { return m_openPage; }

public slots:
    void setHeight(double height) { m_height = height; }
    void setWidth(double width) { m_width = width; }

private:
    double m_height = 29.7;
    double m_width = 21.0;
    double m_marginLeft = 2.0;
    double m_marginRight = 2.0;
    double m_marginTop = 2.0;
    double m_marginBottom = 2.0;
    RpPageHeader *m_pageHeader = nullptr;
    QList<RpMainData *> m_mainData;
    RpPageFooter *m_pageFooter = nullptr;
    int m_bandIndex = 0;
    // The page a paused run goes on with, the room still free on it, and whether a data
    // band has printed on it yet.
    RpPageFix *m_openPage = nullptr;
    QRectF m_openFreeArea;
    bool m_openEmpty = true;

    // Starts m_openPage with the page header and footer; false on a failure.
    bool beginPage(RpDataStorage *storage, bool onlyOnePass, ReportDrawBox *drawBox, QString *errorString);
    void dropOpenPage();
};
