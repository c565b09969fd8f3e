#ifndef FWEIMAGEPREFSBOX_H
#define FWEIMAGEPREFSBOX_H

#include "KxQCore/KxQDoubleRect.h"
#include "KxQGui/KxQUserPrefsBox.h"

#include <QPointer>

class FWEImageUserPrefs;
class KxQCheckBox;
class KxQComboBox;
class KxQDoubleSpinBox;
class KxQMap;
class QSpinBox;

/// Edits the image export settings: the printed width or height in inches
/// or centimetres, or the map resolution in mm/pixel (the other two follow
/// from the map's extent at 100 pixels per inch), the quality, and the
/// scale in the file name. It edits a copy: OK applies it, Cancel drops it.
class FWEImagePrefsBox : public KxQUserPrefsBox
{
  Q_OBJECT

public:
  /// Pixels per millimetre of printed image (100 per inch).
  static constexpr double PIXELS_PER_MM = 3.937007874015748;

  FWEImagePrefsBox(FWEImageUserPrefs *prefs, QObject *map, QWidget *parent = nullptr,
                   const char *name = nullptr);
  ~FWEImagePrefsBox() override;

  QString title() override;
  void setUserPrefs(KxQUserPrefs *prefs) override;
  KxQUserPrefs *targetPrefs() override;

  virtual void setImageUserPrefs(FWEImageUserPrefs *prefs);
  virtual FWEImageUserPrefs *imageUserPrefs();

  KxQDoubleSpinBox *widthBox() const { return myWidthBox; }
  KxQDoubleSpinBox *heightBox() const { return myHeightBox; }
  KxQComboBox *unitsBox() const { return myUnitsBox; }
  QSpinBox *resolutionBox() const { return myResolutionBox; }
  QSpinBox *qualityBox() const { return myQualityBox; }
  KxQCheckBox *scaleInNameBox() const { return myScaleInNameBox; }
  double exactResolution() const { return myExactResolution; }

public slots:
  void savePrefs() override;
  void resetPrefs() override;
  virtual void handlePrefsChanged();
  virtual void handleUnitsActivated(int units);
  virtual void handleWidthChanged(double d);
  virtual void handleHeightChanged(double d);
  virtual void handleResolutionChanged(int d);

protected:
  virtual int toMillimeters(double x);
  virtual double toUnits(int mm);
  virtual int calculateHeightFromWidth(int w);
  virtual int calculateWidthFromHeight(int h);
  virtual int calculateResolutionFromWidth(int w);
  virtual int calculateWidthFromResolution(int res);
  virtual KxQDoubleRect orientedBounds();

private:
  void buildControls();
  /// The map's width and height in millimetres; false without a map.
  bool mapExtent(double *width, double *height);
  void bind(FWEImageUserPrefs *copy);

  /// The live object OK writes into.
  QPointer<FWEImageUserPrefs> myTargetPtr;
  /// The copy the controls edit (owned).
  FWEImageUserPrefs *myCopy = nullptr;
  QPointer<KxQMap> myMapPtr;
  int myUnits = 0;
  KxQDoubleSpinBox *myWidthBox = nullptr;
  KxQDoubleSpinBox *myHeightBox = nullptr;
  KxQComboBox *myUnitsBox = nullptr;
  QSpinBox *myResolutionBox = nullptr;
  QSpinBox *myQualityBox = nullptr;
  KxQCheckBox *myScaleInNameBox = nullptr;
  double myExactResolution = 0.0;
  bool myIsLandscape = false;
  bool myIsGuarded = false;
};

#endif // FWEIMAGEPREFSBOX_H
