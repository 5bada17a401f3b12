#pragma once

#include "admin/tagplaterow.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class EquipmentProject;
class EquipmentUnit;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class TagPlateModel;
class TnSvrTcpClient;

// The tag table page: every channel setting of the equipment on its board and place, the
// unused places before a used one, two devices on one place in yellow, and the
// controller server's channel tags that no equipment uses. A load runs in four steps on
// the global thread pool (the first in slices of the units, side by side); each task works on lists of its own and hands them back to
// the page, which shows the result in one model reset. One load runs at a time: a refresh
// asked for meanwhile runs after it. When the page goes, the tasks stop at the next unit
// and the page waits for them.
class VisAETagTblwdg : public QFrame
{
    Q_OBJECT
public:
    explicit VisAETagTblwdg(QWidget *parent = nullptr);
    ~VisAETagTblwdg() override;

    // Both may be null.
    void setup(EquipmentProject *project, TnSvrTcpClient *client);

    TagPlateModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *statusLabel() const { return m_status; }
    bool isLoading() const { return m_loading; }

    // The steps of a load, callable on any thread. The channel settings of the units (empty
    // when cancel was set meanwhile); the client's channel tags (names holding "Channel" or
    // "Chnl"), each a row with its board and place and its name as the device; the server
    // section: its heading row and those channel tags that no equipment row names (case
    // ignored).
    static QList<TagPlateRow> equipmentRows(const QList<QPointer<EquipmentUnit>> &units,
                                            const std::atomic_bool &cancel);
    static QList<TagPlateRow> serverChannelTags(TnSvrTcpClient *client);
    static QList<TagPlateRow> serverRows(const QList<TagPlateRow> &channelTags,
                                         const QList<TagPlateRow> &equipmentRows);

signals:
    void equs_loaded();
    void tcps_loaded();
    void vcts_sorted();
    // The status label's text changed.
    void statusChanged(const QString &text);

public slots:
    void loadChannels();
    void saveChannels();
    void load_tcp();
    void sort_vcts();
    void procs_loaded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A slice of the units' settings worth a pool thread of its own.
    static constexpr int minUnitsPerSlice = 100;
    struct TaskGate;
    void setStatus(const QString &text);
    // Runs the work on the global pool; the page waits for it before it goes.
    void runTask(std::function<void()> work);
    // Frees the rows on the pool (leaving the list empty): the last owner of tens of
    // thousands of rows takes a while to free them.
    void dropOnPool(QList<TagPlateRow> &rows);

    QPointer<EquipmentProject> m_project;
    TagPlateModel *m_model;
    QTableView *m_view;
    QCheckBox *m_place;
    QPushButton *m_refresh;
    QPushButton *m_save;
    QLabel *m_status;
    std::atomic<quint8> m_finishedSorts{0};
    QList<TagPlateRow> m_equRows;
    QList<TagPlateRow> m_serverRows;
    // The client's channel tags as the first step read them.
    QList<TagPlateRow> m_channelTags;
    // The table's rows as the second sort joined them, until the model takes them.
    QList<TagPlateRow> m_tableRows;
    QPointer<TnSvrTcpClient> m_client;
    std::shared_ptr<TaskGate> m_gate;
    bool m_loading = false;
    bool m_loadAgain = false;
};
