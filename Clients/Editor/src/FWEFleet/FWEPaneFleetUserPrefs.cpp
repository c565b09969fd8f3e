#include "FWEFleet/FWEPaneFleetUserPrefs.h"

#include "KxQCore/KxQGlobal.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSplitter>

namespace fwe_pane_fleet_prefs
{
const char *const UNIT = "FWEGui/FWEPaneFleetUserPrefs";

/// The sub-robot list's columns are stored under their own numbers.
int subRobotColumnIndex(int value)
{
  if (value >= 0 && value <= 3)
    return value;
  KxQ::assertWarning("false", UNIT, __LINE__);
  return -1;
}
} // namespace fwe_pane_fleet_prefs

FWEPaneFleetUserPrefs::FWEPaneFleetUserPrefs(bool isRead, QObject *parent, const char *name)
    : KxQUserPrefs(parent, name),
      FWESortFilterTables(&fwe_pane_fleet_prefs::subRobotColumnIndex,
                          &fwe_pane_fleet_prefs::subRobotColumnIndex, false, 4)
{
  if (isRead)
  {
    readState();
    if (QCoreApplication::instance() != nullptr)
      connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
              &KxQUserPrefs::saveState);
  }
}

FWEPaneFleetUserPrefs::~FWEPaneFleetUserPrefs() = default;

QString FWEPaneFleetUserPrefs::settingsGroup()
{
  return QStringLiteral("/Fleet/PaneFleet");
}

bool FWEPaneFleetUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const FWEPaneFleetUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  mySplitterSizes = prefs->mySplitterSizes;
  copyFilters(*prefs);
  myDetailFields = prefs->myDetailFields;
  return true;
}

KxQUserPrefs *FWEPaneFleetUserPrefs::clone()
{
  auto *copy = new FWEPaneFleetUserPrefs(false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEPaneFleetUserPrefs::createDefault()
{
  return new FWEPaneFleetUserPrefs(false);
}

void FWEPaneFleetUserPrefs::doSaveState(QSettings *settings)
{
  settings->beginGroup("/Splitter");
  const int count = mySplitterSizes.size();
  settings->setValue("/splitterSizesCount", count);
  for (int i = 0; i < count; ++i)
    settings->setValue(QString("/splitterSize%1").arg(i), mySplitterSizes.value(i, 0));
  settings->endGroup();
  settings->beginGroup("/RobotGrid");
  settings->beginGroup("/Filtering");
  saveFilters(settings);
  settings->endGroup();
  settings->beginGroup("/Details");
  settings->setValue("/fields", myDetailFields);
  settings->endGroup();
  settings->endGroup();
}

void FWEPaneFleetUserPrefs::doReadState(QSettings *settings)
{
  settings->beginGroup("/Splitter");
  const int count = settings->value("/splitterSizesCount", 0).toInt();
  for (int i = 0; i < count; ++i)
    mySplitterSizes.insert(i, settings->value(QString("/splitterSize%1").arg(i), 0).toInt());
  settings->endGroup();
  settings->beginGroup("/RobotGrid");
  settings->beginGroup("/Filtering");
  readFilters(settings);
  settings->endGroup();
  settings->beginGroup("/Details");
  if (settings->contains("/fields"))
    myDetailFields = settings->value("/fields").toStringList();
  settings->endGroup();
  settings->endGroup();
}

void FWEPaneFleetUserPrefs::saveSplitterSizes(QSplitter *splitter)
{
  if (splitter == nullptr)
    return;
  const QList<int> sizes = splitter->sizes();
  for (int i = 0; i < sizes.size(); ++i)
    mySplitterSizes.insert(i, sizes[i]);
}

void FWEPaneFleetUserPrefs::restoreSplitterSizes(QSplitter *splitter)
{
  if (splitter == nullptr)
    return;
  QList<int> sizes;
  for (int i = 0; i < splitter->count(); ++i)
  {
    auto it = mySplitterSizes.constFind(i);
    if (it == mySplitterSizes.constEnd())
      return;
    sizes << it.value();
  }
  if (!sizes.isEmpty())
    splitter->setSizes(sizes);
}

QStringList FWEPaneFleetUserPrefs::detailFields() const
{
  return myDetailFields;
}

void FWEPaneFleetUserPrefs::setDetailFields(const QStringList &fields)
{
  myDetailFields = fields;
}
