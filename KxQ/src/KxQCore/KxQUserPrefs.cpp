#include "KxQCore/KxQUserPrefs.h"

#include "KxQCore/DerivedSettings.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQSerialWorker.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QHeaderView>
#include <QSettings>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace
{
const char *UNIT = "KxQCore/KxQUserPrefs";
QString ourImportOrganization;
bool ourIsImporting = false;
/// The GUI thread's settings object for the states saved in this loop
/// turn (it is deleted, and the file written, when the turn ends).
QPointer<QSettings> ourTurnWriter;
QString ourTurnWriterKey;
/// A state being saved into it: a nested save takes an object of its own.
/// Read and written on the GUI thread only.
bool ourIsTurnWriterBusy = false;

/// One key of a group to store, or to remove.
struct Change
{
  QString key;
  QVariant value;
  bool isRemoved;
};
using Changes = std::vector<Change>;

/// Whether a value to store equals the stored one. The store gives plain
/// values back as text: those are equal only when they read the same.
bool isSameValue(const QVariant &stored, const QVariant &value)
{
  if (stored.userType() == value.userType())
    return stored == value;
  return stored.canConvert<QString>() && value.canConvert<QString>() &&
         stored.toString() == value.toString();
}

/// A settings object to work out what a save would write. Its file would
/// lie under a device, where no folder can be made: nothing it holds is
/// ever written.
std::unique_ptr<DerivedSettings> scratchSettings()
{
  static std::atomic<int> ourSerial{0};
  return std::unique_ptr<DerivedSettings>(
      new DerivedSettings(QStringLiteral("/dev/null/scratch-%1-%2.ini")
                              .arg(QCoreApplication::applicationPid())
                              .arg(ourSerial++),
                          QSettings::IniFormat));
}

/// What save writes into the group open in store that store does not hold
/// already: save writes into a copy of the group, which is then compared.
template <typename Save>
Changes changesToStore(QSettings *store, Save save)
{
  std::unique_ptr<DerivedSettings> scratch = scratchSettings();
  scratch->beginGroup(store->group());
  const QStringList stored = store->allKeys();
  for (const QString &key : stored)
    scratch->setValue(key, store->value(key));
  save(scratch.get());
  Changes changes;
  for (const QString &key : scratch->allKeys())
  {
    const QVariant value = scratch->value(key);
    if (!store->contains(key) || !isSameValue(store->value(key), value))
      changes.push_back(Change{key, value, false});
  }
  for (const QString &key : stored)
    if (!scratch->contains(key))
      changes.push_back(Change{key, QVariant(), true});
  scratch->endGroup();
  return changes;
}

void applyChanges(QSettings *store, const Changes &changes)
{
  for (const Change &change : changes)
  {
    if (change.isRemoved)
      store->remove(change.key);
    else
      store->setValue(change.key, change.value);
  }
}

/// The background writer: one thread, so that saves reach the disk in the
/// order they were made; each save's settings object is gone before the
/// writer counts it done.
KxQSerialWorker &settingsWriter()
{
  static KxQSerialWorker ourWriter;
  return ourWriter;
}

/// Background saves started and not yet done (the turn writers' disk
/// writes not counted).
std::atomic<int> ourBackgroundSaves{0};

/// Ends a turn writer's turn: its file is written on the background
/// writer, so that the GUI thread never waits on the disk. Until then the
/// values are held by the settings file shared by every settings object of
/// the process: a read meanwhile finds them.
void handOffTurnWriter(const QPointer<QSettings> &writer)
{
  if (writer.isNull())
    return;
  if (ourTurnWriter == writer)
  {
    ourTurnWriter.clear();
    ourTurnWriterKey.clear();
  }
  QSettings *settings = writer.data();
  // Its own update request would write the file here, on this thread.
  QCoreApplication::removePostedEvents(settings, QEvent::UpdateRequest);
  // Nothing on this thread touches it any more; it comes back to be
  // deleted once written, with nothing left to write.
  settingsWriter().start(
      [settings]
      {
        settings->sync();
        settings->deleteLater();
      });
}
} // namespace

KxQUserPrefs::KxQUserPrefs(QObject *parent, const char *name) : QObject(parent)
{
  if (name != nullptr)
    setObjectName(QString::fromUtf8(name));
}

KxQUserPrefs::~KxQUserPrefs() = default;

void KxQUserPrefs::saveState()
{
  // A save on its way to the disk goes first, so that this one is the
  // later on the disk too. Reads do not wait: the background saves write
  // only the defaults a store lacks, which read the same while missing.
  // A turn writer's write holds no values of its own: it is not waited for.
  if (ourBackgroundSaves.load() > 0)
    waitForBackgroundSaves();
  // On the GUI thread the states saved in one loop turn (a window closing
  // saves several) share one settings object: each new object would first
  // write what the one before left, so the file was written once per
  // state instead of once.
  QCoreApplication *app = QCoreApplication::instance();
  KxQEnv *env = KxQEnv::getIt();
  const QString key = QStringLiteral("%1/%2/%3/%4")
                          .arg(env->settingsFormat())
                          .arg(env->settingsScope())
                          .arg(env->organization(), env->appName());
  const bool isShared =
      app != nullptr && QThread::currentThread() == app->thread() && !ourIsTurnWriterBusy;
  QSettings *settings = isShared && ourTurnWriterKey == key ? ourTurnWriter.data() : nullptr;
  if (settings == nullptr)
  {
    settings = env->createSettings();
    if (!KXQ_ASSERT(settings != NULL, UNIT))
      return;
    if (isShared)
    {
      ourTurnWriter = settings;
      ourTurnWriterKey = key;
      // Asked before the values are set, it comes before the settings
      // object's own update request.
      QPointer<QSettings> writer(settings);
      QMetaObject::invokeMethod(
          app, [writer] { handOffTurnWriter(writer); }, Qt::QueuedConnection);
    }
    else
      settings->deleteLater();
  }
  // The GUI thread's alone: a worker's save neither reads nor writes it.
  if (isShared)
    ourIsTurnWriterBusy = true;
  settings->beginGroup(settingsGroup());
  // Only what differs is set: a save that changes nothing writes nothing.
  applyChanges(settings, changesToStore(settings, [this](QSettings *s) { doSaveState(s); }));
  settings->endGroup();
  if (isShared)
    ourIsTurnWriterBusy = false;
}

void KxQUserPrefs::saveStateInBackground()
{
  std::unique_ptr<QSettings> store(KxQEnv::getIt()->createSettings());
  if (!KXQ_ASSERT(store != NULL, UNIT))
    return;
  store->beginGroup(settingsGroup());
  const QString group = store->group();
  const Changes changes = changesToStore(store.get(), [this](QSettings *s) { doSaveState(s); });
  store->endGroup();
  if (changes.empty())
    return;
  const QSettings::Format format = store->format();
  const QSettings::Scope scope = store->scope();
  const QString organization = store->organizationName();
  const QString application = store->applicationName();
  // Nothing was set in it: deleting it writes nothing.
  store.reset();
  // Copies only: nothing of this object is read on the writer's thread.
  ++ourBackgroundSaves;
  settingsWriter().start(
      [=]
      {
        {
          DerivedSettings settings(format, scope, organization, application);
          settings.beginGroup(group);
          applyChanges(&settings, changes);
          settings.endGroup();
          settings.sync();
        }
        --ourBackgroundSaves;
      });
}

void KxQUserPrefs::waitForBackgroundSaves()
{
  settingsWriter().waitForDone();
}

void KxQUserPrefs::finishSaves()
{
  // The turn writer not handed over yet writes its file as it goes.
  delete ourTurnWriter.data();
  waitForBackgroundSaves();
  // The written ones, given back to be deleted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void KxQUserPrefs::readState()
{
  KxQEnv *env = KxQEnv::getIt();
  QSettings *settings = nullptr;
  if (ourIsImporting)
    settings = env->createSettings(QSettings::Format(env->settingsFormat()),
                                   QSettings::Scope(env->settingsScope()), ourImportOrganization);
  else
    settings = env->createSettings();
  if (!KXQ_ASSERT(settings != NULL, UNIT))
    return;
  settings->beginGroup(settingsGroup());
  const bool contains = containsState(settings);
  if (contains)
    doReadState(settings);
  settings->endGroup();
  if (!contains)
  {
    const QString legacy = legacyGroupName();
    if (!legacy.isEmpty())
    {
      settings->beginGroup(legacy);
      doReadLegacyState(settings);
      settings->endGroup();
    }
  }
  settings->deleteLater();
}

void KxQUserPrefs::notifyObservers()
{
  emit prefsChanged();
}

bool KxQUserPrefs::containsState(QSettings *)
{
  return true;
}

QString KxQUserPrefs::legacyGroupName()
{
  return QString();
}

void KxQUserPrefs::doReadLegacyState(QSettings *) {}

QColor KxQUserPrefs::readColor(QSettings *settings, const QString &key)
{
  const QRgb rgb = QRgb(settings->value(key, 0).toInt());
  QColor color(rgb);
  color.setAlpha(255);
  return color;
}

void KxQUserPrefs::writeColor(QSettings *settings, const QString &key, const QColor &color)
{
  settings->setValue(key, int(color.rgb()));
}

QFont KxQUserPrefs::readFont(QSettings *settings, const QString &key, const QFont &defaultFont)
{
  QFont font;
  font.fromString(settings->value(key, defaultFont.toString()).toString());
  return font;
}

void KxQUserPrefs::writeFont(QSettings *settings, const QString &key, const QFont &font)
{
  settings->setValue(key, font.toString());
}

int KxQUserPrefs::getComboBoxItems(QComboBox *box, QStringList *items)
{
  if (items == nullptr)
    return 0;
  items->clear();
  if (box == nullptr)
    return 0;
  for (int i = 0; i < box->count(); ++i)
    items->append(box->itemText(i));
  return box->count();
}

int KxQUserPrefs::setComboBoxItems(const QStringList &items, QComboBox *box)
{
  if (box == nullptr)
    return 0;
  for (const QString &item : items)
    box->addItem(item);
  return items.size();
}

void KxQUserPrefs::setImportOrganization(const QString &organization)
{
  ourImportOrganization = organization;
  ourIsImporting = !organization.isEmpty();
}

QString KxQUserPrefs::importOrganization()
{
  return ourImportOrganization;
}

bool KxQUserPrefs::isImportingSettings()
{
  return ourIsImporting;
}

void KxQUserPrefs::copyStringList(const QStringList &from, QStringList *to)
{
  if (to == nullptr)
    return;
  to->clear();
  for (const QString &s : from)
    to->append(s);
}

void KxQUserPrefs::copyIndexHash(const QHash<int, int> &from, QHash<int, int> *to)
{
  if (to == nullptr)
    return;
  to->clear();
  for (int i = 0; i < from.size(); ++i)
    (*to)[i] = from.value(i);
}

void KxQUserPrefs::saveSplitterSizes(QSplitter *splitter, QHash<int, int> *sizes)
{
  if (splitter == nullptr || sizes == nullptr)
    return;
  const QList<int> list = splitter->sizes();
  for (int i = 0; i < list.size(); ++i)
    (*sizes)[i] = list.at(i);
}

void KxQUserPrefs::restoreSplitterSizes(const QHash<int, int> &sizes, QSplitter *splitter)
{
  if (splitter == nullptr)
    return;
  QList<int> list;
  for (int i = 0; i < splitter->count(); ++i)
  {
    if (sizes.contains(i))
      list.append(sizes.value(i));
  }
  if (list.size() == splitter->count())
    splitter->setSizes(list);
}

namespace
{
int saveHeaderWidths(QHeaderView *header, QHash<int, int> *widths)
{
  if (header == nullptr || widths == nullptr)
    return 0;
  for (int i = 0; i < header->count(); ++i)
    (*widths)[i] = header->sectionSize(i);
  return header->count();
}

int restoreHeaderWidths(const QHash<int, int> &widths, QHeaderView *header)
{
  if (header == nullptr)
    return 0;
  for (int i = 0; i < header->count(); ++i)
  {
    if (widths.contains(i) && widths.value(i) > 0)
      header->resizeSection(i, widths.value(i));
  }
  return header->count();
}
} // namespace

int KxQUserPrefs::saveTableColumnWidths(QTableView *view, QHash<int, int> *widths)
{
  return view == nullptr ? 0 : saveHeaderWidths(view->horizontalHeader(), widths);
}

int KxQUserPrefs::saveTreeColumnWidths(QTreeView *view, QHash<int, int> *widths)
{
  return view == nullptr ? 0 : saveHeaderWidths(view->header(), widths);
}

int KxQUserPrefs::restoreTableColumnWidths(const QHash<int, int> &widths, QTableView *view)
{
  return view == nullptr ? 0 : restoreHeaderWidths(widths, view->horizontalHeader());
}

int KxQUserPrefs::restoreTreeColumnWidths(const QHash<int, int> &widths, QTreeView *view)
{
  return view == nullptr ? 0 : restoreHeaderWidths(widths, view->header());
}
