#pragma once

#include "reports/engine/rpband.h"

#include <QString>

class RpDataFooter;
class RpDataHeader;
class RpDataSet;

// A band printed once for every row of its data set, with an optional data header before
// the first row and data footer after the last.
class RpMainData : public RpBand
{
    Q_OBJECT
    Q_PROPERTY(QString dataSetName READ dataSetName WRITE setDataSetName)
public:
    Q_INVOKABLE explicit RpMainData(QObject *parent = nullptr);

    // Takes one data header and one data footer (a second is refused and keeps its
    // parent), and memos and shapes.
    bool addChild(QObject *child) override;
    // The data header, the memos and shapes, the data footer.
    QObject *child(int index) override;

    QString dataSetName() const { return m_dataSetName; }
    RpDataHeader *dataHeader() const { return m_dataHeader; }
    RpDataFooter *dataFooter() const { return m_dataFooter; }
    // Destroy the data header or footer.
    void removeDataHeader();
    void removeDataFooter();

    // The data header, the data footer, then the band's own objects.
    bool prepare(QObject *storage, ReportDrawBox *drawBox, QString *errorString) override;
    // Before a run: finds the data set by name and opens it on its first row (a failure
    // shows only as text in errorString); the data header is pending again.
    void initGeneration(RpDataStorage *storage, ReportDrawBox *drawBox, QString *errorString);
    // Prints what fits of the data header, one row, or the data footer; noSpace when the
    // next of them does not fit (it is tried again on the next page).
    bool generate(QRectF *freeArea, RpDataStorage *storage, RpPageFix *page, bool onlyOnePass,
                  ReportDrawBox *drawBox, QString *errorString, bool *noSpace) override;
    // No data set, or its rows and the data footer are printed.
    bool isEnd() const;
    RpDataSet *dataSet() const { return m_dataSet; }

public slots:
    void setDataSetName(const QString &name) { m_dataSetName = name; }

private:
    QString m_dataSetName;
    RpDataHeader *m_dataHeader = nullptr;
    RpDataFooter *m_dataFooter = nullptr;
    RpDataSet *m_dataSet = nullptr;
    bool m_headerPending = true;
    bool m_endReached = false;
};
