#pragma once

#include "visual/visbase.h"

#include <QPoint>
#include <QSize>

class QFrame;

// What the module finder and the module testers share as visuals: a frame of their own,
// placed and sized by the project, that goes into any container.
class VisServiceFrame : public VisBase
{
    Q_OBJECT
public:
    QWidget *widget() override;
    bool canBeChildOf(Component *parent, int mode) override;
    QPoint pos() const;
    QSize size() const;

public slots:
    void setPos(QPoint pos);
    void setSize(QSize size);

signals:
    void posChanged();
    void sizeChanged();

protected:
    explicit VisServiceFrame(QObject *parent);

    QFrame *m_frame;
};
