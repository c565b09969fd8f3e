#include "FWEGui/FWEPopupRobots.h"

#include "FWEGui/FWEMainWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQCore/KxQStringHistoryUserPrefs.h"
#include "KxQGui/KxQAction.h"
#include "KxQGui/KxQActionPlusString.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QDebug>
#include <QStatusBar>

namespace
{
const char *UNIT = "FWEGui/FWEPopupRobots";
const int ourFirstRobotData = 100;
} // namespace

FWEPopupRobots::FWEPopupRobots(KxQAction *extraAction, KxQActionPlusString *receiver,
                               KxQStringHistoryUserPrefs *names)
    : QMenu(nullptr), myActionPtr(extraAction), myReceiverPtr(receiver), myNamesPtr(names)
{
  if (myReceiverPtr)
  {
    connect(this, &QMenu::aboutToShow, this, &FWEPopupRobots::handleAboutToShow);
    connect(this, &QMenu::hovered, this, &FWEPopupRobots::handlePopupHovered);
    connect(this, &QMenu::triggered, this, &FWEPopupRobots::handlePopupTriggered);
  }
}

FWEPopupRobots::~FWEPopupRobots() = default;

void FWEPopupRobots::handleAboutToShow()
{
  disconnect(this, &QMenu::hovered, this, &FWEPopupRobots::handlePopupHovered);
  clear();
  myRobotNames.clear();
  myActions.clear();
  if (myNamesPtr)
  {
    const QString current = myNamesPtr->getCurrent();
    if (!current.isEmpty())
      myRobotNames.append(current);
    myRobotNames.append(myNamesPtr->getHistory());
  }
  else
  {
    const QList<int> ids = KxQEnv::getIt()->robotIds(true);
    for (int id : ids)
    {
      KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(id);
      if (toolkit == nullptr)
      {
        qDebug("FWEPopupRobots::handleAboutToShow() error with robot #%i", id);
        continue;
      }
      const QString name = toolkit->robotName();
      if (!name.isNull())
        myRobotNames.append(name);
    }
  }
  for (int i = 0; i < myRobotNames.size(); ++i)
  {
    QAction *action = addAction(tr("&%1: %2").arg(i + 1).arg(myRobotNames.at(i)));
    action->setData(i + ourFirstRobotData);
    action->setWhatsThis(KxQ::plainToolTip(tr("Robot %1").arg(myRobotNames.at(i))));
    myActions.append(action);
  }
  if (!myRobotNames.isEmpty())
    addSeparator();
  if (myActionPtr)
    myActionPtr->addTo(this);
  connect(this, &QMenu::hovered, this, &FWEPopupRobots::handlePopupHovered);
}

QString FWEPopupRobots::robotNameOfAction(int data)
{
  if (data < ourFirstRobotData)
    return QString();
  const int robotIndex = data - ourFirstRobotData;
  if (!KXQ_ASSERT_TEXT(robotIndex >= 0 && robotIndex < myRobotNames.count(),
                       "(robotIndex >= 0) && (robotIndex < (int) myRobotNames.count())", UNIT))
    return QString();
  return myRobotNames.at(robotIndex);
}

void FWEPopupRobots::handlePopupHovered(QAction *action)
{
  if (action == nullptr || !action->data().isValid())
    return;
  const QString name = robotNameOfAction(action->data().toInt());
  if (name.isNull())
    return;
  FWEMainWindow *mainWindow = FWEMainWindow::existingIt();
  if (mainWindow != nullptr && mainWindow->statusBar() != nullptr)
    mainWindow->statusBar()->showMessage(tr("Use Robot %1").arg(name));
}

void FWEPopupRobots::handlePopupTriggered(QAction *action)
{
  if (action == nullptr || !action->data().isValid())
    return;
  const QString name = robotNameOfAction(action->data().toInt());
  if (!name.isNull() && myReceiverPtr)
    myReceiverPtr->activate(name);
}
