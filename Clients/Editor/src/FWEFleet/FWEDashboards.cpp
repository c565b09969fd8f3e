#include "FWEFleet/FWEDashboards.h"

#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQMainStatus.h"
#include "KxQRobot/KxQQueueData.h"
#include "KxQRobot/KxQRobotToolkit.h"
#include "KxQRobot/KxQSubRobotListData.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
const char *const UNIT = "FWEGui/FWEDashboards";
}

namespace fwe_dashboards
{
const QSize ICON_SIZE(20, 20);

QPixmap statusPixmap(const QString &file)
{
  return KxQEnv::getIt()->pixmap(file, QStringLiteral("status/"));
}

/// A count shown whole: the layout may squeeze a label to its minimum
/// width, which is set here for the text it holds ("1000", not ".000").
void setCountText(QLabel *label, const QString &text)
{
  label->setText(text);
  label->setMinimumWidth(std::max(ICON_SIZE.width(), label->sizeHint().width()));
}
} // namespace fwe_dashboards

// ---------------------------------------------------------------- helper

void FWEDashboardHelper::setIconLabel(QLabel *icon, QLabel *count, const QString &file,
                                      const QSize &size, const QString &toolTip)
{
  const QPixmap pixmap = fwe_dashboards::statusPixmap(file);
  icon->setText(QString());
  if (!pixmap.isNull())
    icon->setPixmap(pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  icon->setMinimumSize(size);
  // A count already shown keeps the width it needs.
  count->setMinimumSize(std::max(size.width(), count->minimumWidth()), size.height());
  icon->setToolTip(toolTip);
  count->setToolTip(toolTip);
}

void FWEDashboardHelper::setTotalLabel(QLabel *icon, QLabel *count, const QString &text,
                                       const QSize &size, const QString &toolTip)
{
  icon->setText(text);
  count->setMinimumSize(std::max(size.width(), count->minimumWidth()), size.height());
  icon->setToolTip(toolTip);
  count->setToolTip(toolTip);
}

void FWEDashboardHelper::setCountLabel(QLabel *label, int n)
{
  if (label != nullptr)
    fwe_dashboards::setCountText(label, n != 0 ? tr("%1").arg(n) : tr("-"));
}

// ---------------------------------------------------------------- base

FWEDashboardBase::FWEDashboardBase(QObject *prefs, QWidget *parent)
    : QWidget(parent), myPrefsPtr(prefs), myRobotId(0), myIsCountPending(false), myCountPasses(0)
{
}

FWEDashboardBase::~FWEDashboardBase() = default;

QLabel *FWEDashboardBase::countLabel(const QString &stem) const
{
  return findChild<QLabel *>(stem + QStringLiteral("TextLabel"));
}

void FWEDashboardBase::addPair(QHBoxLayout *layout, const QString &stem, const QString &iconText,
                               const QString &countText, bool isLast)
{
  auto *icon = new QLabel(iconText, this);
  icon->setObjectName(stem + QStringLiteral("IconLabel"));
  icon->setAlignment(Qt::AlignCenter);
  auto *count = new QLabel(countText, this);
  count->setObjectName(stem + QStringLiteral("TextLabel"));
  count->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  layout->addWidget(count);
  layout->addItem(
      new QSpacerItem(isLast ? 5 : 10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void FWEDashboardBase::finishRow(QHBoxLayout *layout, const QString &totalStem)
{
  auto *line = new QFrame(this);
  line->setObjectName(QStringLiteral("line"));
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(line);
  auto *icon = new QLabel(QStringLiteral("[Total Icon]"), this);
  icon->setObjectName(totalStem + QStringLiteral("IconLabel"));
  icon->setAlignment(Qt::AlignCenter);
  auto *count = new QLabel(QStringLiteral("[Total Count]"), this);
  count->setObjectName(totalStem + QStringLiteral("TextLabel"));
  count->setAlignment(Qt::AlignCenter);
  layout->addWidget(icon);
  layout->addWidget(count);
}

void FWEDashboardBase::scheduleCounts()
{
  if (myIsCountPending)
    return;
  myIsCountPending = true;
  QTimer::singleShot(0, this, [this]() { runCounts(); });
}

void FWEDashboardBase::runCounts()
{
  myIsCountPending = false;
  updateCounts();
}

// ---------------------------------------------------------------- jobs

FWEJobsDashboardWidget::FWEJobsDashboardWidget(QObject *prefs, QWidget *parent)
    : FWEDashboardBase(prefs, parent)
{
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("FWEJobsDashboardWidget"));
  setWindowTitle(tr("Form"));
  resize(1200, 50);
  auto *outer = new QHBoxLayout(this);
  outer->setObjectName(QStringLiteral("horizontalLayout"));
  outer->setContentsMargins(0, 0, 0, 0);
  auto *inner = new QHBoxLayout();
  inner->setObjectName(QStringLiteral("horizontalLayout_2"));
  inner->setSpacing(4);
  outer->addLayout(inner);
  addPair(inner, "interrupted", "[Interruped Icon]", "[Interrupted Count]", false);
  addPair(inner, "cancelled", "[Cancelled Icon]", "[Cancelled Count]", false);
  addPair(inner, "inProgress", "[In Progress Icon]", "[In Progress Count]", false);
  addPair(inner, "pending", "[Pending Icon]", "[Pending Count]", false);
  addPair(inner, "completed", "[Completed Icon]", "[Completed Count]", true);
  finishRow(inner, QStringLiteral("totalJobs"));
  setupIcons();
}

FWEJobsDashboardWidget::~FWEJobsDashboardWidget() = default;

void FWEJobsDashboardWidget::setupIcons()
{
  struct Pair
  {
    const char *stem;
    const char *file;
    const char *toolTip;
  };
  static const Pair pairs[] = {
      {"interrupted", "interrupted.png", QT_TR_NOOP("Number of interrupted jobs")},
      {"cancelled", "cancelled.png", QT_TR_NOOP("Number of cancelled jobs")},
      {"inProgress", "in_progress.png", QT_TR_NOOP("Number of in-progress jobs")},
      {"pending", "pending.png", QT_TR_NOOP("Number of pending jobs")},
      {"completed", "completed.png", QT_TR_NOOP("Number of completed jobs")}};
  for (const Pair &pair : pairs)
    FWEDashboardHelper::setIconLabel(findChild<QLabel *>(QString(pair.stem) + "IconLabel"),
                                     countLabel(pair.stem), pair.file, fwe_dashboards::ICON_SIZE,
                                     tr(pair.toolTip));
  FWEDashboardHelper::setTotalLabel(findChild<QLabel *>("totalJobsIconLabel"),
                                    countLabel("totalJobs"), tr("Total:"),
                                    fwe_dashboards::ICON_SIZE, tr("Total number of jobs"));
}

void FWEJobsDashboardWidget::setRobotId(int robotId)
{
  if (!myQueueDataPtr.isNull())
  {
    disconnect(myQueueDataPtr.data(), nullptr, this, nullptr);
    myQueueDataPtr = nullptr;
  }
  myRobotId = robotId;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr)
    return;
  myQueueDataPtr = toolkit->getQueueData();
  if (!myQueueDataPtr.isNull())
  {
    connect(myQueueDataPtr.data(), &QAbstractItemModel::dataChanged, this,
            &FWEJobsDashboardWidget::onQueueDataChanged);
    connect(myQueueDataPtr.data(), &QAbstractItemModel::rowsInserted, this,
            &FWEJobsDashboardWidget::onJobsInserted);
    connect(myQueueDataPtr.data(), &QAbstractItemModel::rowsRemoved, this,
            &FWEJobsDashboardWidget::onJobsRemoved);
    connect(myQueueDataPtr.data(), &QAbstractItemModel::modelReset, this,
            &FWEJobsDashboardWidget::onJobsRemoved);
  }
  updateCounts();
}

void FWEJobsDashboardWidget::onQueueDataChanged()
{
  scheduleCounts();
}
void FWEJobsDashboardWidget::onJobsInserted()
{
  scheduleCounts();
}
void FWEJobsDashboardWidget::onJobsRemoved()
{
  scheduleCounts();
}

void FWEJobsDashboardWidget::updateCounts()
{
  ++myCountPasses;
  const char *const stems[] = {"interrupted", "cancelled", "inProgress",
                               "pending",     "completed", "totalJobs"};
  if (myQueueDataPtr.isNull())
  {
    for (const char *stem : stems)
      if (QLabel *label = countLabel(stem))
        label->setText(QString());
    return;
  }
  int completed = 0, pending = 0, inProgress = 0, cancelled = 0, interrupted = 0, failed = 0,
      other = 0;
  myQueueDataPtr->jobCounts(completed, pending, inProgress, cancelled, interrupted, failed, other);
  FWEDashboardHelper::setCountLabel(countLabel("interrupted"), interrupted);
  FWEDashboardHelper::setCountLabel(countLabel("cancelled"), cancelled);
  FWEDashboardHelper::setCountLabel(countLabel("inProgress"), inProgress);
  FWEDashboardHelper::setCountLabel(countLabel("pending"), pending);
  FWEDashboardHelper::setCountLabel(countLabel("completed"), completed);
  if (QLabel *total = countLabel("totalJobs"))
    fwe_dashboards::setCountText(total, tr("%1").arg(myQueueDataPtr->rowCount()));
}

// ---------------------------------------------------------------- robots

FWERobotsDashboardWidget::FWERobotsDashboardWidget(QObject *prefs, QWidget *parent)
    : FWEDashboardBase(prefs, parent)
{
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("FWERobotsDashboardWidget"));
  setWindowTitle(tr("Form"));
  resize(1200, 50);
  auto *outer = new QVBoxLayout(this);
  outer->setObjectName(QStringLiteral("verticalLayout"));
  outer->setContentsMargins(0, 4, 0, 0);
  auto *inner = new QHBoxLayout();
  inner->setObjectName(QStringLiteral("horizontalLayout"));
  inner->setSpacing(4);
  outer->addLayout(inner);
  addPair(inner, "needsAssistance", "[Needs Assistance Icon]", "[Needs Assistance Count]", false);
  addPair(inner, "estop", "[EStop Icon]", "[EStop Count]", false);
  addPair(inner, "busy", "[Busy Icon]", "[Busy Count]", false);
  addPair(inner, "available", "[Available Icon]", "[Available Count]", false);
  addPair(inner, "unavailable", "[Unavailable Icon]", "[Unavailable Count]", true);
  finishRow(inner, QStringLiteral("totalRobots"));
  setupIcons();
}

FWERobotsDashboardWidget::~FWERobotsDashboardWidget() = default;

void FWERobotsDashboardWidget::setupIcons()
{
  struct Pair
  {
    const char *stem;
    const char *file;
    const char *toolTip;
  };
  static const Pair pairs[] = {
      {"needsAssistance", "needs_assistance_general1.png",
       QT_TR_NOOP("Number of robots that need assistance")},
      {"estop", "needs_assistance_estop.png", QT_TR_NOOP("Number of robots in ESTOP state")},
      {"busy", "busy_general.png", QT_TR_NOOP("Number of busy robots")},
      {"available", "available.png", QT_TR_NOOP("Number of available robots")},
      {"unavailable", "unavailable.png", QT_TR_NOOP("Number of unavailable robots")}};
  for (const Pair &pair : pairs)
    FWEDashboardHelper::setIconLabel(findChild<QLabel *>(QString(pair.stem) + "IconLabel"),
                                     countLabel(pair.stem), pair.file, fwe_dashboards::ICON_SIZE,
                                     tr(pair.toolTip));
  FWEDashboardHelper::setTotalLabel(findChild<QLabel *>("totalRobotsIconLabel"),
                                    countLabel("totalRobots"), tr("Total:"),
                                    fwe_dashboards::ICON_SIZE, tr("Total number of robots"));
}

void FWERobotsDashboardWidget::setRobotId(int robotId)
{
  myRobotId = robotId;
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(robotId);
  if (toolkit == nullptr)
    return;
  if (!myRobotListDataPtr.isNull())
    disconnect(myRobotListDataPtr.data(), nullptr, this, nullptr);
  myRobotListDataPtr = toolkit->getSubRobotListData();
  if (!myRobotListDataPtr.isNull())
    connect(myRobotListDataPtr.data(), &QAbstractItemModel::dataChanged, this,
            &FWERobotsDashboardWidget::onRobotListDataChanged);
  updateCounts();
  if (!myRobotListDataPtr.isNull())
  {
    connect(myRobotListDataPtr.data(), &QAbstractItemModel::rowsInserted, this,
            &FWERobotsDashboardWidget::onRobotsInserted);
    connect(myRobotListDataPtr.data(), &QAbstractItemModel::rowsRemoved, this,
            &FWERobotsDashboardWidget::onRobotsRemoved);
  }
}

void FWERobotsDashboardWidget::onRobotListDataChanged()
{
  scheduleCounts();
}
void FWERobotsDashboardWidget::onRobotsInserted()
{
  scheduleCounts();
}
void FWERobotsDashboardWidget::onRobotsRemoved()
{
  scheduleCounts();
}

void FWERobotsDashboardWidget::updateCounts()
{
  ++myCountPasses;
  if (!KXQ_ASSERT_TEXT(!myRobotListDataPtr.isNull(), "myRobotListDataPtr != NULL", UNIT))
    return;
  KxQSubRobotListData *list = myRobotListDataPtr.data();
  auto n = [list](int status) { return list->statusCount(status); };
  FWEDashboardHelper::setCountLabel(countLabel("needsAssistance"), n(6) + n(5));
  FWEDashboardHelper::setCountLabel(countLabel("estop"), n(7));
  FWEDashboardHelper::setCountLabel(countLabel("busy"), n(2) + n(3) + n(4));
  FWEDashboardHelper::setCountLabel(countLabel("available"), n(1));
  FWEDashboardHelper::setCountLabel(countLabel("unavailable"), n(8));
  if (QLabel *total = countLabel("totalRobots"))
    fwe_dashboards::setCountText(total, tr("%1").arg(list->rowCount()));
}

// ---------------------------------------------------------------- dialog

FWEDashboardDialogUserPrefs::FWEDashboardDialogUserPrefs(const QString &subGroup, bool isRead,
                                                         QObject *parent)
    : FWEDialogUserPrefs(subGroup, 280, 50, isRead, parent)
{
}

FWEDashboardDialogUserPrefs::~FWEDashboardDialogUserPrefs() = default;

bool FWEDashboardDialogUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  if (qobject_cast<const FWEDashboardDialogUserPrefs *>(other) == nullptr)
    return false;
  FWEDialogUserPrefs::setPrefs(other);
  return true;
}

KxQUserPrefs *FWEDashboardDialogUserPrefs::clone()
{
  auto *copy = new FWEDashboardDialogUserPrefs(QString(), false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEDashboardDialogUserPrefs::createDefault()
{
  return new FWEDashboardDialogUserPrefs(QString(), false);
}

FWEDashboardDialog::FWEDashboardDialog(QWidget *parent)
    : KxQDialogWithRobotId(parent), myContainer(nullptr), myContainerLayout(nullptr),
      myJobsDashboard(nullptr), myRobotsDashboard(nullptr)
{
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("FWEDashboardDialog"));
  resize(500, 300);
  setFocusPolicy(Qt::StrongFocus);
  auto *layout = new QVBoxLayout(this);
  layout->setObjectName(QStringLiteral("verticalLayout_3"));
  layout->setContentsMargins(0, 0, 0, 0);
  myContainer = new QWidget(this);
  myContainer->setObjectName(QStringLiteral("containerWidget"));
  layout->addWidget(myContainer);
  setWindowTitle(tr("Dialog"));
  if (FWEMainWindowServices *main = FWEMainWindowServices::existingIt())
    myUserPrefsPtr = qobject_cast<FWEDashboardDialogUserPrefs *>(main->userPrefsOfType(16));
  KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT);
  restoreGeometry();
}

FWEDashboardDialog::~FWEDashboardDialog()
{
  saveGeometry();
}

void FWEDashboardDialog::setRobotId(int robotId)
{
  if (robotId == this->robotId())
    return;
  KxQDialogWithRobotId::setRobotId(robotId);
  updateContents();
  setEnabled(true);
}

void FWEDashboardDialog::restoreGeometry()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT))
    return;
  myUserPrefsPtr->setPosition(this);
  myUserPrefsPtr->setSize(this);
}

void FWEDashboardDialog::saveGeometry()
{
  if (!KXQ_ASSERT_TEXT(!myUserPrefsPtr.isNull(), "myUserPrefsPtr", UNIT))
    return;
  myUserPrefsPtr->savePosition(this);
  myUserPrefsPtr->saveSize(this);
  myUserPrefsPtr->saveState();
}

void FWEDashboardDialog::updateContents()
{
  const int id = robotId();
  KxQEnv *env = KxQEnv::getIt();
  if (id == 0)
  {
    setWindowTitle(tr("%1").arg(env->appName()));
    return;
  }
  const int fleet = env->findCentralServerId(id, true);
  if (fleet == 0)
    return;
  setWindowTitle(tr("%1 - %2").arg(env->appName(), env->robotName(fleet)));
  KxQRobotToolkit *toolkit = KxQRobotToolkit::getIt(fleet);
  if (!KXQ_ASSERT_TEXT(toolkit != nullptr, "toolkit != NULL", UNIT))
    return;
  if (myContainerLayout == nullptr)
  {
    myContainerLayout = new QVBoxLayout(myContainer);
    myContainerLayout->setContentsMargins(4, 4, 4, 4);
  }
  if (toolkit->getQueueData() != nullptr)
  {
    if (myJobsDashboard == nullptr)
    {
      myJobsDashboard = new FWEJobsDashboardWidget(nullptr, this);
      myContainerLayout->addWidget(myJobsDashboard);
    }
    myJobsDashboard->setRobotId(fleet);
  }
  if (toolkit->getSubRobotListData() != nullptr)
  {
    if (myRobotsDashboard == nullptr)
    {
      myRobotsDashboard = new FWERobotsDashboardWidget(nullptr, this);
      myContainerLayout->addWidget(myRobotsDashboard);
    }
    myRobotsDashboard->setRobotId(fleet);
  }
}
