#ifndef FWEMAPSCANMAPPREFSBOX_H
#define FWEMAPSCANMAPPREFSBOX_H

#include "KxQGui/KxQUserPrefsBox.h"

class FWEMapScannerUserPrefs;
class KxQSpinBox;

/// The scan settings page "&Map" (a working copy of the scan settings,
/// saved into the scan controller's settings).
class FWEMapScanMapPrefsBox : public KxQUserPrefsBox
{
  Q_OBJECT

public:
  FWEMapScanMapPrefsBox(FWEMapScannerUserPrefs* prefs, QWidget* parent = nullptr,
                        const char* name = nullptr);
  ~FWEMapScanMapPrefsBox() override;

  QString title() override;
  void setUserPrefs(KxQUserPrefs* prefs) override;
  KxQUserPrefs* targetPrefs() override;
  virtual void setScanPrefs(FWEMapScannerUserPrefs* prefs);
  virtual bool isRestartRequired();
  FWEMapScannerUserPrefs* scanPrefs();

public slots:
  virtual void handlePrefsChanged();
  virtual void handleResolutionValueChanged(int value);

private:
  KxQSpinBox* myResolutionSpinBox;
};

#endif // FWEMAPSCANMAPPREFSBOX_H
