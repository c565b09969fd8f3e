#include "FWETasks/FWETasksDialog.h"

#include "FWECore/FWEMainWindowServices.h"
#include "FWETasks/FWETaskListDownloadDialog.h"
#include "FWETasks/FWETasksGoalsBox.h"
#include "FWETasks/FWETraceTasksDialog.h"
#include "FWEMap/FWEEditMapWindow.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQMap/KxQMapData.h"
#include "KxQRobot/KxQRobotToolkit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
const char *const UNIT = "FWEGui/FWETasksDialog";
const int TASKS_DIALOG_DEFAULT_WIDTH = 280;
const int TASKS_DIALOG_DEFAULT_HEIGHT = 200;
} // namespace

// ---------------------------------------------------------------- preferences

FWETasksDialogUserPrefs::FWETasksDialogUserPrefs(const QString &subGroup, int width, int height,
                                                 bool isRead, QObject *parent, const char *name)
    : FWEDialogUserPrefs(subGroup, width, height, isRead, parent, name)
{
}

FWETasksDialogUserPrefs::~FWETasksDialogUserPrefs() = default;

bool FWETasksDialogUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  if (qobject_cast<const FWETasksDialogUserPrefs *>(other) == nullptr)
    return false;
  return FWEDialogUserPrefs::setPrefs(other);
}

KxQUserPrefs *FWETasksDialogUserPrefs::clone()
{
  auto *copy = new FWETasksDialogUserPrefs(QString(), myDefaultWidth, myDefaultHeight, false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWETasksDialogUserPrefs::createDefault()
{
  return new FWETasksDialogUserPrefs(QString(), myDefaultWidth, myDefaultHeight, false);
}

FWEMacrosDialogUserPrefs::FWEMacrosDialogUserPrefs(const QString &subGroup, bool isRead,
                                                   QObject *parent)
    : FWETasksDialogUserPrefs(subGroup, TASKS_DIALOG_DEFAULT_WIDTH, TASKS_DIALOG_DEFAULT_HEIGHT,
                              isRead, parent)
{
}

bool FWEMacrosDialogUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  if (qobject_cast<const FWEMacrosDialogUserPrefs *>(other) == nullptr)
    return false;
  return FWETasksDialogUserPrefs::setPrefs(other);
}

KxQUserPrefs *FWEMacrosDialogUserPrefs::clone()
{
  auto *copy = new FWEMacrosDialogUserPrefs(QString(), false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEMacrosDialogUserPrefs::createDefault()
{
  return new FWEMacrosDialogUserPrefs(QString(), false);
}

FWERoutesDialogUserPrefs::FWERoutesDialogUserPrefs(const QString &subGroup, bool isRead,
                                                   QObject *parent)
    : FWETasksDialogUserPrefs(subGroup, TASKS_DIALOG_DEFAULT_WIDTH, TASKS_DIALOG_DEFAULT_HEIGHT,
                              isRead, parent)
{
}

bool FWERoutesDialogUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  if (qobject_cast<const FWERoutesDialogUserPrefs *>(other) == nullptr)
    return false;
  return FWETasksDialogUserPrefs::setPrefs(other);
}

KxQUserPrefs *FWERoutesDialogUserPrefs::clone()
{
  auto *copy = new FWERoutesDialogUserPrefs(QString(), false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWERoutesDialogUserPrefs::createDefault()
{
  return new FWERoutesDialogUserPrefs(QString(), false);
}

// ---------------------------------------------------------------- dialogs

FWETasksDialog::FWETasksDialog(int prefsKind, QWidget *parent) : KxQDialogWithRobotId(parent)
{
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    myUserPrefsPtr =
        qobject_cast<FWETasksDialogUserPrefs *>(mainWindow->userPrefsOfType(prefsKind));
  KXQ_ASSERT_TEXT(myUserPrefsPtr, "myUserPrefsPtr", UNIT);
}

FWETasksDialog::~FWETasksDialog() = default;

void FWETasksDialog::setupForm(const char *objectName, const QString &labelText, int spacing)
{
  if (this->objectName().isEmpty())
    setObjectName(QString::fromLatin1(objectName));
  resize(400, 300);
  setWindowTitle(tr("Dialog"));
  myLayout = new QVBoxLayout(this);
  myLayout->setObjectName(QStringLiteral("verticalLayout"));
  myLayout->setContentsMargins(9, 9, 9, 9);
  if (spacing >= 0)
    myLayout->setSpacing(spacing);
  myLabel = new QLabel(labelText, this);
  myLabel->setObjectName(QStringLiteral("label"));
  myLayout->addWidget(myLabel);
  myContainer = new QWidget(this);
  myContainer->setObjectName(QStringLiteral("containerWidget"));
  myLayout->addWidget(myContainer, 1);
  myButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  myButtonBox->setObjectName(QStringLiteral("buttonBox"));
  myButtonBox->setFocusPolicy(Qt::StrongFocus);
  myLayout->addWidget(myButtonBox);
  connect(myButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(myButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  QMetaObject::connectSlotsByName(this);
}

void FWETasksDialog::setRobotId(int robotId)
{
  if (robotId == this->robotId())
    return;
  KxQDialogWithRobotId::setRobotId(robotId);
  rebuildContents();
  setEnabled(true);
}

void FWETasksDialog::loadDialogState()
{
  if (!myUserPrefsPtr)
    return;
  myUserPrefsPtr->setPosition(this);
  myUserPrefsPtr->setSize(this);
}

void FWETasksDialog::saveDialogState()
{
  if (!myUserPrefsPtr)
    return;
  myUserPrefsPtr->savePosition(this);
  myUserPrefsPtr->saveSize(this);
  myUserPrefsPtr->saveState();
}

void FWETasksDialog::clearGoalsBox()
{
  if (myGoalsBox)
  {
    myGoalsBox->hide();
    myGoalsBox->deleteLater();
  }
  myGoalsBox = nullptr;
}

void FWETasksDialog::placeGoalsBox(FWETasksGoalsBox *box)
{
  // The container takes a fresh layout for each box.
  delete myContainer->layout();
  auto *layout = new QVBoxLayout(myContainer);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(box);
  myGoalsBox = box;
}

FWEMacrosDialog::FWEMacrosDialog(QWidget *parent) : FWETasksDialog(17, parent)
{
  setupForm("FWEMacrosDialog", tr("Macros"), 6);
  loadDialogState();
}

FWEMacrosDialog::~FWEMacrosDialog()
{
  saveDialogState();
}

void FWEMacrosDialog::loadDialogState()
{
  if (!KXQ_ASSERT_TEXT(myUserPrefsPtr, "myUserPrefsPtr", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(qobject_cast<FWEMacrosDialogUserPrefs *>(myUserPrefsPtr.data()) != nullptr,
                       "userPrefs", UNIT))
    return;
  FWETasksDialog::loadDialogState();
}

void FWEMacrosDialog::saveDialogState()
{
  if (!KXQ_ASSERT_TEXT(myUserPrefsPtr, "myUserPrefsPtr", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(qobject_cast<FWEMacrosDialogUserPrefs *>(myUserPrefsPtr.data()) != nullptr,
                       "userPrefs", UNIT))
    return;
  FWETasksDialog::saveDialogState();
}

void FWEMacrosDialog::rebuildContents()
{
  clearGoalsBox();
  KxQEnv *env = KxQEnv::getIt();
  const int id = robotId();
  if (id != 0)
    setWindowTitle(tr("%1 - %2").arg(env->appName(), env->robotName(id)));
  else
    setWindowTitle(tr("%1").arg(env->appName()));
  auto *box =
      new FWEMacrosGoalsBox(id, KxQMapData::MACRO_TASK_LIST, this, nullptr, Qt::WindowFlags(), 2);
  placeGoalsBox(box);
  box->setRobotId(id);
}

FWERoutesDialog::FWERoutesDialog(QWidget *parent) : FWETasksDialog(18, parent)
{
  setupForm("FWERoutesDialog", tr("Routes"), -1);
  loadDialogState();
}

FWERoutesDialog::~FWERoutesDialog()
{
  saveDialogState();
}

void FWERoutesDialog::loadDialogState()
{
  if (!KXQ_ASSERT_TEXT(myUserPrefsPtr, "myUserPrefsPtr", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(qobject_cast<FWERoutesDialogUserPrefs *>(myUserPrefsPtr.data()) != nullptr,
                       "userPrefs", UNIT))
    return;
  FWETasksDialog::loadDialogState();
}

void FWERoutesDialog::saveDialogState()
{
  if (!KXQ_ASSERT_TEXT(myUserPrefsPtr, "myUserPrefsPtr", UNIT))
    return;
  if (!KXQ_ASSERT_TEXT(qobject_cast<FWERoutesDialogUserPrefs *>(myUserPrefsPtr.data()) != nullptr,
                       "userPrefs", UNIT))
    return;
  FWETasksDialog::saveDialogState();
}

void FWERoutesDialog::rebuildContents()
{
  clearGoalsBox();
  KxQEnv *env = KxQEnv::getIt();
  const int id = robotId();
  if (id == 0)
  {
    setWindowTitle(tr("%1").arg(env->appName()));
    return;
  }
  setWindowTitle(tr("%1 - %2").arg(env->appName(), env->robotName(id)));
  if (!KXQ_ASSERT_TEXT(KxQRobotToolkit::getIt(id) != nullptr, "toolkit != NULL", UNIT))
    return;
  auto *box =
      new FWERoutesGoalsBox(id, KxQMapData::ROUTE_LIST, this, nullptr, Qt::WindowFlags(), 2);
  placeGoalsBox(box);
  box->setRobotId(id);
}
