#ifndef FWEMAPSCANNERPREFSDIALOG_H
#define FWEMAPSCANNERPREFSDIALOG_H

#include "KxQGui/KxQUserPrefsDialog.h"

#include <QPointer>

class FWEMapScanCleanPrefsBox;
class FWEMapScanMapPrefsBox;
class FWEMapScanScanPrefsBox;
class FWEMapScannerUserPrefs;

/// The tabbed "Scan Settings" dialog: Processing, Scan, Clean and Map on
/// one working copy. Accepting may restart the scan being processed, since
/// some settings act only when processing starts.
class FWEMapScannerPrefsDialog : public KxQUserPrefsDialog
{
  Q_OBJECT

public:
  FWEMapScannerPrefsDialog(const QString &title, FWEMapScannerUserPrefs *prefs,
                           QWidget *parent = nullptr, const char *name = nullptr,
                           bool isModal = false, Qt::WindowFlags flags = Qt::WindowFlags());
  ~FWEMapScannerPrefsDialog() override;

  /// The scan tool actions whose handleRestartAll() restarts a scan; without
  /// them the main window's scan action set is asked.
  void setScanActions(QObject *actions);

  FWEMapScanScanPrefsBox *scanPage() const { return myScanPage; }
  FWEMapScanCleanPrefsBox *cleanPage() const { return myCleanPage; }
  FWEMapScanMapPrefsBox *mapPage() const { return myMapPage; }

public slots:
  void accept() override;
  void reject() override;

protected:
  QString resetMessage() override;
  QString resetCaption() override;

private:
  QObject *scanActions();

  FWEMapScanScanPrefsBox *myScanPage;
  FWEMapScanCleanPrefsBox *myCleanPage;
  FWEMapScanMapPrefsBox *myMapPage;
  QPointer<QObject> myScanActionsPtr;
};

#endif // FWEMAPSCANNERPREFSDIALOG_H
