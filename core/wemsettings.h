#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// Run-time settings of a running project in one INI file. Each component keeps its
// values in a group named after its full name, so two components never share values.
class WemSettings : public QObject
{
    Q_OBJECT
public:
    explicit WemSettings(QObject *parent = nullptr);
    ~WemSettings() override;

    // A file that may not be opened (core/settingsfile) is taken as no file, and its
    // writes fail.
    void setFileName(QString path);
    // "/" would nest groups in the file, so it becomes "_".
    static QString groupName(QString group);

    // Without a file this is an invalid QVariant, whatever the default: "not set".
    QVariant value(QString group, QString key, QVariant defaultValue = QVariant()) const;
    void setValue(QString group, QString key, QVariant value);
    // False, with the reason logged, when the file could not be written or opened; false
    // without a file.
    bool sync();
    // Whether a settings file is set and open, so that values are kept at all.
    bool hasFile() const { return m_settings != nullptr; }

private:
    std::unique_ptr<QSettings> m_settings;
    // The file set, also when it could not be opened.
    QString m_fileName;
};
