#ifndef FWEMAPSCANCLEANPREFSBOX_H
#define FWEMAPSCANCLEANPREFSBOX_H

#include "KxQGui/KxQUserPrefsBox.h"

class FWEMapScannerUserPrefs;
class KxQSpinBox;

/// The scan settings page "&Clean" (a working copy of the scan settings,
/// saved into the scan controller's settings).
class FWEMapScanCleanPrefsBox : public KxQUserPrefsBox
{
  Q_OBJECT

public:
  FWEMapScanCleanPrefsBox(FWEMapScannerUserPrefs* prefs, QWidget* parent = nullptr,
                        const char* name = nullptr);
  ~FWEMapScanCleanPrefsBox() override;

  QString title() override;
  void setUserPrefs(KxQUserPrefs* prefs) override;
  KxQUserPrefs* targetPrefs() override;
  virtual void setScanPrefs(FWEMapScannerUserPrefs* prefs);
  virtual bool isRestartRequired();
  FWEMapScannerUserPrefs* scanPrefs();

public slots:
  virtual void handlePrefsChanged();

private:
  KxQSpinBox* myGridSizeSpinBox;
  KxQSpinBox* myMaxRangeSpinBox;
};

#endif // FWEMAPSCANCLEANPREFSBOX_H
