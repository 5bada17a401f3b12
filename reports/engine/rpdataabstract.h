#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

class ICaclStorage;

// A part of a memo's text: plain text, or a bracketed expression with its display format.
// The first pass takes the values fixed while the page is laid out into the generated
// memo's cache; the second, once the page count is known, makes the text. Without a
// cache the first pass does both.
class RpDataAbstract : public QObject
{
    Q_OBJECT
public:
    explicit RpDataAbstract(QObject *parent = nullptr);

    virtual bool firstPass(ICaclStorage *storage, QVector<QVariant> *cache, QString *errorText) = 0;
    virtual bool secondPass(ICaclStorage *storage, QVector<QVariant> *cache, QString *errorText) = 0;
    virtual QString text(ICaclStorage *storage) = 0;
};
