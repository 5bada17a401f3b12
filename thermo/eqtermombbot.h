#pragma once

#include "equipment/eqtagbinding.h"
#include "thermo/eqtermomb.h"

#include <array>
#include <memory>
#include <vector>

// The BOT thermometry module: 8 suspensions with a configured number of sensors each.
// It reads tags only, under its own tagPath: PDV<nn>.T<jj> (numbers from 01),
// PDV<nn>.TMax and SYSTEM.ErrorFlag; `changeTable` entries "suspension;sensor;tag"
// (indexes from 0) name single sensors' tags directly.
class EqTermoMbBOT : public EqTermoMB
{
    Q_OBJECT
    Q_PROPERTY(int sensCount00 READ sensCount00 WRITE setSensCount00 NOTIFY sensCount00Changed)
    Q_PROPERTY(int sensCount01 READ sensCount01 WRITE setSensCount01 NOTIFY sensCount01Changed)
    Q_PROPERTY(int sensCount02 READ sensCount02 WRITE setSensCount02 NOTIFY sensCount02Changed)
    Q_PROPERTY(int sensCount03 READ sensCount03 WRITE setSensCount03 NOTIFY sensCount03Changed)
    Q_PROPERTY(int sensCount04 READ sensCount04 WRITE setSensCount04 NOTIFY sensCount04Changed)
    Q_PROPERTY(int sensCount05 READ sensCount05 WRITE setSensCount05 NOTIFY sensCount05Changed)
    Q_PROPERTY(int sensCount06 READ sensCount06 WRITE setSensCount06 NOTIFY sensCount06Changed)
    Q_PROPERTY(int sensCount07 READ sensCount07 WRITE setSensCount07 NOTIFY sensCount07Changed)
    Q_PROPERTY(QStringList changeTable READ changeTable WRITE setChangeTable NOTIFY changeTableChanged)
public:
    static constexpr int suspensionCount = 8;
    // Raw values beyond this (tenths) are an open circuit.
    static constexpr int rawLimit = 32000;

    Q_INVOKABLE explicit EqTermoMbBOT(QObject *parent);
    Q_INVOKABLE EqTermoMbBOT();

    int sensCount(int pdv) const;
    void setSensCount(int pdv, int count);
    int sensCount00() const { return m_counts[0]; }
    int sensCount01() const { return m_counts[1]; }
    int sensCount02() const { return m_counts[2]; }
    int sensCount03() const { return m_counts[3]; }
    int sensCount04() const { return m_counts[4]; }
    int sensCount05() const { return m_counts[5]; }
    int sensCount06() const { return m_counts[6]; }
    int sensCount07() const { return m_counts[7]; }
    QStringList changeTable() const { return m_changeTable; }

    float temperature(int pdv, int sensor) override;
    float maxTemperature(int pdv, bool *error) override;
    QVector<float> temperatures(int pdv) override;
    // The suspension's count setting, 0 for one of 0 or less.
    int sensorCount(int pdv) const override;

    // The tag a sensor reads (empty before the start or outside the suspension).
    QString sensorTagName(int pdv, int sensor) const;
    QString maxTagName(int pdv) const;

    QList<ComponentProblem> problems(int kind) override;
    void start(ProcessController *controller) override;
    void workStop() override;
    void copyContentTo(Component *target) override;

public slots:
    void setSensCount00(int count) { setSensCount(0, count); }
    void setSensCount01(int count) { setSensCount(1, count); }
    void setSensCount02(int count) { setSensCount(2, count); }
    void setSensCount03(int count) { setSensCount(3, count); }
    void setSensCount04(int count) { setSensCount(4, count); }
    void setSensCount05(int count) { setSensCount(5, count); }
    void setSensCount06(int count) { setSensCount(6, count); }
    void setSensCount07(int count) { setSensCount(7, count); }
    void setChangeTable(const QStringList &table);
    void refreshState();

signals:
    void sensCount00Changed();
    void sensCount01Changed();
    void sensCount02Changed();
    void sensCount03Changed();
    void sensCount04Changed();
    void sensCount05Changed();
    void sensCount06Changed();
    void sensCount07Changed();
    void changeTableChanged();
    // Declared for the project files; never emitted.
    void sensorCountChanged();

private:
    struct Suspension
    {
        QStringList sensorNames;
        // Owned one by one: the declared bindings must not move.
        std::vector<std::unique_ptr<EqTagBinding>> sensors;
        QString maxName;
        EqTagBinding max;
    };

    IWemCurrentTag *tags() const;
    void buildTags();
    void clearTags();
    float rawTemperature(const EqTagBinding &binding) const;

    std::array<int, suspensionCount> m_counts;
    QStringList m_changeTable;
    std::array<Suspension, suspensionCount> m_pdv;
    QString m_errorName;
    EqTagBinding m_error;
    bool m_running = false;
};
