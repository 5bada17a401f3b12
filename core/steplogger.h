#pragma once

#include <QChar>
#include <QObject>
#include <QString>

// Turns nested steps into indented lines: up() and down() move the level, every line
// logged is indented by level times the indent width.
class StepLogger : public QObject
{
    Q_OBJECT
public:
    explicit StepLogger(QObject *parent = nullptr);

    int level() const;

signals:
    void saveToLog(QString message, QString offsetStr, int m_offset);
    void saveFullString(QString str);

public slots:
    void init();
    void up();
    void down();
    void toLog(QString message);

private:
    int m_level = 0;
    int m_indentWidth = 4;
    QChar m_fillChar = QLatin1Char(' ');
};
