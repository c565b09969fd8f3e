#include "FWEScan/FWEStatusMapping.h"

#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQPlainText.h"
#include "KxQRobot/KxQMappingStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

namespace
{
const char *UNIT = "FWEGui/FWEStatusMapping";
}

FWEStatusMapping::FWEStatusMapping(int robotId, QWidget *parent) : QWidget(parent)
{
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  myPixmap = KxQEnv::getIt()->pixmap(QStringLiteral("robot_start_mapping.png"),
                                     QStringLiteral("robot/"), this, "1handleIconPathChanged()");
  myIconLabel = new QLabel(this);
  myIconLabel->setPixmap(myPixmap);
  layout->addWidget(myIconLabel);
  myTextLabel = new QLabel(this);
  // Map names come from the robot: never read as markup.
  KxQ::showAsPlainText(myTextLabel);
  layout->addWidget(myTextLabel);
  auto *statusBar = qobject_cast<QStatusBar *>(parent);
  if (statusBar != nullptr)
    statusBar->addPermanentWidget(this, 0);
  KxQEnv::getIt()->addRobotIdListener(this);
  setRobotId(robotId);
}

FWEStatusMapping::~FWEStatusMapping() = default;

void FWEStatusMapping::setRobotId(int robotId)
{
  if (robotId == myRobotId)
    return;
  if (myRobotId != 0 && !myMappingStatusData.isNull())
    disconnect(myMappingStatusData.data(), nullptr, this, nullptr);
  myRobotId = robotId;
  myMappingStatusData.clear();
  myReportedStartResult = 0;
  if (robotId != 0)
  {
    KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
    if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
      return;
    myMappingStatusData = toolkit->getMappingStatusData();
    if (!myMappingStatusData.isNull())
    {
      if (myMappingStatusData->connectInitialized(this, "1handleInitialized()",
                                                  "1handleDestroyed()"))
        handleInitialized();
      return;
    }
  }
  hide();
}

void FWEStatusMapping::handleInitialized()
{
  if (!KXQ_ASSERT_TEXT(!myMappingStatusData.isNull(), "myMappingStatusData != NULL", UNIT))
    return;
  disconnect(myMappingStatusData.data(), &KxQDataSubject::subjectChanged, this,
             &FWEStatusMapping::handleSubjectChanged);
  connect(myMappingStatusData.data(), &KxQDataSubject::subjectChanged, this,
          &FWEStatusMapping::handleSubjectChanged);
  handleSubjectChanged();
}

void FWEStatusMapping::handleSubjectChanged()
{
  if (!KXQ_ASSERT_TEXT(!myMappingStatusData.isNull(), "myMappingStatusData != NULL", UNIT))
    return;
  if (myMappingStatusData->isMapping())
  {
    myTextLabel->setText(tr(" Creating Map: %1 ").arg(myMappingStatusData->mapFileName()));
    show();
  }
  else
  {
    myTextLabel->setText(QString());
    hide();
  }
  repaint();

  QMainWindow *mainWindow = FWEMainWindowServices::existingWindow();
  if (mainWindow == nullptr || mainWindow->statusBar() == nullptr)
    return;
  QStatusBar *statusBar = mainWindow->statusBar();
  const int startResult = myMappingStatusData->startResult();
  if (startResult == 1)
  {
    statusBar->showMessage(
        QStringLiteral("Start Mapping Error: A mapping operation is already in progress."), 0);
    if (startResult != myReportedStartResult)
      showStartError(tr("A mapping operation is already in progress."));
  }
  else if (startResult == 2)
  {
    statusBar->showMessage(
        QStringLiteral("Start Mapping Error: The robot could not start the map."), 0);
    if (startResult != myReportedStartResult)
      showStartError(tr("The robot could not start the map."));
  }
  else if (myMappingStatusData->endResult() == 1)
  {
    statusBar->showMessage(
        QStringLiteral("Stop Mapping Error: No mapping operation is in progress."), 0);
  }
  else
  {
    statusBar->showMessage(QString());
  }
  myReportedStartResult = startResult;
}

void FWEStatusMapping::showStartError(const QString &text)
{
  // One box for one start result; it does not hold up the GUI thread.
  if (!myStartErrorBox.isNull())
  {
    myStartErrorBox->setText(text);
    return;
  }
  auto *box = new QMessageBox(QMessageBox::Warning, tr("Start Mapping Error"), text,
                              QMessageBox::NoButton, FWEMainWindowServices::existingWindow());
  box->setAttribute(Qt::WA_DeleteOnClose);
  KxQ::showAsPlainText(box);
  QPushButton *ok = box->addButton(tr("&Ok"), QMessageBox::AcceptRole);
  box->setDefaultButton(ok);
  box->setWindowModality(Qt::ApplicationModal);
  myStartErrorBox = box;
  box->show();
}

void FWEStatusMapping::handleDestroyed()
{
  myMappingStatusData.clear();
  myRobotId = 0;
}

void FWEStatusMapping::handleIconPathChanged()
{
  if (myIconLabel == nullptr)
    return;
  myPixmap =
      KxQEnv::getIt()->pixmap(QStringLiteral("robot_start_mapping.png"), QStringLiteral("robot/"));
  myIconLabel->setPixmap(myPixmap);
}
