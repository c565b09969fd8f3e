#include "FWEGui/FWEEscCancelConnectFilter.h"

#include "FWEClient/FWEToolkitInitializer.h"

#include <QEvent>
#include <QKeyEvent>

FWEEscCancelConnectFilter::FWEEscCancelConnectFilter(QObject *parent) : QObject(parent) {}

FWEEscCancelConnectFilter::~FWEEscCancelConnectFilter() = default;

bool FWEEscCancelConnectFilter::eventFilter(QObject * /*watched*/, QEvent *event)
{
  if (event == nullptr || event->type() != QEvent::KeyPress)
    return false;
  if (static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
    return false;
  FWEToolkitInitializer *initializer = FWEToolkitInitializer::getIt();
  if (initializer != nullptr)
    initializer->abortWait();
  return true;
}
