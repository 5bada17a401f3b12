#pragma once

#include "core/component.h"

#include <QPointer>
#include <QString>

class QWidget;

// A small traffic light: a 30 by 20 colour box with a position and a tag name. Nothing
// binds it to a state source yet, so every refresh shows black; the box has no parent
// widget and is not shown on a screen.
class AcSvetofor : public Component
{
    Q_OBJECT
    Q_PROPERTY(int X READ x WRITE setX)
    Q_PROPERTY(int Y READ y WRITE setY)
    Q_PROPERTY(QString tagStateName READ tagStateName WRITE setTagStateName)
public:
    Q_INVOKABLE explicit AcSvetofor(QObject *parent = nullptr);
    ~AcSvetofor() override;

    int x() const;
    void setX(int x);
    int y() const;
    void setY(int y);
    QString tagStateName() const { return m_tagStateName; }
    void setTagStateName(const QString &name) { m_tagStateName = name; }

    QWidget *box() const { return m_box; }
    int phase() const { return m_phase; }
    int tagIndex() const { return m_tagIndex; }

    // Resets the light; it neither starts children nor connects actions nor registers
    // for the refresh: only another component's stored action calls refreshState().
    void start(ProcessController *controller) override;

public slots:
    void refreshState();

private:
    void paint(const QColor &colour);

    QPointer<QWidget> m_box;
    QString m_tagStateName;
    int m_tagIndex = -1;
    int m_phase = 0;
    int m_calls = 0;
};
