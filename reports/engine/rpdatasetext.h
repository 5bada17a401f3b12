#pragma once

#include "reports/engine/rpdataset.h"

class IRpDataSetExt;

// Rows handed in by a program object (the thermometry reports pass their readings this
// way) through Report::setExtDataSource. The source is not owned.
class RpDataSetExt : public RpDataSet
{
    Q_OBJECT
public:
    explicit RpDataSetExt(QObject *parent = nullptr);

    // Every operation without a source says "Не определён набор данных!" and leaves the
    // data set at its end.
    void first(RpDataStorage *storage, QString &errorString) override;
    bool next(QString &errorString) override;
    bool eof(QString &errorString) override;
    QVariant value(const QString &fieldName, QString &errorString) override;
    // Passed on to the source.
    void close() override;
    // The source's rows.
    qint64 heldBytes() const override;
    // Takes any source, a null one too.
    bool setExtDataSource(IRpDataSetExt *source) override;

    IRpDataSetExt *source() const { return m_source; }

private:
    bool hasSource(QString &errorString) const;

    IRpDataSetExt *m_source = nullptr;
};
