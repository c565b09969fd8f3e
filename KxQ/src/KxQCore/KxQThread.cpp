#include "KxQCore/KxQThread.h"

#include <QCoreApplication>
#include <QtDebug>

namespace
{
QByteArray threadNameOf(const QObject *obj)
{
  const QString name = obj->objectName();
  return name.isEmpty() ? QByteArray("<unnamed>") : name.toUtf8();
}
} // namespace

KxQThread::KxQThread(QObject *parent) : QThread(parent), myIsQuitting(0)
{
  if (QCoreApplication::instance() != nullptr)
    connect(QCoreApplication::instance(), SIGNAL(aboutToQuit()), this, SLOT(handleQuit()));
}

KxQThread::~KxQThread()
{
  // A thread still running is told to quit and waited for, never left to
  // run on (or to end the process) while its object goes away.
  if (isRunning())
  {
    handleQuit();
    quit();
    wait();
  }
  qDebug("Destroying thread %s", threadNameOf(this).constData());
}

bool KxQThread::isQuitting()
{
  const bool quitting = myIsQuitting.loadAcquire() != 0;
  if (quitting)
    qDebug("%s thread quitting...", threadNameOf(this).constData());
  return quitting;
}

void KxQThread::handleQuit()
{
  myIsQuitting.storeRelease(1);
}
