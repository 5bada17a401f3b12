#pragma once

#include "core/wemlink.h"
#include "equipment/eqroutedevsstate.h"
#include "visual/visbase.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

class QStringListModel;
class VisLabelWdg;

// Whether every machine of a route runs: "OK", or the number of tracked machines and of
// running ones ("5 : 3"). A click opens a list window naming each machine that does not
// run and why; every click opens one more, all showing the visual's one list.
class VisRouteDevsState : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QFont font READ font WRITE setFont STORED hasOwnFont)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(WemLink eqMessages READ eqMessages WRITE setEqMessages)
public:
    Q_INVOKABLE explicit VisRouteDevsState(QObject *parent = nullptr);
    ~VisRouteDevsState() override;

    QWidget *widget() override;
    VisLabelWdg *label() const { return m_label; }
    QStringListModel *reportModel() const { return m_model; }
    EqRouteDevsState *routeState() const { return m_routeState; }

    QString text() const;
    void setText(const QString &text);
    QPoint pos() const;
    void setPos(QPoint pos);
    QSize size() const;
    void setSize(QSize size);
    QFont font() const;
    // Whether the font was set on the widget: one it only inherits is not stored, so it
    // keeps following its parent.
    bool hasOwnFont() const;
    void setFont(const QFont &font);
    QColor textColor() const;
    void setTextColor(const QColor &color);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);
    WemLink eqMessages() const { return m_eqMessages; }
    void setEqMessages(const WemLink &link) { m_eqMessages = link; }

    void start(ProcessController *controller) override;
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;

    // The text a count gives: "OK" when all run (also none of none), else "5 : 3".
    static QString countText(int total, int running);

public slots:
    void refreshState();
    // Opens one more list window; nothing without a resolved route state.
    void requestActivation();

private:
    VisLabelWdg *m_label;
    WemLink m_eqMessages;
    QPointer<EqRouteDevsState> m_routeState;
    QStringListModel *m_model;
};
