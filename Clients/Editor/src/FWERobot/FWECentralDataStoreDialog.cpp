#include "FWERobot/FWECentralDataStoreDialog.h"

#include "FWECore/FWEDialogUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEWidgets/FWERobotDataStoreUserPrefs.h"
#include "KxQCore/KxQEnv.h"

FWECentralDataStoreDialog::FWECentralDataStoreDialog(QWidget *parent, bool isRestore)
    : FWERobotDataStoreDialog(parent, false)
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  myDialogUserPrefsPtr = mainWindow != nullptr
                             ? qobject_cast<FWEDialogUserPrefs *>(mainWindow->userPrefsOfType(10))
                             : nullptr;
  myDataStoreUserPrefsPtr =
      mainWindow != nullptr
          ? qobject_cast<FWERobotDataStoreUserPrefs *>(mainWindow->userPrefsOfType(12))
          : nullptr;
  if (isRestore && myDialogUserPrefsPtr != nullptr)
    restoreDialogState();
}

FWECentralDataStoreDialog::~FWECentralDataStoreDialog() = default;

KxQDialogWithRobotId *FWECentralDataStoreDialog::create(QWidget *parent)
{
  return new FWECentralDataStoreDialog(parent, true);
}

void FWECentralDataStoreDialog::setRobotId(int robotId)
{
  FWERobotDataStoreDialog::setRobotId(KxQEnv::getIt()->findCentralServerId(robotId, false));
}
