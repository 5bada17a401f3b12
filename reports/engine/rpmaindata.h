#pragma once

#include "reports/engine/rpband.h"

#include <QString>

class RpDataFooter;
class RpDataHeader;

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

public slots:
    void setDataSetName(const QString &name) { m_dataSetName = name; }

private:
    QString m_dataSetName;
    RpDataHeader *m_dataHeader = nullptr;
    RpDataFooter *m_dataFooter = nullptr;
};
