#ifndef FWEMAPSCANCLEANPREFSBOX_H
#define FWEMAPSCANCLEANPREFSBOX_H

#include "FWEScan/FWEMapScanPrefsBox.h"

class KxQSpinBox;

/// The scan settings page "&Clean" (a working copy of the scan settings,
/// saved into the scan controller's settings).
class FWEMapScanCleanPrefsBox : public FWEMapScanPrefsBox
{
  Q_OBJECT

public:
  FWEMapScanCleanPrefsBox(FWEMapScannerUserPrefs *prefs, QWidget *parent = nullptr,
                          const char *name = nullptr);
  ~FWEMapScanCleanPrefsBox() override;

  QString title() override;

public slots:
  void handlePrefsChanged() override;

protected:
  void connectPrefs(FWEMapScannerUserPrefs *prefs) override;
  bool restartValuesDiffer(FWEMapScannerUserPrefs *working,
                           FWEMapScannerUserPrefs *active) override;

private:
  KxQSpinBox *myGridSizeSpinBox;
  KxQSpinBox *myMaxRangeSpinBox;
};

#endif // FWEMAPSCANCLEANPREFSBOX_H
