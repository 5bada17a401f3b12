#pragma once

#include "core/wemlink.h"
#include "equipment/eqmachine.h"
#include "visual/vissubunit.h"

#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>

class VisMachWidget;

// The picture of a driven machine: one of four bitmaps, chosen by the machine's run
// state (stopped, running, alarm or fault, transitional).
class VisMCHA : public VisSubUnit
{
    Q_OBJECT
    Q_PROPERTY(WemLink equipment READ equipment WRITE setEquipment)
    Q_PROPERTY(QString imageName READ imageName WRITE setImageName)
    Q_PROPERTY(QSize imageSize READ imageSize WRITE setImageSize)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(QPoint zeroPoint READ zeroPoint WRITE setZeroPoint)
public:
    Q_INVOKABLE explicit VisMCHA(QObject *parent = nullptr);

    QWidget *widget() override;
    VisMachWidget *machWidget() const { return m_widget; }

    WemLink equipment() const { return m_equipment; }
    // Takes effect at the next start.
    void setEquipment(const WemLink &link) { m_equipment = link; }
    QString imageName() const { return m_imageName; }
    // Loads the four state pictures of the name.
    void setImageName(const QString &name);
    QSize imageSize() const { return m_imageSize; }
    QSize size() const;
    bool autoSize() const;
    QPoint zeroPoint() const;

    // The picture shown now (0 to 3), -1 until the first refresh.
    int shownIndex() const { return m_shownIndex; }
    // The file names of the four state pictures of a picture name, in state order.
    static QStringList pictureFileNames(const QString &imageName);
    // The picture index of a machine run state.
    static int pictureIndex(int runState);
    // The machine resolved at the last start (kept after the stop, like the picture).
    EqMachine *machine() const { return m_machine; }

    QPoint pos() override;
    bool canBeChildOf(Component *parent, int mode) override;
    void start(ProcessController *controller) override;
    // Kinds 0 and 2: a row when the link gives no machine that reaches a data provider.
    QList<ComponentProblem> problems(int kind) override;
    void copyContentTo(Component *target) override;
    // Any action it does not hold yet.
    bool canAddAction(WemAction *action) override;

signals:
    void showOptions();

public slots:
    void refreshState() override;
    void setPos(QPoint pos) override;
    void setSize(QSize size);
    void setAutoSize(bool on);
    void setZeroPoint(QPoint point);
    void setImageSize(QSize size);

protected:
    // What a subclass of machine pictures may change: the four picture files of the
    // picture name, the machine the link gives at the start (any EqMachine here), and the
    // picture shown without a machine (the alarm picture here).
    virtual QStringList stateFileNames() const;
    virtual EqMachine *linkedMachine() const;
    virtual int unboundPictureIndex() const;
    void loadPictures();

private:
    // Hands picture i, scaled when asked, to the widget.
    void showPicture(int index);
    // After a reload or a new scale: the picture of the state shown now.
    void showCurrentPicture();

    VisMachWidget *m_widget;
    WemLink m_equipment;
    QPointer<EqMachine> m_machine;
    QPixmap m_pictures[4];
    int m_shownIndex = -1;
    QString m_imageName;
    QSize m_imageSize{0, 0};
};
