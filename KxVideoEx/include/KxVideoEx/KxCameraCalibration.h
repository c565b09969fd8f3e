#ifndef KXCAMERACALIBRATION_H
#define KXCAMERACALIBRATION_H

#include "base/KxFunctor.h"

#include <cstddef>
#include <list>
#include <string>

class KxConfig;
class KxConfigArg;

/// The ceiling camera's intrinsic calibration as configuration parameters:
/// image centre, the polynomial that gives the vertical angle of a pixel
/// radius and a 2x2 affine correction, plus stored intrinsic and distortion
/// coefficients. The configuration writes straight into the members, so the
/// owner stops using it before destroying this object.
class KxCameraCalibration
{
public:
  KxCameraCalibration(const char *cameraName, const char *sectionName, const char *paramPrefix,
                      KxConfig *config);
  virtual ~KxCameraCalibration();
  KxCameraCalibration(const KxCameraCalibration &) = delete;
  KxCameraCalibration &operator=(const KxCameraCalibration &) = delete;

  void addToConfig(const char *sectionName, KxConfig *config);
  void makeConfigParamName(char *buffer, size_t size, const char *name) const;
  void handleConfigDestroyed(KxConfig *config);
  /// Offset of an analysed sub-image inside the camera image; negative
  /// values are refused.
  void setCenterOffset(int x, int y);
  double getCenterX() const { return myCenterX - myCenterOffsetX; }
  double getCenterY() const { return myCenterY - myCenterOffsetY; }
  int getCenterOffsetX() const { return myCenterOffsetX; }
  int getCenterOffsetY() const { return myCenterOffsetY; }
  /// Sum of coefficient_i * rho^i for i up to the polynomial order.
  double calcPolynomial(double rho) const;
  double getAffineC() const { return myAffineC; }
  double getAffineD() const { return myAffineD; }
  double getAffineE() const { return myAffineE; }
  int getPolynomialOrder() const { return myPolynomialOrder; }
  double getPolyCoefficient(int i) const { return (i >= 0 && i < 5) ? myPoly[i] : 0; }
  const char *getSerialNumber() const { return mySerialNumber; }
  double getMeanError() const { return myMeanError; }
  double getSumSquaredError() const { return mySumSquaredError; }
  const char *getCameraName() const
  {
    return myCameraName.empty() ? nullptr : myCameraName.c_str();
  }
  KxConfig *getConfig() const { return myConfig; }
  const std::list<std::string> &getOwnParamNames() const { return myOwnParamNames; }
  KxFunctor1<KxConfig *> *getConfigDestroyedCB() { return &myConfigDestroyedCB; }

  /// Values a calibration tool or a test sets directly.
  void setCenter(double x, double y);
  void setPolynomial(int order, const double coefficients[5]);
  void setAffine(double c, double d, double e);

protected:
  bool processFile() { return true; }
  bool addRememberedParam(const KxConfigArg &arg, const char *sectionName, int priority,
                          const char *displayHint);

  std::string myCameraName;
  std::string mySectionName;
  std::string myParamPrefix;
  KxConfig *myConfig = nullptr;
  std::list<std::string> myOwnParamNames;
  KxFunctor1C<KxCameraCalibration, KxConfig *> myConfigDestroyedCB;
  KxRetFunctorC<bool, KxCameraCalibration> myProcessFileCB;

  char mySerialNumber[256];
  double myCenterX = 0;
  double myCenterY = 0;
  int myCenterOffsetX = 0;
  int myCenterOffsetY = 0;
  int myPolynomialOrder = 4;
  double myPoly[5];
  double myDistortion[5];
  double myIntrinsic[9];
  double myAffineC = 1;
  double myAffineD = 0;
  double myAffineE = 0;
  double myMeanError = 1000;
  double mySumSquaredError = 1000000;
};

#endif // KXCAMERACALIBRATION_H
