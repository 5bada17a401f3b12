#pragma once

#include "reports/designer/rmobandabstract.h"

#include <QPointer>

// The node of a page header or footer, or of a data header or footer (its kind says
// which): one row per memo or shape of the band. It becomes unbound by itself when the
// band goes.
class RMOBand : public RMOBandAbstract
{
    Q_OBJECT
public:
    explicit RMOBand(QObject *parent = nullptr);

    void setReportObject(QObject *object) override;
    QStringList childClassNames() const override;
    bool isConsistent() const override;
    RpBand *band() const override;

protected:
    // Binds without building the rows.
    void bind(RpBand *band);

private:
    QPointer<RpBand> m_band;
};
