#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

// Named global options that a text visual of the scheme substitutes into its text:
// "ProjectName" (0), "DateTime" (1), "Time" (2). The values are read through the one
// options object of the process-wide register, which starts empty.
class WemGlobalOptions : public QObject
{
public:
    explicit WemGlobalOptions(QObject *parent = nullptr);

    // The object whose object name is the project name; null at construction.
    QPointer<QObject> projectRoot;

    // The register of at most one options object; it forgets an object that is destroyed.
    static WemGlobalOptions *instance();
    static void setInstance(WemGlobalOptions *options);

    // Index of an option name (exact, case-sensitive); -1 for an unknown name.
    static int optionIndex(const QString &name);
    // "ProjectName": the registered object's projectRoot's object name, "???" without one;
    // "DateTime": the current local date and time; "Time": the current local time;
    // any other index: the integer 0.
    static QVariant optionValue(int index);
    static QVariant value(const QString &name);
};
