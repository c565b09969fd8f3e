#include "FWERobot/FWERobotMonitorDialog.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWECore/FWEActionsRobotTools.h"
#include "FWECore/FWEMainWindowServices.h"
#include "FWERobot/FWEMiniVigilux.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"

#include <QDialogButtonBox>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace
{
const char *UNIT = "src/FWEGui/FWERobotMonitorDialog";

/// The page of a robot in the stack, or null.
FWEMiniVigilux *monitorPageOf(QStackedWidget *stack, int robotId)
{
  for (int i = 0; stack != nullptr && i < stack->count(); ++i)
  {
    auto *page = qobject_cast<FWEMiniVigilux *>(stack->widget(i));
    if (page != nullptr && page->robotId() == robotId)
      return page;
  }
  return nullptr;
}
} // namespace

// ---------------------------------------------------------------- preferences

FWERobotMonitorDialogUserPrefs::FWERobotMonitorDialogUserPrefs(const QString &subGroup, bool isRead,
                                                               QObject *parent, const char *name)
    : FWEDialogUserPrefs(subGroup, 280, 50, false, parent, name)
{
  if (isRead)
    readState();
}

FWERobotMonitorDialogUserPrefs::~FWERobotMonitorDialogUserPrefs() = default;

bool FWERobotMonitorDialogUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  auto *prefs = qobject_cast<const FWERobotMonitorDialogUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  FWEDialogUserPrefs::setPrefs(other);
  const int count = prefs->mySplitterSizes.count();
  for (int i = 0; i < count; ++i)
    mySplitterSizes[i] = prefs->mySplitterSizes.value(i);
  return true;
}

KxQUserPrefs *FWERobotMonitorDialogUserPrefs::clone()
{
  auto *copy = new FWERobotMonitorDialogUserPrefs(QString(), false, nullptr, nullptr);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWERobotMonitorDialogUserPrefs::createDefault()
{
  return new FWERobotMonitorDialogUserPrefs(QString(), false, nullptr, nullptr);
}

void FWERobotMonitorDialogUserPrefs::saveSplitterSizes(QSplitter *splitter)
{
  KxQUserPrefs::saveSplitterSizes(splitter, &mySplitterSizes);
}

void FWERobotMonitorDialogUserPrefs::restoreSplitterSizes(QSplitter *splitter)
{
  KxQUserPrefs::restoreSplitterSizes(mySplitterSizes, splitter);
}

void FWERobotMonitorDialogUserPrefs::doSaveState(QSettings *settings)
{
  FWEDialogUserPrefs::doSaveState(settings);
  settings->beginGroup(QStringLiteral("/MiniVigiluxSplitter"));
  const int count = mySplitterSizes.count();
  settings->setValue(QStringLiteral("/splitterSizesCount"), count);
  for (int i = 0; i < count; ++i)
    settings->setValue(QStringLiteral("/splitterSize%1").arg(i), mySplitterSizes.value(i));
  settings->endGroup();
}

void FWERobotMonitorDialogUserPrefs::doReadState(QSettings *settings)
{
  FWEDialogUserPrefs::doReadState(settings);
  settings->beginGroup(QStringLiteral("/MiniVigiluxSplitter"));
  const int count = settings->value(QStringLiteral("/splitterSizesCount"), 0).toInt();
  for (int i = 0; i < count; ++i)
    mySplitterSizes[i] = settings->value(QStringLiteral("/splitterSize%1").arg(i), 0).toInt();
  settings->endGroup();
}

// ---------------------------------------------------------------- dialog

FWERobotMonitorDialog::FWERobotMonitorDialog(const QString &title, QWidget *parent,
                                             FWERobotMonitorDialogUserPrefs *userPrefs,
                                             int showFlags, const char *name)
    : KxQDialogWithRobotId(parent), myShowFlags(showFlags), myUserPrefsPtr(userPrefs)
{
  setObjectName(QString::fromUtf8(name != nullptr ? name : "FWERobotMonitorDialog"));
  setWindowTitle(title);
  setModal(false);
  loadDialogState();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  myWidgetStack = new QStackedWidget(this);
  layout->addWidget(myWidgetStack);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &FWERobotMonitorDialog::accept);
  setAttribute(Qt::WA_DeleteOnClose);
}

FWERobotMonitorDialog::~FWERobotMonitorDialog()
{
  saveDialogState();
}

QWidget *FWERobotMonitorDialog::create(int dialogType, QWidget *parent)
{
  FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
  if (main == nullptr)
    return nullptr;
  // Audio, video and tasks: preference kinds 5 to 7, parts 1, 2 and 4.
  const int index = dialogType - FWEActionsRobotTools::AUDIO_DIALOG;
  const int flags = 1 << index;
  auto *prefs = qobject_cast<FWERobotMonitorDialogUserPrefs *>(main->userPrefsOfType(5 + index));
  return new FWERobotMonitorDialog(QString(), parent, prefs, flags);
}

void FWERobotMonitorDialog::loadDialogState()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr != NULL", UNIT))
    return;
  myUserPrefsPtr->setPosition(this);
  myUserPrefsPtr->setSize(this);
}

void FWERobotMonitorDialog::saveDialogState()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr != NULL", UNIT))
    return;
  myUserPrefsPtr->savePosition(this);
  myUserPrefsPtr->saveSize(this);
  myUserPrefsPtr->saveState();
}

void FWERobotMonitorDialog::setRobotId(int robotId)
{
  if (robotId == this->robotId())
    return;
  if (!KXQ_ASSERT_TEXT(myWidgetStack != NULL, "myWidgetStack != NULL", UNIT))
    return;
  if (this->robotId() != 0)
  {
    if (FWEMiniVigilux *page = monitorPageOf(myWidgetStack, this->robotId()))
    {
      myWidgetStack->removeWidget(page);
      page->hide();
      page->deleteLater();
    }
  }
  KxQDialogWithRobotId::setRobotId(robotId);
  updateRobot();
  setEnabled(true);
}

void FWERobotMonitorDialog::setListening(bool) {}

void FWERobotMonitorDialog::accept()
{
  setRobotId(0);
  QDialog::accept();
}

void FWERobotMonitorDialog::updateRobot()
{
  KxQEnv *env = KxQEnv::getIt();
  const int id = robotId();
  if (id == 0)
  {
    setWindowTitle(tr("%1").arg(env->appName()));
    return;
  }
  setWindowTitle(tr("%1 - %2").arg(env->appName(), env->robotName(id)));
  FWEMiniVigilux *page = monitorPageOf(myWidgetStack, id);
  if (page == nullptr)
  {
    FWEMainWindowServices *main = FWEMainWindowServices::existingIt();
    page = new FWEMiniVigilux(id, main != nullptr ? main->userPrefs() : nullptr,
                              myUserPrefsPtr.data(), myWidgetStack, myShowFlags);
    myWidgetStack->addWidget(page);
  }
  myWidgetStack->setCurrentWidget(page);
  resize(width(), 100 + 150 * page->videoCount());
}
