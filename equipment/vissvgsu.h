#pragma once

#include "visual/vissubunit.h"

#include <QSize>
#include <QString>
#include <QWidget>

class QSvgRenderer;

// Paints an SVG picture stretched over the whole widget.
class VisSvgSUWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VisSvgSUWidget(QWidget *parent = nullptr);

    // Loads the file; false (and nothing shown) when it is no readable SVG.
    bool load(const QString &fileName);
    // Shows nothing.
    void clear();
    bool hasPicture() const;

signals:
    void mouseRelease();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QSvgRenderer *m_renderer;
};

// A vector picture of a unit's device without a state of its own.
class VisSvgSU : public VisSubUnit
{
    Q_OBJECT
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QString imageName READ imageName WRITE setImageName)
public:
    Q_INVOKABLE explicit VisSvgSU(QObject *parent = nullptr);

    QWidget *widget() override;
    VisSvgSUWidget *svgWidget() const { return m_widget; }

    QSize size() const;
    // The SVG file, extension included, relative to the images folder.
    QString imageName() const { return m_imageName; }

    QPoint pos() override;
    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;

public slots:
    // Nothing: the picture shows no equipment state.
    void refreshState() override;
    void setPos(QPoint pos) override;
    void setSize(QSize size);
    // A name that leads out of the images folder is kept but not loaded: it comes from a
    // project file, and the picture must not reach into the rest of the disk.
    void setImageName(const QString &name);

private:
    VisSvgSUWidget *m_widget;
    QString m_imageName;
};
