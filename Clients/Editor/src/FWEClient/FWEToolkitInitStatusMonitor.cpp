#include "FWEClient/FWEToolkitInitStatusMonitor.h"

#include "FWECore/FWEMainWindowServices.h"

#include <QStatusBar>

FWEToolkitInitStatusMonitor::FWEToolkitInitStatusMonitor(QObject *parent) : QObject(parent) {}

FWEToolkitInitStatusMonitor::~FWEToolkitInitStatusMonitor() = default;

void FWEToolkitInitStatusMonitor::show(const QString &message)
{
  QMainWindow *window = FWEMainWindowServices::existingWindow();
  if (window != nullptr && window->statusBar() != nullptr)
    window->statusBar()->showMessage(message);
}

void FWEToolkitInitStatusMonitor::handleStatusMessageChanged(QString message)
{
  show(message);
}

void FWEToolkitInitStatusMonitor::handleErrorMessageChanged(QString message)
{
  // A connection that is being retried can be given up with Esc.
  if (message.contains(QStringLiteral("Retrying..."), Qt::CaseSensitive))
    show(tr("%1 ('Esc' to cancel.)").arg(message));
  else
    show(message);
}

void FWEToolkitInitStatusMonitor::handleExitErrorCodeChanged(QString message)
{
  show(message);
}

void FWEToolkitInitStatusMonitor::reset()
{
  clear();
}

void FWEToolkitInitStatusMonitor::clear()
{
  QMainWindow *window = FWEMainWindowServices::existingWindow();
  if (window != nullptr && window->statusBar() != nullptr)
    window->statusBar()->clearMessage();
}

bool FWEToolkitInitStatusMonitor::handleInvalidUserInfo(int robotId)
{
  // The status bar offers no login; the error text has been shown.
  Q_UNUSED(robotId);
  return false;
}
