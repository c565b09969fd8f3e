#include "KxQGui/KxQApplication.h"

#include <QtDebug>

#include <exception>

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

bool KxQApplication::notify(QObject *receiver, QEvent *event)
{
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
