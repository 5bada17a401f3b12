#pragma once

#include "equipment/eqvalve.h"

#include <QString>
#include <QStringList>

// A diverter (direction) valve: it sends the product into one of its named directions
// and may stand in a middle position between them. Its tags are named from the tag
// base path + ".ZDVT_" + tagName (EqValve):
//   "_Sost"     bits 0-6: the direction the valve is in (0 the middle position);
//               bit 7: the valve is moving towards that direction
//   "_Control"  bits 0-6: the commanded direction (0 automatic control)
class EqZDVT : public EqValve
{
    Q_OBJECT
    // Read without the file's indentation: the names go into the rights' words and the journal.
    Q_CLASSINFO("nameLists", "directionNames")
    Q_PROPERTY(QStringList directionNames READ directionNames WRITE setDirectionNames)
public:
    Q_INVOKABLE explicit EqZDVT(QObject *parent = nullptr);

    // The names of the directions 1 .. n, in order.
    QStringList directionNames() const { return m_directionNames; }
    // The entries 0 .. n: automatic (or the middle position) and the directions.
    int directionCount() const { return m_directionNames.size() + 1; }
    // Entry 0 reads "Авто" as a command and "Среднее" as a position; entry i the name
    // of direction i; beyond the names an empty text.
    QString directionText(int index, bool commandForm) const;

    // Queues the direction as the "_Control" value (0 back to automatic). A direction
    // the valve does not have is refused (logged, nothing queued, false).
    bool setDirection(int index);

    // A direction is commanded.
    bool isManual() const override;
    QString tagBase() const override;
    // Per direction a heading and its two channels; nothing without direction names.
    void declareParameters(EqDynamicParameters *table) override;

public slots:
    void setDirectionNames(const QStringList &names) { m_directionNames = names; }

private:
    QStringList m_directionNames;
};
