#ifndef FWEMAPSCANDXFPREFSBOX_H
#define FWEMAPSCANDXFPREFSBOX_H

#include "KxQGui/KxQUserPrefsBox.h"

class FWEMapScannerUserPrefs;
class KxQDoubleSpinBox;

/// The scan settings page "&Dxf" (a working copy of the scan settings,
/// saved into the scan controller's settings).
class FWEMapScanDxfPrefsBox : public KxQUserPrefsBox
{
  Q_OBJECT

public:
  FWEMapScanDxfPrefsBox(FWEMapScannerUserPrefs* prefs, QWidget* parent = nullptr,
                        const char* name = nullptr);
  ~FWEMapScanDxfPrefsBox() override;

  QString title() override;
  void setUserPrefs(KxQUserPrefs* prefs) override;
  KxQUserPrefs* targetPrefs() override;
  void savePrefs() override;
  virtual void setScanPrefs(FWEMapScannerUserPrefs* prefs);
  virtual bool isRestartRequired();
  FWEMapScannerUserPrefs* scanPrefs();

public slots:
  virtual void handlePrefsChanged();
  virtual void handleDivisorValueChanged(double value, bool isUserEdit);

private:
  KxQDoubleSpinBox* myDivisorSpinBox;
  bool myIsOwnUpdate;
};

#endif // FWEMAPSCANDXFPREFSBOX_H
