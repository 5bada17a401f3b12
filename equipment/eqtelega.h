#pragma once

#include "equipment/equipmentsubunit.h"
#include "equipment/eqtagbinding.h"

// A trolley that the plant controller moves between numbered positions, with a gate
// that has positions of its own. The object mirrors the trolley's tags and queues the
// two requests the operator gives: a trolley position and a gate position. The tag
// names are the tag base (path + "." + tagName) followed directly by the suffix:
//   "ReqPos"  requested position (read, written by setReqPos)
//   "ReqZdv"  requested gate position (read, written by setReqZdv)
//   "CurPos"  current position; 0 or less while the trolley is between positions
//   "LastPos" last position reached
//   "CurZdv"  current gate position (1 or 2)
//   "Error", "Alarm", "Sost", "Sensors", "SYSTEM.ErrorFlag": read and kept
// A tag not found is looked up again at every refresh. A provider that is not ready
// leaves the last values as they are and the requests waiting; a request that has
// waited longer than RequestLifetimeMs is dropped: a move must not start long after the
// operator asked for it.
class EqTelega : public EquipmentSubUnit
{
    Q_OBJECT
public:
    static constexpr int RequestLifetimeMs = 10000;

    Q_INVOKABLE explicit EqTelega(QObject *parent = nullptr);

    // The last values read; 0 until read.
    int reqPos() const { return m_tags[ReqPos].value; }
    int reqZdv() const { return m_tags[ReqZdv].value; }
    int curPos() const { return m_tags[CurPos].value; }
    int lastPos() const { return m_tags[LastPos].value; }
    int curZdv() const { return m_tags[CurZdv].value; }
    int errorValue() const { return m_tags[Error].value; }
    int alarmValue() const { return m_tags[Alarm].value; }
    int sostValue() const { return m_tags[Sost].value; }
    int sensorsValue() const { return m_tags[Sensors].value; }
    int errorFlagValue() const { return m_tags[ErrorFlag].value; }
    // The full names of the two request tags (from the tag base of the last start).
    QString reqPosTagName() const;
    QString reqZdvTagName() const;
    // A request waits for its write.
    bool isReqPosPending() const { return m_tags[ReqPos].writePending; }
    bool isReqZdvPending() const { return m_tags[ReqZdv].writePending; }

    QString tagBase() const override;
    // A heading and the two request rows.
    void declareParameters(EqDynamicParameters *table) override;

public slots:
    void refreshState() override;
    // Queue the request, written at the first refresh that finds its tag with the
    // provider ready; a later request before that replaces it.
    void setReqPos(int val);
    void setReqZdv(int val);

private:
    enum Tag { ReqPos, ReqZdv, Error, Alarm, CurPos, LastPos, Sost, Sensors, CurZdv, ErrorFlag, TagCount };

    void queueRequest(Tag tag, int value);
    // Drops the requests older than their lifetime, logged.
    void expireRequests();

    EqTagBinding m_tags[TagCount];
    // WemClock::elapsedMs of each request's queueing.
    qint64 m_queuedAt[2] = {0, 0};
};
