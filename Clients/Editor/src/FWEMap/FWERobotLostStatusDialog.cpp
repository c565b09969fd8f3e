#include "FWEMap/FWERobotLostStatusDialog.h"

#include "FWECore/FWEDialogUserPrefs.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWEMap/FWEHasMapView.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQGui/KxQLabel.h"
#include "KxQGui/KxQMessageBox.h"
#include "KxQGui/KxQPushButton.h"
#include "KxQGui/KxQSeparator.h"
#include "KxQGui/KxQShowDialog.h"
#include "KxQRobot/KxQRobotCommander.h"
#include "KxQRobot/KxQRobotCommands.h"
#include "KxQRobot/KxQRobotStatusData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMetaMethod>
#include <QToolButton>

namespace
{
const char *const UNIT = "FWEGui/FWERobotLostStatusDialog";
}

FWERobotLostStatusDialog::FWERobotLostStatusDialog(const QString &title, int robotId,
                                                   FWEHasMapView *mapViewOwner, QWidget *parent,
                                                   const char *name, bool isModal,
                                                   Qt::WindowFlags flags)
    : QDialog(parent, flags), myRobotId(robotId), myMapViewOwner(mapViewOwner)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString("FWERobotLostStatusDialog"));
  setModal(isModal);

  KxQRobotCommander *commander = KxQRobotCommander::getIt(robotId);
  myIsLocalizeAvailable =
      commander != nullptr && commander->isCommandAvailable(KxQRobotCommands::LOCALIZE_TO_POINT);
  QString robotName;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit != nullptr)
  {
    myRobotStatusPtr = toolkit->getRobotStatusData();
    robotName = toolkit->robotName();
  }
  const QString instructions =
      myIsLocalizeAvailable
          ? tr("Turn on the \"Localize to Point\" button to mark \nthe robot's location on the "
               "map.\n\nClick the \"Done\" button when finished.")
          : tr("<p>Please see your robot administrator for\nassistance.</p>");
  // The name comes from the robot and goes into rich text.
  const QString escapedName = robotName.toHtmlEscaped();
  myLostText = tr("<nobr><b>Robot %1 is lost.</b></nobr><br>").arg(escapedName);
  myLocalizedText = tr("<nobr>Robot %1 is localized.</nobr><br>").arg(escapedName);

  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    myUserPrefsPtr = qobject_cast<FWEDialogUserPrefs *>(mainWindow->userPrefsOfType(23));
  setWindowTitle(title);

  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setColumnStretch(2, 3);
  grid->setRowMinimumHeight(0, 10);
  myStateLabel = new KxQLabel(myLostText, this, "stateLabel");
  myStateLabel->setWordWrap(true);
  myStateLabel->setAlignment(Qt::Alignment(164));
  grid->addWidget(myStateLabel, 1, 0, 1, 3);
  grid->setRowMinimumHeight(2, 10);
  myLocScoreLabel = new KxQLabel(" ", this, "locScoreLabel");
  grid->addWidget(myLocScoreLabel, 3, 0, 1, 3);
  grid->setRowMinimumHeight(4, 5);
  grid->addWidget(new KxQSeparator(this), 5, 0, 1, 3);
  grid->setRowMinimumHeight(6, 5);
  myInstructionsLabel = new KxQLabel(instructions, this, "instructionsLabel");
  grid->addWidget(myInstructionsLabel, 7, 0, 1, 3);
  grid->setRowMinimumHeight(8, 10);
  auto *buttonRow = new QWidget(this);
  auto *buttonLayout = new QHBoxLayout(buttonRow);
  buttonLayout->setContentsMargins(0, 0, 0, 0);
  buttonLayout->setSpacing(10);
  grid->addWidget(buttonRow, 9, 0, 1, 3);

  if (myIsLocalizeAvailable)
  {
    KxQEnv *env = KxQEnv::getIt();
    myLocalizeButton = new QToolButton(buttonRow);
    myLocalizeButton->setObjectName("localizeButton");
    myLocalizeButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    myLocalizeButton->setCheckable(true);
    myLocalizeButton->setIcon(env->icon("robot_localize_to_point.png", "robot/"));
    myLocalizeButton->setText(tr("Localize to Point"));
    connect(myLocalizeButton, &QToolButton::toggled, this,
            &FWERobotLostStatusDialog::handleLocalizeToggled);
    buttonLayout->addWidget(myLocalizeButton);
    myDoneButton = new QToolButton(buttonRow);
    myDoneButton->setObjectName("doneButton");
    myDoneButton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    myDoneButton->setIcon(QIcon(env->pixmap("robot_localize_done.png", "robot/")));
    myDoneButton->setText(tr("Done"));
    connect(myDoneButton, &QToolButton::clicked, this, &FWERobotLostStatusDialog::handleDone);
    buttonLayout->addWidget(myDoneButton);
  }
  else
  {
    auto *ok = new KxQPushButton(tr("OK"), buttonRow, "okButton");
    connect(ok, &QPushButton::clicked, this, &FWERobotLostStatusDialog::accept);
    buttonLayout->addWidget(ok);
  }

  if (myLocalizeButton != nullptr && isModeActive())
    myLocalizeButton->setChecked(true);
  // A lost connection closes the dialog.
  connect(KxQEnv::getIt(), &KxQEnv::robotConnectionChanged, this,
          &FWERobotLostStatusDialog::handleConnectionChanged);
  setListening(true);
}

FWERobotLostStatusDialog::~FWERobotLostStatusDialog() = default;

QObject *FWERobotLostStatusDialog::modeManager()
{
  return myMapViewOwner != nullptr ? myMapViewOwner->editableModeManager() : nullptr;
}

bool FWERobotLostStatusDialog::invokeModeManager(const char *method, bool isActivate)
{
  QObject *manager = modeManager();
  if (manager == nullptr)
    return false;
  const QMetaObject *meta = manager->metaObject();
  for (int i = 0; i < meta->methodCount(); ++i)
  {
    const QMetaMethod m = meta->method(i);
    if (m.name() != method || m.parameterCount() != 2)
      continue;
    int mode = LOC_TO_POINT_EXTENDED_MODE;
    const QString type;
    // The mode parameter is the manager's mode enumeration, an int.
    return m.invoke(manager, Qt::DirectConnection,
                    QGenericArgument(m.parameterTypes().at(0).constData(), &mode),
                    Q_ARG(QString, type));
  }
  Q_UNUSED(isActivate);
  return false;
}

bool FWERobotLostStatusDialog::isModeActive()
{
  QObject *manager = modeManager();
  if (manager == nullptr)
    return false;
  bool isActive = false;
  QMetaObject::invokeMethod(manager, "isActive", Qt::DirectConnection, Q_RETURN_ARG(bool, isActive),
                            Q_ARG(int, int(LOC_TO_POINT_EXTENDED_MODE)));
  return isActive;
}

void FWERobotLostStatusDialog::show()
{
  KxQ::showDialog(this);
}

void FWERobotLostStatusDialog::setListening(bool isOn)
{
  if (isOn == myIsListening)
    return;
  myIsListening = isOn;
  QObject *manager = modeManager();
  if (!isOn)
  {
    if (myRobotStatusPtr != nullptr)
      disconnect(myRobotStatusPtr.data(), &KxQRobotStatusData::localizationStateChanged, this,
                 &FWERobotLostStatusDialog::handleLocalizationStateChanged);
    if (manager != nullptr)
      disconnect(manager, SIGNAL(activeChanged(int, bool)), this,
                 SLOT(handleMapViewModeActiveChanged(int, bool)));
    return;
  }
  if (myRobotStatusPtr != nullptr &&
      myRobotStatusPtr->isStatusAvailable(KxQRobotStatusData::LOCALIZATION_STATE))
  {
    connect(myRobotStatusPtr.data(), &KxQRobotStatusData::localizationStateChanged, this,
            &FWERobotLostStatusDialog::handleLocalizationStateChanged, Qt::UniqueConnection);
    handleLocalizationStateChanged(myRobotStatusPtr->localizationState());
  }
  else
    myStateLabel->setText("Robot lost status is not available.");
  if (manager != nullptr)
    connect(manager, SIGNAL(activeChanged(int, bool)), this,
            SLOT(handleMapViewModeActiveChanged(int, bool)), Qt::UniqueConnection);
}

void FWERobotLostStatusDialog::handleLocalizationStateChanged(int state)
{
  if (myStateLabel == nullptr)
    return;
  switch (state)
  {
  case KxQRobotStatusData::LOCALIZED:
    myStateLabel->setText(myLocalizedText);
    KxQMessageBox::stopFlashMainWindow();
    break;
  case KxQRobotStatusData::LOCALIZATION_IDLE:
    myStateLabel->setText(tr("<nobr>The localization process is inactive.</nobr>"));
    break;
  case KxQRobotStatusData::LOST:
    myStateLabel->setText(myLostText);
    handleRobotStatusSubjectChanged();
    show();
    KxQMessageBox::flashMainWindow();
    break;
  case KxQRobotStatusData::LOCALIZATION_INITIALIZING:
    myStateLabel->setText(
        tr("<nobr>Robot %1 is trying to localize...</nobr>  Please wait a few moments...")
            .arg(KxQEnv::getIt()->robotName(myRobotId).toHtmlEscaped()));
    KxQMessageBox::stopFlashMainWindow();
    break;
  default:
    break;
  }
}

void FWERobotLostStatusDialog::handleRobotStatusSubjectChanged()
{
  if (!KXQ_ASSERT_TEXT(myRobotStatusPtr != nullptr && myLocScoreLabel != nullptr,
                       "(myRobotStatusPtr) && (myLocScoreLabel != NULL)", UNIT))
    return;
  const double score = myRobotStatusPtr->localizationScore();
  if (score == myLocScore)
    return;
  myLocScore = score;
  myLocScoreLabel->setText(
      tr("Localization score:  %1%").arg(score * 100.0, 5, 'f', 2, QLatin1Char(' ')));
}

void FWERobotLostStatusDialog::handleLocalizeToggled(bool isOn)
{
  if (!KXQ_ASSERT_TEXT(modeManager() != nullptr, "modeMgr != NULL", UNIT))
    return;
  invokeModeManager(isOn ? "activate" : "deactivate", isOn);
}

void FWERobotLostStatusDialog::handleMapViewModeActiveChanged(int mode, bool isActive)
{
  if (mode != LOC_TO_POINT_EXTENDED_MODE)
    return;
  if (isActive && !isVisible())
    show();
  if (myLocalizeButton != nullptr && myLocalizeButton->isChecked() != isActive)
  {
    myLocalizeButton->setChecked(isActive);
    if (!isActive)
      hide();
  }
}

void FWERobotLostStatusDialog::handleDone()
{
  accept();
}

void FWERobotLostStatusDialog::accept()
{
  if (myLocalizeButton != nullptr && myLocalizeButton->isChecked())
    myLocalizeButton->setChecked(false);
  QDialog::accept();
}

void FWERobotLostStatusDialog::reject()
{
  if (myLocalizeButton != nullptr && myLocalizeButton->isChecked())
    myLocalizeButton->setChecked(false);
  QDialog::reject();
}

void FWERobotLostStatusDialog::saveGeometryPrefs()
{
  if (myUserPrefsPtr == nullptr)
    return;
  myUserPrefsPtr->savePosition(this);
  myUserPrefsPtr->saveSize(this);
  myUserPrefsPtr->saveState();
}

void FWERobotLostStatusDialog::showEvent(QShowEvent *event)
{
  if (myUserPrefsPtr != nullptr)
  {
    myUserPrefsPtr->setPosition(this);
    myUserPrefsPtr->setSize(this);
  }
  if (myRobotStatusPtr != nullptr)
  {
    connect(myRobotStatusPtr.data(), &KxQDataSubject::subjectChanged, this,
            &FWERobotLostStatusDialog::handleRobotStatusSubjectChanged, Qt::UniqueConnection);
    handleRobotStatusSubjectChanged();
  }
  QDialog::showEvent(event);
}

void FWERobotLostStatusDialog::hideEvent(QHideEvent *event)
{
  saveGeometryPrefs();
  if (myRobotStatusPtr != nullptr)
    disconnect(myRobotStatusPtr.data(), &KxQDataSubject::subjectChanged, this,
               &FWERobotLostStatusDialog::handleRobotStatusSubjectChanged);
  QWidget::hideEvent(event);
}

void FWERobotLostStatusDialog::closeEvent(QCloseEvent *event)
{
  saveGeometryPrefs();
  if (myLocalizeButton != nullptr && myLocalizeButton->isChecked())
    myLocalizeButton->setChecked(false);
  QDialog::closeEvent(event);
}

void FWERobotLostStatusDialog::handleConnectionChanged(int robot, bool isConnected)
{
  if (isConnected || KxQEnv::getIt()->isShuttingDown())
    return;
  // Only the dialog's own robot's connection counts.
  if (robot != myRobotId)
    return;
  qDebug("FWERobotLostStatusDialog::handleConnectionChanged(%i)", robot);
  close();
}
