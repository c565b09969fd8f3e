#include "KxQGui/KxQApplication.h"

#include <QScopeGuard>
#include <QtDebug>

#include <exception>

namespace
{
/// The events the thread is handling, each inside the handler of the one
/// before it.
thread_local int ourEventDepth = 0;
} // namespace

KxQApplication::KxQApplication(int &argc, char **argv) : QApplication(argc, argv) {}

KxQApplication::~KxQApplication() = default;

KxQApplication *KxQApplication::getIt()
{
  return qobject_cast<KxQApplication *>(QCoreApplication::instance());
}

QWidget *KxQApplication::getMainWidget()
{
  KxQApplication *app = getIt();
  return app != nullptr ? app->mainWidget() : nullptr;
}

QWidget *KxQApplication::mainWidget()
{
  return myMainWidget;
}

void KxQApplication::setMainWidget(QWidget *widget)
{
  const bool isNew = widget != nullptr && widget != myMainWidget;
  myMainWidget = widget;
  if (isNew)
    emit mainWidgetSet();
}

QWidget *KxQApplication::documentArea()
{
  return myDocumentArea;
}

void KxQApplication::setDocumentArea(QWidget *area)
{
  myDocumentArea = area;
}

bool KxQApplication::isTopLevelTurn()
{
  return ourEventDepth <= 1;
}

bool KxQApplication::notify(QObject *receiver, QEvent *event)
{
  ++ourEventDepth;
  const auto leave = qScopeGuard([] { --ourEventDepth; });
  try
  {
    return QApplication::notify(receiver, event);
  }
  catch (const std::exception &e)
  {
    qDebug() << "KxQApplication::notify caught std:exception:" << e.what();
  }
  catch (...)
  {
    qDebug() << "KxQApplication::notify caught unknown exception.";
  }
  return false;
}
