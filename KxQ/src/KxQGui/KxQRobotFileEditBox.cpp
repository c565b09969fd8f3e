#include "KxQGui/KxQRobotFileEditBox.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQDirDialog.h"
#include "KxQGui/KxQLineEdit.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQRobot/KxQDirData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <algorithm>

namespace
{
const char *UNIT = "KxQGui/KxQRobotFileEditBox";

/// The folder part of a robot path (either separator); empty for the top.
QString robotDirName(const QString &path)
{
  const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return cut <= 0 ? QString() : path.left(cut);
}

QString robotFileName(const QString &path)
{
  const int cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return path.mid(cut + 1);
}
} // namespace

KxQRobotFileEditBox::KxQRobotFileEditBox(int robotId, const QString &filePathName,
                                         const QString &defaultPath, const QString &filters,
                                         const QString &strippedFilters, int dialogType,
                                         const QString &caption, QWidget *parent, const char *name,
                                         int charWidth)
    : KxQFileEditBox(filePathName, defaultPath, filters, dialogType, caption, parent, name,
                     charWidth, true),
      myRobotId(robotId), myStrippedFilters(strippedFilters)
{
  if (robotId == KxQ::NULL_ROBOT_ID)
    return;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit != nullptr && toolkit->getFileTransferMgr() != nullptr)
    connect(toolkit, SIGNAL(connectionChanged(int, bool)), this,
            SLOT(onRobotConnectionChanged(int, bool)), Qt::UniqueConnection);
  else if (myChooseButton != nullptr)
    myChooseButton->setEnabled(false);
}

KxQRobotFileEditBox::~KxQRobotFileEditBox() = default;

void KxQRobotFileEditBox::handleChooseButtonClicked()
{
  if (myRobotId == KxQ::NULL_ROBOT_ID)
  {
    chooseLocalFile();
    return;
  }
  if (!KXQ_ASSERT_TEXT(myLineEdit != nullptr, "myLineEdit != NULL", UNIT))
    return;
  // Robot paths keep the robot's separator.
  const QString current = myLineEdit->text();
  if (myFileDialog.isNull())
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(myRobotId);
    if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "KxQRobotToolkit::getIt(myRobotId) != NULL", UNIT))
      return;
    KxQDirData *dirDataPtr = toolkit->getDirData();
    if (!KXQ_ASSERT_TEXT(toolkit->getFileTransferMgr() != nullptr && dirDataPtr != nullptr,
                         "transferMgrPtr && dirDataPtr", UNIT))
      return;
    dirDataPtr->setPath(robotDirName(current));
    myFileDialog =
        new KxQDirDialog(tr("%1 - Open File on Robot (%2)")
                             .arg(KxQEnv::getIt()->appName(), toolkit->robotDisplayName()),
                         myRobotId, tr("&Open"), QString(), nullptr, this);
    myFileDialog->setModal(true);
    myFileDialog->setMode(KxQDirDialog::MODE_EXISTING_NAME);
    myFileDialog->setFileName(robotFileName(current));
    myFileDialog->setFilters(myFilters, myStrippedFilters);
    myFileDialog->setHeaderText(QString());
  }
  QPointer<KxQDirDialog> dialog = myFileDialog;
  const int result = dialog->exec();
  if (dialog.isNull() || result != QDialog::Accepted)
    return;
  QString chosen = dialog->selectedFilePathName();
  if (chosen.startsWith(QLatin1Char('/')) || chosen.startsWith(QLatin1Char('\\')))
    chosen.remove(0, 1);
  setFilePathName(chosen);
}

void KxQRobotFileEditBox::onRobotConnectionChanged(int robotId, bool isConnected)
{
  if (robotId != myRobotId || isConnected || myFileDialog.isNull() || !myFileDialog->isVisible())
    return;
  myFileDialog->done(QDialog::Rejected);
}
