#include "FWEMap/FWEMapScanner.h"

#include "FWEMap/FWEMapScannerProcessUserPrefs.h"
#include "FWEMap/FWEMapScannerUserPrefs.h"
#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"

#include <QCoreApplication>
#include <QMutex>
#include <QVariant>

#include <atomic>

namespace
{
const char* UNIT = "src/FWEMap/FWEMapScanner";
std::atomic<FWEMapScanner*> ourMapScanner{nullptr};
QMutex ourMapScannerMutex;

void clearMapScanner()
{
  FWEMapScanner* scanner = ourMapScanner.exchange(nullptr);
  if (scanner != nullptr)
    scanner->deleteLater();
}
} // namespace

FWEMapScanner* FWEMapScanner::getIt()
{
  FWEMapScanner* scanner = ourMapScanner.load();
  if (scanner != nullptr)
    return scanner;
  QMutexLocker guard(&ourMapScannerMutex);
  scanner = ourMapScanner.load();
  if (scanner == nullptr)
  {
    scanner = new FWEMapScanner();
    ourMapScanner.store(scanner);
    static bool isRoutineAdded = false;
    if (!isRoutineAdded)
    {
      qAddPostRoutine(clearMapScanner);
      isRoutineAdded = true;
    }
  }
  return scanner;
}

FWEMapScanner::FWEMapScanner()
  : myUserPrefs(nullptr), myProcessUserPrefs(new FWEMapScannerProcessUserPrefs(true, this)),
    myIsScanning(false)
{
  setObjectName(QStringLiteral("FWEMapScanner"));
}

FWEMapScanner::~FWEMapScanner()
{
  FWEMapScanner* self = this;
  ourMapScanner.compare_exchange_strong(self, nullptr);
}

bool FWEMapScanner::initScan(const QString& scanFileName, QWidget* scanWindow)
{
  if (!KXQ_ASSERT_TEXT((!scanFileName.isNull()) && (scanWindow != nullptr),
                       "(!scanFileName.isNull()) && (scanWindow != NULL)", UNIT))
    return false;
  if (myIsScanning)
    return false;
  myScanFileName = scanFileName;
  myScanWindowPtr = scanWindow;
  setScanning(true);
  return true;
}

bool FWEMapScanner::isScanning()
{
  return myIsScanning;
}

FWEMapScannerUserPrefs* FWEMapScanner::userPrefs()
{
  if (myUserPrefs == nullptr)
  {
    myUserPrefs = new FWEMapScannerUserPrefs(true, this);
    connect(myUserPrefs, &KxQUserPrefs::prefsChanged, this, &FWEMapScanner::handlePrefsChanged);
  }
  return myUserPrefs;
}

FWEMapScannerProcessUserPrefs* FWEMapScanner::processUserPrefs()
{
  return myProcessUserPrefs;
}

QWidget* FWEMapScanner::scanWindow()
{
  return myScanWindowPtr.data();
}

QString FWEMapScanner::scanFileName()
{
  return myScanFileName;
}

int FWEMapScanner::scanMode()
{
  return myUserPrefs != nullptr ? myUserPrefs->getScanMode() : 0;
}

void FWEMapScanner::setScanning(bool isScanning)
{
  if (isScanning == myIsScanning)
    return;
  myIsScanning = isScanning;
  QCoreApplication::postEvent(
    this, new KxQEmitSignalEvent(SCANNING_CHANGED, new QVariant(isScanning)));
}

bool FWEMapScanner::closeScan()
{
  setScanning(false);
  QCoreApplication::sendPostedEvents(this, KxQEmitSignalEvent::EVENT_TYPE);
  myScanWindowPtr = nullptr;
  myScanFileName = QString();
  return true;
}

void FWEMapScanner::makeMap()
{
  // The engine worker comes with the scan window; until then a request
  // ends at once, unserved.
  qWarning("FWEMapScanner::makeMap() no scan engine");
  emit requestComplete(MAKE_MAP_REQUEST, false, QString());
}

void FWEMapScanner::customEvent(QEvent* event)
{
  if (event != nullptr && int(event->type()) == KxQEmitSignalEvent::EVENT_TYPE)
  {
    auto* e = static_cast<KxQEmitSignalEvent*>(event);
    if (e->mySignalCode == SCANNING_CHANGED && e->myArg1 != nullptr)
      emit scanningChanged(e->myArg1->toBool());
    return;
  }
  QObject::customEvent(event);
}

void FWEMapScanner::handlePrefsChanged()
{
}
