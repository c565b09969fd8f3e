#include "FWEFleet/FWEPaneJobsUserPrefs.h"

#include "KxQRobot/KxQQueueData.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QSettings>
#include <QTreeView>

FWEPaneJobsUserPrefs::FWEPaneJobsUserPrefs(bool isRead, QObject *parent, const char *name)
    : KxQUserPrefs(parent, name),
      FWESortFilterTables(&KxQQueueData::columnToSettingsIndex,
                          &KxQQueueData::settingsIndexToColumn, true, KxQQueueData::COLUMNS_COUNT),
      mySortIndicatorSection(0), mySortIndicatorOrder(int(Qt::DescendingOrder))
{
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
              &KxQUserPrefs::saveState);
  }
}

FWEPaneJobsUserPrefs::~FWEPaneJobsUserPrefs() = default;

QString FWEPaneJobsUserPrefs::settingsGroup()
{
  return QStringLiteral("/Fleet/PaneJobs");
}

bool FWEPaneJobsUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const FWEPaneJobsUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  mySortIndicatorSection = prefs->mySortIndicatorSection;
  mySortIndicatorOrder = prefs->mySortIndicatorOrder;
  myColumnWidths = prefs->myColumnWidths;
  copyFilters(*prefs);
  return true;
}

KxQUserPrefs *FWEPaneJobsUserPrefs::clone()
{
  auto *copy = new FWEPaneJobsUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEPaneJobsUserPrefs::createDefault()
{
  return new FWEPaneJobsUserPrefs(false);
}

void FWEPaneJobsUserPrefs::doSaveState(QSettings *settings)
{
  settings->beginGroup("/JobsTable");
  settings->setValue("/jobsColumnsCount", myColumnWidths.size());
  for (auto it = myColumnWidths.constBegin(); it != myColumnWidths.constEnd(); ++it)
    settings->setValue(
        QString("/jobsColumnWidth%1").arg(KxQQueueData::columnToSettingsIndex(it.key())),
        it.value());
  settings->beginGroup("/Sorting");
  settings->setValue("/sortIndicatorSection", mySortIndicatorSection);
  settings->setValue("/sortIndicatorOrder", mySortIndicatorOrder);
  settings->endGroup();
  settings->beginGroup("/Filtering");
  saveFilters(settings);
  settings->endGroup();
  settings->endGroup();
}

void FWEPaneJobsUserPrefs::doReadState(QSettings *settings)
{
  settings->beginGroup("/JobsTable");
  const int count = settings->value("/jobsColumnsCount", 0).toInt();
  for (int i = 0; i < count; ++i)
    myColumnWidths.insert(KxQQueueData::settingsIndexToColumn(i),
                          settings->value(QString("/jobsColumnWidth%1").arg(i), 0).toInt());
  settings->beginGroup("/Sorting");
  mySortIndicatorSection = settings->value("/sortIndicatorSection", 0).toInt();
  mySortIndicatorOrder = settings->value("/sortIndicatorOrder", 1).toInt();
  settings->endGroup();
  settings->beginGroup("/Filtering");
  readFilters(settings);
  settings->endGroup();
  settings->endGroup();
}

int FWEPaneJobsUserPrefs::sortIndicatorSection() const
{
  return mySortIndicatorSection;
}

void FWEPaneJobsUserPrefs::setSortIndicatorSection(int section)
{
  if (section == mySortIndicatorSection)
    return;
  mySortIndicatorSection = section;
  emit prefsChanged();
}

int FWEPaneJobsUserPrefs::sortIndicatorOrder() const
{
  return mySortIndicatorOrder;
}

void FWEPaneJobsUserPrefs::setSortIndicatorOrder(int order)
{
  if (order == mySortIndicatorOrder)
    return;
  mySortIndicatorOrder = order;
  emit prefsChanged();
}

void FWEPaneJobsUserPrefs::saveColumnWidths(QTreeView *view)
{
  if (view == nullptr || view->header() == nullptr)
    return;
  for (int i = 0; i < view->header()->count(); ++i)
    myColumnWidths.insert(i, view->columnWidth(i));
}

void FWEPaneJobsUserPrefs::restoreColumnWidths(QTreeView *view)
{
  if (view == nullptr || view->header() == nullptr)
    return;
  for (int i = 0; i < view->header()->count(); ++i)
  {
    const int width = myColumnWidths.value(i, 0);
    if (width > 0)
      view->setColumnWidth(i, width);
  }
}
