#include "FWERobot/FWERobotDigitalIODialogUserPrefs.h"

#include <QSettings>
#include <QSplitter>

FWERobotDigitalIODialogUserPrefs::FWERobotDigitalIODialogUserPrefs(const QString &subGroup,
                                                                   bool isRead, QObject *parent,
                                                                   const char *name)
    : FWEDialogUserPrefs(subGroup, 500, 300, false, parent, name)
{
  if (isRead)
    readState();
}

FWERobotDigitalIODialogUserPrefs::~FWERobotDigitalIODialogUserPrefs() = default;

bool FWERobotDigitalIODialogUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const FWERobotDigitalIODialogUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  FWEDialogUserPrefs::setPrefs(other);
  mySplitterSizes = prefs->mySplitterSizes;
  return true;
}

KxQUserPrefs *FWERobotDigitalIODialogUserPrefs::clone()
{
  auto *copy = new FWERobotDigitalIODialogUserPrefs(QString(), false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWERobotDigitalIODialogUserPrefs::createDefault()
{
  return new FWERobotDigitalIODialogUserPrefs(QString(), false);
}

void FWERobotDigitalIODialogUserPrefs::saveSplitterSizes(QSplitter *splitter)
{
  KxQUserPrefs::saveSplitterSizes(splitter, &mySplitterSizes);
}

void FWERobotDigitalIODialogUserPrefs::restoreSplitterSizes(QSplitter *splitter)
{
  KxQUserPrefs::restoreSplitterSizes(mySplitterSizes, splitter);
}

void FWERobotDigitalIODialogUserPrefs::doReadState(QSettings *settings)
{
  FWEDialogUserPrefs::doReadState(settings);
  settings->beginGroup("/Splitter");
  const int count = settings->value("/splitterSizesCount", 0).toInt();
  mySplitterSizes.clear();
  for (int i = 0; i < count; ++i)
    mySplitterSizes.insert(i, settings->value(QString("/splitterSize%1").arg(i), 0).toInt());
  settings->endGroup();
}

void FWERobotDigitalIODialogUserPrefs::doSaveState(QSettings *settings)
{
  FWEDialogUserPrefs::doSaveState(settings);
  settings->beginGroup("/Splitter");
  settings->setValue("/splitterSizesCount", mySplitterSizes.size());
  for (int i = 0; i < mySplitterSizes.size(); ++i)
    settings->setValue(QString("/splitterSize%1").arg(i), mySplitterSizes.value(i));
  settings->endGroup();
}
