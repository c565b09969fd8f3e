#include "FWEMap/FWEMapReloadDialog.h"

#include "FWEGui/FWEMainWindow.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQModalGuard.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QPushButton>

namespace
{
const char *RELOAD_UNIT = "FWEMap/FWEMapReloadDialog";
}

FWEMapReloadDialog::FWEMapReloadDialog(FWEEditMapWindow *mapWindow, bool isModified,
                                       bool isMapNameChanged, bool isConfigChange)
    : QMessageBox(FWEMainWindow::existingIt()), myMapWindowPtr(mapWindow), myIsModified(isModified),
      myIsMapNameChanged(isMapNameChanged), myIsConfigChange(isConfigChange)
{
  setObjectName(QStringLiteral("FWEMapReloadDialog"));
  if (!KXQ_ASSERT_TEXT(!myMapWindowPtr.isNull(), "myMapWindowPtr", RELOAD_UNIT))
    return;
  KxQEnv *env = KxQEnv::getIt();
  setWindowTitle(env->appName());
  setIcon(QMessageBox::Warning);
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowContextHelpButtonHint &
                 ~Qt::WindowCloseButtonHint);
  QString robotWord = tr("robot");
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myMapWindowPtr->findRemoteRobotId(true));
  if (toolkit != nullptr && toolkit->isCentralServer())
    robotWord = env->centralServerName();
  // Names from the robot and its files are escaped in the rich text.
  const QString robot = robotWord.toHtmlEscaped();
  const QString file = KxQ::pathFileName(myMapWindowPtr->remoteFilePathName()).toHtmlEscaped();
  setText(tr("<p>The map on %1 has been modified.</p>")
              .arg(myMapWindowPtr->remoteRobotName().toHtmlEscaped()));
  QString first;
  if (myIsConfigChange)
    first = tr("<p>%1 was modified as a result of a configuration change.</p>").arg(file);
  else if (myIsMapNameChanged)
    first = tr("<p>The %1 is no longer using %2.  A new map file name has been specified.</p>")
                .arg(robot, file);
  else
    first = tr("<p>Another user may have edited %1. To avoid overwriting those changes, this map "
               "may no longer be saved on the %2.</p>")
                .arg(file, robot);
  QString second;
  if (myIsModified)
  {
    second = tr("<p>Please reload the %3's current map. You may want to save a copy of your "
                "changes to a local file before reloading.</p>")
                 .replace(QLatin1String("%3"), robot);
    myButtons[DISCARD_AND_RELOAD] = addButton(tr("Discard Changes && Reload"), QMessageBox::NoRole);
    myButtons[DISCARD_AND_RELOAD]->setObjectName(QStringLiteral("DiscardAndReload"));
    myButtons[SAVE_COPY_AND_RELOAD] = addButton(tr("Save Copy && Reload"), QMessageBox::YesRole);
    myButtons[SAVE_COPY_AND_RELOAD]->setObjectName(QStringLiteral("SaveCopyAndReload"));
    // Neither answer is a close's: a quit waits for the user's.
    KxQModalGuard::keepThroughQuit(this);
  }
  else
  {
    second = tr("<p>Please reload the %3's current map.</p>").replace(QLatin1String("%3"), robot);
    myButtons[RELOAD] = addButton(tr("Reload"), QMessageBox::AcceptRole);
    myButtons[RELOAD]->setObjectName(QStringLiteral("Reload"));
  }
  setInformativeText(QStringLiteral("%1%2").arg(first, second));
}

FWEMapReloadDialog::~FWEMapReloadDialog() = default;

QAbstractButton *FWEMapReloadDialog::choiceButton(int choice) const
{
  return choice >= 0 && choice < CHOICE_SLOTS ? myButtons[choice] : nullptr;
}

int FWEMapReloadDialog::clickedReloadChoice()
{
  QAbstractButton *clicked = clickedButton();
  if (clicked == nullptr)
    return NO_CHOICE;
  for (int choice = 0; choice < CHOICE_SLOTS; ++choice)
    if (myButtons[choice] != nullptr && myButtons[choice] == clicked)
      return choice;
  qDebug("FWEMapReloadDialog::clickedReloadChoice() no clicked button found");
  return NO_CHOICE;
}
