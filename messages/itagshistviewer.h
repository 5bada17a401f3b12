#pragma once

#include "core/guardedinterface.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class IWemTagHistory;

// One archived value as a tag-history viewer keeps it.
struct TagHistRecord
{
    // Seconds since 1970-01-01 00:00 UTC, as the provider delivers it.
    double time = 0;
    QString tagName;
    double value = 0;
    // Position of the tag in the viewer's tag list.
    qint32 tagIndex = 0;
};

// Base of the viewers of the tag list dialog: the operations by which the dialog loads a
// group of tags into a viewer. The provider is not owned; one deleted while the viewer
// is open is not used any more.
class ITagsHistViewer : public QWidget
{
    Q_OBJECT
public:
    explicit ITagsHistViewer(QWidget *parent = nullptr);

    // A new parentless viewer of the same class with that provider and window title,
    // application-modal, deleting itself when closed.
    virtual ITagsHistViewer *newViewer(IWemTagHistory *history, const QString &title) = 0;
    virtual void addTag(const QString &tagName, const QString &legend) = 0;
    virtual void setTagsHeader(const QString &header) = 0;
    virtual void setTagHistory(IWemTagHistory *history);
    virtual void clearTags() = 0;
    virtual void setLegends(const QStringList &legends);

    // The provider while it lives.
    IWemTagHistory *tagHistory() const;
    const QList<TagHistRecord> &records() const { return m_records; }

public slots:
    // The tag set has changed.
    virtual void changed_tags(QString strTagsHeader) = 0;
    void changed_tags();

protected:
    // Window properties of a viewer shown on its own.
    void prepareAsWindow(const QString &title);

    QList<TagHistRecord> m_records;

private:
    GuardedInterface<IWemTagHistory> m_history;
};
