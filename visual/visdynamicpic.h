#pragma once

#include "core/wemlink.h"
#include "visual/visbase.h"
#include "visual/visdynamicpicwdg.h"
#include "visual/visscript.h"

#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QVariant>

class EqVarSet;

// One picture out of a numbered set ("number=name" per line of imagesNames, the names
// inside the images folder). At every refresh it shows the picture numbered by a
// variable of its variable set, or, when it has a script ("obj" the visual), lets the
// script choose with showPicture(). A number without a picture shows the loader's
// bad-image picture. A click emits activated().
class VisDynamicPic : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QStringList imagesNames READ imagesNames WRITE setImagesNames)
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(QSize imageSize READ imageSize WRITE setImageSize)
    Q_PROPERTY(QPoint zeroPoint READ zeroPoint WRITE setZeroPoint)
    Q_PROPERTY(WemLink eqVarSet READ eqVarSet WRITE setEqVarSet)
    Q_PROPERTY(int varIndex READ varIndex WRITE setVarIndex)
    Q_PROPERTY(QStringList script READ script WRITE setScript)
public:
    Q_INVOKABLE explicit VisDynamicPic(QObject *parent = nullptr);
    ~VisDynamicPic() override;

    VisDynamicPicWdg *picWidget() const { return m_widget; }

    QPoint pos() const;
    QSize size() const;
    QStringList imagesNames() const { return m_imagesNames; }
    bool autoSize() const;
    QSize imageSize() const { return m_imageSize; }
    QPoint zeroPoint() const;
    WemLink eqVarSet() const { return m_varSetLink; }
    int varIndex() const { return m_varIndex; }
    QStringList script() const { return m_script.lines(); }
    // The numbers that have a picture, in order.
    QList<int> pictureNumbers() const { return m_pictures.keys(); }
    // The picture of the number as loaded; the bad-image picture for one without.
    QPixmap pictureOf(int number) const;

    // Registers for the refresh, the base start, the variable set, then the script.
    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;
    // Position, stored size, pictures, link, index and script; not autoSize, imageSize
    // or zeroPoint.
    void copyContentTo(Component *target) override;

public slots:
    void refreshState();
    void setPos(QPoint pos);
    void setSize(QSize size);
    // Loads the pictures and shows the smallest-numbered one.
    void setImagesNames(QStringList imagesNames);
    void setEqVarSet(WemLink eqVarSet) { m_varSetLink = eqVarSet; }
    void setVarIndex(int varIndex) { m_varIndex = varIndex; }
    void setScript(QStringList script) { m_script.setLines(script); }
    QVariant getVar(int idx);
    void setVar(int idx, QVariant value);
    void showPicture(int aNum);
    void setAutoSize(bool autoSize);
    // Stores the size and shows the smallest-numbered picture anew.
    void setImageSize(QSize imageSize);
    void setZeroPoint(QPoint zeroPoint);

private:
    void showFirstPicture();

    QPointer<VisDynamicPicWdg> m_widget;
    QStringList m_imagesNames;
    WemLink m_varSetLink;
    QPointer<EqVarSet> m_varSet;
    int m_varIndex = 0;
    VisScript m_script;
    QSize m_imageSize{0, 0};
    QPixmap m_fallback;
    QMap<int, QPixmap> m_pictures;
    // The number shown last, so that an unchanged value costs nothing at the refresh;
    // forgotten when the pictures or their size change.
    int m_shown = 0;
    bool m_shownValid = false;
};
