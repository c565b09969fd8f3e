#ifndef FWEMAPSCANSCANPREFSBOX_H
#define FWEMAPSCANSCANPREFSBOX_H

#include "FWEScan/FWEMapScanPrefsBox.h"

class KxQCheckBox;
class KxQComboBox;
class KxQDegreesSpinBox;
class KxQLabel;
class KxQSpinBox;

/// The scan settings page "&Scan": the engine's error model, loop closing,
/// gyro model, laser matching, guidance lines, reflector posts and modes.
class FWEMapScanScanPrefsBox : public FWEMapScanPrefsBox
{
  Q_OBJECT

public:
  FWEMapScanScanPrefsBox(FWEMapScannerUserPrefs *prefs, QWidget *parent = nullptr,
                         const char *name = nullptr);
  ~FWEMapScanScanPrefsBox() override;

  QString title() override;

public slots:
  void handlePrefsChanged() override;
  virtual void handleUseLoopCheckBoxToggled(bool isOn);
  virtual void handleUseGyroModelCheckBoxToggled(bool isOn);
  virtual void handleUseGuidanceLinesCheckBoxToggled(bool isOn);
  virtual void handleUseReflectorPostsCheckBoxToggled(bool isOn);
  virtual void handleMatchLasersCheckBoxToggled(bool isOn);
  virtual void handleMergeGuidanceCheckBoxToggled(bool isOn);
  virtual void handleAlignMapToGuidanceCheckBoxToggled(bool isOn);
  virtual void handleMinLoopValueChanged(int value);
  virtual void handleMaxRangeValueChanged(int value);
  virtual void handleRangeErrorValueChanged(int value);
  virtual void handleShiftErrorValueChanged(int value);
  virtual void handleGyroErrorDegreesChanged(double value, bool isUserEdit);
  virtual void handleAngleErrorDegreesChanged(double value, bool isUserEdit);
  virtual void handleDriftErrorDegreesChanged(double value, bool isUserEdit);
  virtual void handleGuidanceLineMaxDistValueChanged(int value);
  virtual void handleGuidanceLineAlignDirIncrementValueChanged(int value);
  virtual void handleUseReflectorPostLoopClosingCheckBoxToggled(bool isOn);
  virtual void handleScanMatchingModeChanged(int index);
  virtual void handleScanModeChanged(int index);
  virtual void handleAddScanModeChanged(bool isOn);

public:
  KxQSpinBox *maxRangeSpinBox() const { return myMaxRangeSpinBox; }
  KxQSpinBox *minLoopSpinBox() const { return myMinLoopSpinBox; }
  KxQComboBox *scanMatchingModeComboBox() const { return myScanMatchingModeComboBox; }
  KxQComboBox *scanModeComboBox() const { return myScanModeComboBox; }
  QWidget *content() const { return myContent; }

protected:
  bool restartValuesDiffer(FWEMapScannerUserPrefs *working,
                           FWEMapScannerUserPrefs *active) override;

private:
  QWidget *myContent;
  KxQSpinBox *myMaxRangeSpinBox;
  KxQSpinBox *myRangeErrorSpinBox;
  KxQSpinBox *myShiftErrorSpinBox;
  KxQCheckBox *myUseLoopCheckBox;
  KxQLabel *myMinLoopLabel;
  KxQSpinBox *myMinLoopSpinBox;
  KxQCheckBox *myUseGyroModelCheckBox;
  KxQLabel *myGyroErrorLabel;
  KxQDegreesSpinBox *myGyroErrorSpinBox;
  KxQLabel *myAngleErrorLabel;
  KxQDegreesSpinBox *myAngleErrorSpinBox;
  KxQLabel *myDriftErrorLabel;
  KxQDegreesSpinBox *myDriftErrorSpinBox;
  KxQCheckBox *myMatchLasersCheckBox;
  KxQCheckBox *myUseGuidanceLinesCheckBox;
  QWidget *myGuidanceGroup;
  KxQCheckBox *myMergeGuidanceCheckBox;
  KxQLabel *myGuidanceMaxDistLabel;
  KxQSpinBox *myGuidanceMaxDistSpinBox;
  KxQCheckBox *myAlignGuidanceCheckBox;
  KxQLabel *myAlignIncrementLabel;
  KxQSpinBox *myAlignIncrementSpinBox;
  KxQCheckBox *myUseReflectorPostsCheckBox;
  QWidget *myReflectorGroup;
  KxQCheckBox *myReflectorLoopCheckBox;
  KxQComboBox *myScanMatchingModeComboBox;
  KxQComboBox *myScanModeComboBox;
  KxQCheckBox *myAddScanModeCheckBox;
};

#endif // FWEMAPSCANSCANPREFSBOX_H
