#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The choice of one external program: its file and the caption of its main window (the
// file's name when none is typed). "ОK" waits until a file is chosen. The dialog keeps its
// fields from one use to the next; the next choice starts in the folder of the last.
class VisAEExtProgramAdd : public QDialog
{
    Q_OBJECT
public:
    explicit VisAEExtProgramAdd(QWidget *parent = nullptr);

    QString directory() const { return m_directory; }
    QString name() const { return m_name; }
    QString extension() const { return m_extension; }
    QString caption() const { return m_caption; }

    QLineEdit *fileEdit() const { return m_fileEdit; }
    QLineEdit *captionEdit() const { return m_captionEdit; }
    QPushButton *okButton() const { return m_ok; }

    // Splits a program path into its folder (ending in "/"), its name and its extension
    // (from the last dot of the file name, empty when the name has none).
    static void splitPath(const QString &path, QString &directory, QString &name, QString &extension);

public slots:
    void selectApp();
    void accptPressed();

private:
    void takeFile(const QString &path);

    QString m_directory;
    QString m_name;
    QString m_extension;
    QString m_caption;
    QLineEdit *m_fileEdit;
    QLineEdit *m_captionEdit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_choose;
};
