#pragma once

#include "visual/visbase.h"

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

class VisTextWdg;

// A small notepad on a scheme screen: the text of one file in a folder of the project,
// editable while the data servers are connected. A change is saved twelve refreshes
// after the operator stops typing and at disconnection; each save is also appended, with
// time and the visual's full name, to "labels.txt" in the same folder. Both files are
// Windows-1251.
//
// A save that fails is logged and tried again at most every 10 s; the journal gets its
// entry only once the file was written. A text that Windows-1251 cannot hold is not
// saved, and the operator is told. A file with a zero byte is shown read-only, so that
// no save ever cuts it.
class VisText : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QFrame::Shadow shadow READ shadow WRITE setShadow)
    Q_PROPERTY(QFrame::Shape shape READ shape WRITE setShape)
    Q_PROPERTY(QString textFileName READ textFileName WRITE setTextFileName)
    Q_PROPERTY(QString textFileDir READ textFileDir WRITE setTextFileDir)
public:
    // Refreshes without a change after which the text is saved: it is saved at the next.
    static constexpr int QuietRefreshes = 10;
    // The least time between two attempts after a failed save.
    static constexpr int RetryMs = 10000;
    // The largest note read: a thousand times a long one. A larger file, as one that is
    // no regular file, is not read: the notepad stays read-only, and the log says why.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

    Q_INVOKABLE explicit VisText(QObject *parent = nullptr);

    QWidget *widget() override;
    VisTextWdg *textWidget() const { return m_widget; }

    QPoint pos() const;
    QSize size() const;
    QFrame::Shadow shadow() const;
    QFrame::Shape shape() const;
    QString textFileName() const { return m_textFileName; }
    QString textFileDir() const { return m_textFileDir; }

    bool isModified() const { return m_modified; }
    bool isConnected() const { return m_connected; }
    // The text file and the journal; empty without a project folder or a usable name
    // (the journal's own name is none).
    QString textFilePath() const;
    QString journalPath() const;

    void start(ProcessController *controller) override;
    void workStop() override;
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;

public slots:
    void refreshState();
    void birthAfterConnect();
    void dieAfterDisconnect();
    void setPos(QPoint pos);
    void setSize(QSize size);
    // Keeps only the file name: what follows the last path separator.
    void setTextFileName(QString name);
    // Keeps only the base name of the last path element.
    void setTextFileDir(QString dir);
    void setShadow(QFrame::Shadow shadow);
    void setShape(QFrame::Shape shape);
    void show();
    void hide();

private:
    // Whether the text is saved now (or had nothing to save). `force` ignores the pause
    // after a failed attempt.
    bool save(bool force);
    QString folderPath() const;
    void tellUnencodable();

    VisTextWdg *m_widget;
    bool m_modified = false;
    bool m_connected = false;
    int m_quietCount = 0;
    QString m_lastText;
    QString m_textFileName = QStringLiteral("unknow.txt");
    QString m_textFileDir = QStringLiteral("vistext");
    QString m_projectFolder;
    QPointer<ProcessController> m_controller;
    // The file holds a zero byte: shown, never written.
    bool m_fileReadOnly = false;
    // WemClock ms of the last failed attempt; -1 after a success.
    qint64 m_failedAtMs = -1;
    // The operator was told that this text cannot be saved.
    bool m_toldUnencodable = false;
};
