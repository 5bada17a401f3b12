#pragma once

#include "core/wemlink.h"
#include "visual/bunkerstatecontroller.h"
#include "visual/vissubunit.h"

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

class VisMachWidget;

// One bunker of a unit in one of four pictures, one per state of the bunker-state
// database ("Нет", "Норм", "Зачистка", "Ремонт"), which it reaches only through its
// bunker-state controller. A double click lets a logged-in operator choose a new state.
class VisBunker : public VisSubUnit
{
    Q_OBJECT
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(QString imageName READ imageName WRITE setImageName)
    Q_PROPERTY(QSize imageSize READ imageSize WRITE setImageSize)
    Q_PROPERTY(QPoint zeroPoint READ zeroPoint WRITE setZeroPoint)
    Q_PROPERTY(QString bunkName READ bunkName WRITE setBunkName)
    Q_PROPERTY(BType bunkType READ bunkType WRITE setBunkType)
    Q_PROPERTY(WemLink controller READ controller WRITE setController)
public:
    enum BType {
        Src = 0,
        DSt = 1,
    };
    Q_ENUM(BType)

    static constexpr int StateCount = 4;

    Q_INVOKABLE explicit VisBunker(QObject *parent = nullptr);

    QWidget *widget() override;
    VisMachWidget *machWidget() const { return m_widget; }

    QSize size() const;
    bool autoSize() const;
    QString imageName() const { return m_imageName; }
    QSize imageSize() const { return m_imageSize; }
    QPoint zeroPoint() const;
    QString bunkName() const { return m_bunkName; }
    BType bunkType() const { return m_bunkType; }
    void setBunkType(BType type) { m_bunkType = type; }
    WemLink controller() const { return m_controllerLink; }

    // The state whose picture was last shown by the refresh; -1 before any.
    int shownState() const { return m_shownState; }
    bool bunkerKnown() const { return m_bunkerKnown; }
    BunkerStateController *stateController() const { return m_stateController; }
    // The picture file of state k for an imageName: a name that begins with a folder
    // takes the folder's name as extension, any other gives a bitmap.
    static QString stateFileName(const QString &imageName, int k);
    const QPixmap &picture(int k) const { return m_pictures[k]; }

    QPoint pos() override;
    QList<ComponentProblem> problems(int kind) override;
    // The bunker name takes the replacement too: a pasted unit's picture then acts on the
    // bunker its renamed label names, not on the original's.
    void replaceInName(const QString &from, const QString &to, int flags) override;
    void start(ProcessController *controller) override;
    void workStop() override;
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;

public slots:
    void refreshState() override;
    void setImageName(QString name);
    void setPos(QPoint pos) override;
    void setSize(QSize size);
    void setAutoSize(bool on);
    void setZeroPoint(QPoint point);
    void setImageSize(QSize size);
    void setBunkName(QString name) { m_bunkName = name; }
    void setController(WemLink link) { m_controllerLink = link; }
    // The state dialog; nothing unless the database is connected and a user is logged in.
    void update_bunker();

private:
    void loadPictures();
    void showState(int state);

    VisMachWidget *m_widget;
    QPixmap m_pictures[StateCount];
    WemLink m_controllerLink;
    QPointer<BunkerStateController> m_stateController;
    int m_shownState = -1;
    bool m_bunkerKnown = false;
    QString m_bunkName;
    QString m_imageName;
    QSize m_imageSize{0, 0};
    BType m_bunkType = Src;
};
