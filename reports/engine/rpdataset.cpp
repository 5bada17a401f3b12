#include "reports/engine/rpdataset.h"

#include "core/filetext.h"

#include <QCoreApplication>
#include <QMetaObject>

RpDataSet::RpDataSet(QObject *parent) : QObject(parent) {}

RpDataSet::~RpDataSet()
{
    // Nothing takes what they read any more.
    stopReadsOut();
}

RpDataSet::ReadOut::~ReadOut()
{
    if (m_back.exchange(true))
        return;
    // Gone with a work that did not answer, on whatever thread let it go last.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [set = m_set] {
            if (set)
                set->readBack();
        },
        Qt::QueuedConnection);
}

void RpDataSet::ReadOut::back()
{
    // A worker given up on still holds its copy: what it reads is not taken.
    m_stop = true;
    if (!m_back.exchange(true) && m_set)
        m_set->readBack();
}

std::shared_ptr<RpDataSet::ReadOut> RpDataSet::sendReadOut()
{
    stopReadsOut();
    auto out = std::make_shared<ReadOut>(this);
    m_readOut = out;
    ++m_readsOut;
    return out;
}

void RpDataSet::stopReadsOut()
{
    if (const std::shared_ptr<ReadOut> out = m_readOut.lock())
        out->stop();
}

void RpDataSet::readBack()
{
    --m_readsOut;
    emit readAheadEnded();
}

bool RpDataSet::addChild(QObject *)
{
    return false;
}

QObject *RpDataSet::child(int)
{
    return nullptr;
}

QString RpDataSet::name() const
{
    return objectName();
}

bool RpDataSet::setExtDataSource(IRpDataSetExt *)
{
    return false;
}

void RpDataSet::close() {}

qint64 RpDataSet::heldBytes() const
{
    return 0;
}

void RpDataSet::readAhead(RpDataStorage *, QObject *, ReadAnswer answer)
{
    answer(QString());
}

QString RpDataSet::notReadAheadText(const QString &source) const
{
    return QStringLiteral("%1\nДанные набора %2 не прочитаны до формирования отчёта.")
        .arg(filetext::cut(source), filetext::cut(name()));
}
