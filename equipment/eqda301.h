#pragma once

#include "equipment/equipmentsubunit.h"
#include "equipment/eqtagbinding.h"

// A grain moistening unit run by its own controller: it measures the moisture,
// temperature and flow of the incoming product, doses water to reach the required
// moisture under a numbered programme and counts product and water. Its fourteen tags
// have fixed names under the effective tag path (path + "." + name, composed anew at
// each look-up; tagName and tagRootId play no part). All values are the controller's
// ints; the panel scales them.
class EqDA301 : public EquipmentSubUnit
{
    Q_OBJECT
public:
    enum Tag {
        Alarm,
        InputDampness,
        Temperature,
        ProductFlow,
        WaterFlow,
        ProductAmount,
        WaterAmount,
        RequiredDampness,
        AbsoluteWeight,
        Calibration,
        Programme,
        CmdStart,
        CmdStop,
        CmdZero,
        TagCount
    };

    Q_INVOKABLE explicit EqDA301(QObject *parent = nullptr);

    // The register behind a value: a panel shows it only once it was read since the link
    // last came back, and computes a command (the toggles) only from such a value.
    const EqTagBinding &tag(Tag which) const { return m_tags[which]; }
    // The tag's name as the moistener looks it up (effective tag path + "." + name).
    QString tagName(Tag which) const;

    int alarm() const { return m_tags[Alarm].value; }
    int inputDampness() const { return m_tags[InputDampness].value; }
    int temperature() const { return m_tags[Temperature].value; }
    int productFlow() const { return m_tags[ProductFlow].value; }
    int waterFlow() const { return m_tags[WaterFlow].value; }
    int productAmount() const { return m_tags[ProductAmount].value; }
    int waterAmount() const { return m_tags[WaterAmount].value; }
    int requiredDampness() const { return m_tags[RequiredDampness].value; }
    int absoluteWeight() const { return m_tags[AbsoluteWeight].value; }
    int calibration() const { return m_tags[Calibration].value; }
    int programme() const { return m_tags[Programme].value; }
    int cmdStart() const { return m_tags[CmdStart].value; }
    int cmdStop() const { return m_tags[CmdStop].value; }
    int cmdZero() const { return m_tags[CmdZero].value; }

    // Each is written at the next refresh, after its read.
    void setRequiredDampness(int value) { m_tags[RequiredDampness].queueWrite(value); }
    void setCalibration(int value) { m_tags[Calibration].queueWrite(value); }
    void setProgramme(int value) { m_tags[Programme].queueWrite(value); }
    void setCmdStart(int value) { m_tags[CmdStart].queueWrite(value); }
    void setCmdStop(int value) { m_tags[CmdStop].queueWrite(value); }
    void setCmdZero(int value) { m_tags[CmdZero].queueWrite(value); }

    // The effective tag path: the search compares it.
    QString tagBase() const override;
    // Registers, takes the provider's current tags and resets the bindings; the names
    // need no tag base.
    void start(ProcessController *controller) override;
    // The moistener reports neither lost tags nor a missing provider.
    QList<ComponentProblem> problems(int kind) override;

private:
    EqTagBinding m_tags[TagCount];
};
