#pragma once

#include "core/wemlink.h"
#include "visual/visframedlabel.h"
#include "visual/vissubunit.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QPointer>
#include <QSize>
#include <QString>

class EqTelega;

// The label of a trolley position control; it reports every mouse release, and shows
// the project's text as the scheme labels do.
class VisTelegaCtrlWdg : public VisFramedLabel
{
    Q_OBJECT
public:
    explicit VisTelegaCtrlWdg(QWidget *parent = nullptr);
};

// A position control of a trolley: a label on the scheme that stands for one requested
// trolley position and gate position. While the trolley's requested position and gate
// position are its own it shows reqPosColor, else its background colour. A click on it
// offers to send the trolley there (VisTelegaCtrlEditor).
class VisTelegaCtrl : public VisSubUnit
{
    Q_OBJECT
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QFont font READ font WRITE setFont STORED hasOwnFont)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor reqPosColor READ reqPosColor WRITE setReqPosColor)
    Q_PROPERTY(bool autoFillBackground READ autoFillBackground WRITE setAutoFillBackground)
    Q_PROPERTY(QFrame::Shadow shadow READ shadow WRITE setShadow)
    Q_PROPERTY(QFrame::Shape shape READ shape WRITE setShape)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(bool wordWrap READ wordWrap WRITE setWordWrap)
    Q_PROPERTY(WemLink equipment READ equipment WRITE setEquipment)
    Q_PROPERTY(int reqPos READ reqPos WRITE setReqPos)
    Q_PROPERTY(int reqZdv READ reqZdv WRITE setReqZdv)
public:
    Q_INVOKABLE explicit VisTelegaCtrl(QObject *parent = nullptr);

    QWidget *widget() override;
    VisTelegaCtrlWdg *label() const { return m_widget; }

    QSize size() const;
    QString text() const;
    QFont font() const;
    // Whether the font was set on the widget: one it only inherits is not stored, so it
    // keeps following its parent.
    bool hasOwnFont() const;
    // The palette's window text, of the current colour group.
    QColor textColor() const;
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor reqPosColor() const { return m_reqPosColor; }
    bool autoFillBackground() const;
    QFrame::Shadow shadow() const;
    QFrame::Shape shape() const;
    Qt::Alignment alignment() const;
    bool wordWrap() const;
    WemLink equipment() const { return m_equipment; }
    int reqPos() const { return m_reqPos; }
    int reqZdv() const { return m_reqZdv; }
    // The trolley resolved at the last start; null after the stop.
    EqTelega *trolley() const { return m_trolley; }
    // The trolley the link names now; null when it names no trolley.
    EqTelega *linkedTrolley() const;

    QPoint pos() override;
    bool canBeChildOf(Component *parent, int mode) override;
    void start(ProcessController *controller) override;
    void workStop() override;
    // Kinds 0 and 2: "нет DataProvider" when the link gives no trolley that reaches a
    // data provider.
    QList<ComponentProblem> problems(int kind) override;
    // Everything the element stores, to another position control; not its children or
    // actions.
    void copyContentTo(Component *target) override;

public slots:
    void refreshState() override;
    // Queues the element's position and gate position on the trolley.
    void sendCommand();
    void setPos(QPoint pos) override;
    void setSize(QSize size);
    void setText(const QString &text);
    void setFont(const QFont &font);
    void setShadow(QFrame::Shadow shadow);
    void setShape(QFrame::Shape shape);
    void setAlignment(Qt::Alignment alignment);
    void setWordWrap(bool on);
    // The int forms take the colour as an RGB number 0xRRGGBB.
    void setTextColor(const QColor &color);
    void setTextColor(int rgb);
    // Shown at once as the background.
    void setBackgroundColor(const QColor &color);
    void setBackgroundColor(int rgb);
    void setReqPosColor(const QColor &color);
    void setReqPosColor(int rgb);
    void setAutoFillBackground(bool on);
    void setEquipment(const WemLink &link) { m_equipment = link; }
    void setReqPos(int position) { m_reqPos = position; }
    void setReqZdv(int position) { m_reqZdv = position; }

private:
    void showBackground(const QColor &color);

    VisTelegaCtrlWdg *m_widget;
    QColor m_backgroundColor;
    QColor m_reqPosColor;
    WemLink m_equipment;
    int m_reqPos = 1;
    int m_reqZdv = 1;
    QPointer<EqTelega> m_trolley;
};
