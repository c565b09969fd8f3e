#include "FWECore/FWEEditSearchDialogUserPrefs.h"

#include <QSettings>

FWEEditSearchDialogUserPrefs::FWEEditSearchDialogUserPrefs(const QString &subGroup, bool isRead,
                                                           QObject *parent, const char *name)
    : FWEDialogUserPrefs(subGroup, 400, 80, false, parent, name)
{
  if (isRead)
    readState();
}

FWEEditSearchDialogUserPrefs::~FWEEditSearchDialogUserPrefs() = default;

bool FWEEditSearchDialogUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *prefs = qobject_cast<const FWEEditSearchDialogUserPrefs *>(other);
  if (prefs == nullptr || !FWEDialogUserPrefs::setPrefs(other))
    return false;
  setAdvancedShown(prefs->myIsAdvancedShown);
  setOptionsFlags(prefs->myOptionsFlags);
  myColumnWidths = prefs->myColumnWidths;
  return true;
}

KxQUserPrefs *FWEEditSearchDialogUserPrefs::clone()
{
  auto *copy = new FWEEditSearchDialogUserPrefs(QString(), false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *FWEEditSearchDialogUserPrefs::createDefault()
{
  return new FWEEditSearchDialogUserPrefs(QString(), false);
}

bool FWEEditSearchDialogUserPrefs::isAdvancedShown()
{
  return myIsAdvancedShown;
}

void FWEEditSearchDialogUserPrefs::setAdvancedShown(bool isShown)
{
  if (myIsAdvancedShown == isShown)
    return;
  myIsAdvancedShown = isShown;
  emit prefsChanged();
}

int FWEEditSearchDialogUserPrefs::optionsFlags()
{
  return myOptionsFlags;
}

void FWEEditSearchDialogUserPrefs::setOptionsFlags(int flags)
{
  if (myOptionsFlags == flags)
    return;
  myOptionsFlags = flags;
  emit prefsChanged();
}

void FWEEditSearchDialogUserPrefs::doSaveState(QSettings *settings)
{
  FWEDialogUserPrefs::doSaveState(settings);
  settings->beginGroup(QStringLiteral("/Config"));
  settings->setValue(QStringLiteral("/isAdvancedShown"), myIsAdvancedShown);
  settings->setValue(QStringLiteral("/optionsFlags"), myOptionsFlags);
  const int count = myColumnWidths.size();
  settings->setValue(QStringLiteral("/configResultsColumnsCount"), count);
  for (int i = 0; i < count; ++i)
    settings->setValue(QStringLiteral("/configResultsColumnWidth%1").arg(i),
                       myColumnWidths.value(i, 0));
  settings->endGroup();
}

void FWEEditSearchDialogUserPrefs::doReadState(QSettings *settings)
{
  FWEDialogUserPrefs::doReadState(settings);
  settings->beginGroup(QStringLiteral("/Config"));
  myIsAdvancedShown =
      settings->value(QStringLiteral("/isAdvancedShown"), myIsAdvancedShown).toBool();
  int flags = settings->value(QStringLiteral("/optionsFlags"), myOptionsFlags).toInt();
  // Each group of options needs one bit set.
  if (flags == 0)
    flags = 0x47;
  if ((flags & (0x400 | 0x800)) == 0)
    flags |= 0x400;
  if ((flags & (0x8 | 0x10)) == 0)
    flags |= 0x8;
  if ((flags & (0x80 | 0x100 | 0x200)) == 0)
    flags |= 0x80;
  myOptionsFlags = flags;
  const int count = settings->value(QStringLiteral("/configResultsColumnsCount"), 0).toInt();
  myColumnWidths.clear();
  for (int i = 0; i < count; ++i)
    myColumnWidths.insert(
        i, settings->value(QStringLiteral("/configResultsColumnWidth%1").arg(i), 0).toInt());
  settings->endGroup();
}
