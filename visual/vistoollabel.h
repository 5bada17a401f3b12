#pragma once

#include "visual/visbase.h"

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QSize>
#include <QString>


// A framed text on the tool strip. Names in square brackets in its text are replaced by
// the global options ("[ProjectName]", "[DateTime]", "[Time]") at every refresh, so the
// label can serve as a clock; an unknown name is removed.
class VisToolLabel : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QFont font READ font WRITE setFont STORED hasOwnFont)
    Q_PROPERTY(QSize minimumSize READ minimumSize WRITE setMinimumSize)
    Q_PROPERTY(QSize maximumSize READ maximumSize WRITE setMaximumSize)
public:
    Q_INVOKABLE explicit VisToolLabel(QObject *parent = nullptr);
    ~VisToolLabel() override;

    QLabel *label() const { return m_label; }
    // The pattern as stored, not as shown.
    QString text() const { return m_text; }
    QFont font() const;
    // Whether the font was set on the widget: one it only inherits is not stored, so it
    // keeps following its parent.
    bool hasOwnFont() const;
    QSize minimumSize() const;
    QSize maximumSize() const;

    // The text with every bracketed name replaced by its option's value. A value is
    // never searched again, so a value holding brackets is shown as it is.
    static QString substitute(const QString &pattern);

    void start(ProcessController *controller) override;
    // Only on a tool strip.
    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;

public slots:
    void refreshState();
    void setText(QString text);
    void setFont(QFont font);
    void setMinimumSize(QSize size);
    void setMaximumSize(QSize size);

private:
    QPointer<QLabel> m_label;
    QString m_text;
    // As stored: the widget takes them within what it can show.
    QSize m_minimumSize{0, 0};
    QSize m_maximumSize{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};
