#include "KxVideoEx/KxCameraCalibration.h"

#include "base/KxLog.h"
#include "base/KxPriority.h"
#include "base/KxUtil.h"
#include "config/KxConfig.h"
#include "config/KxConfigArg.h"

#include <cstdio>
#include <cstring>

KxCameraCalibration::KxCameraCalibration(const char *cameraName, const char *sectionName,
                                         const char *paramPrefix, KxConfig *config)
    : myCameraName(cameraName != nullptr ? cameraName : ""),
      mySectionName(sectionName != nullptr ? sectionName : ""),
      myParamPrefix(paramPrefix != nullptr ? paramPrefix : ""),
      myConfigDestroyedCB(this, &KxCameraCalibration::handleConfigDestroyed),
      myProcessFileCB(this, &KxCameraCalibration::processFile)
{
  mySerialNumber[0] = '\0';
  for (double &v : myPoly)
    v = 0;
  for (double &v : myDistortion)
    v = 0;
  for (double &v : myIntrinsic)
    v = 0;
  myProcessFileCB.setName("KxCameraCalibration");
  if (!mySectionName.empty())
    addToConfig(mySectionName.c_str(), config);
}

KxCameraCalibration::~KxCameraCalibration()
{
  myConfig = nullptr;
}

void KxCameraCalibration::makeConfigParamName(char *buffer, size_t size, const char *name) const
{
  if (buffer == nullptr)
  {
    KxLog::log(KxLog::Terse, "KxCameraCalibration::makeConfigParamName() error null buffer");
    return;
  }
  KxUtil::printValue(buffer, size, "%s%s", myParamPrefix.c_str(), name != nullptr ? name : "");
}

bool KxCameraCalibration::addRememberedParam(const KxConfigArg &arg, const char *sectionName,
                                             int priority, const char *displayHint)
{
  if (!myConfig->addParam(arg, sectionName, static_cast<KxPriority::Priority>(priority),
                          displayHint, KxConfigArg::NO_RESTART))
    return false;
  myOwnParamNames.push_back(arg.getName());
  return true;
}

void KxCameraCalibration::addToConfig(const char *sectionName, KxConfig *config)
{
  if (KxUtil::isStrEmpty(sectionName))
  {
    KxLog::log(
        KxLog::Normal,
        "KxCameraCalibration::addToConfig() cannot add camera %s to empty config section name",
        myCameraName.c_str());
    return;
  }
  myConfig = config;
  if (config == nullptr)
  {
    KxLog::log(KxLog::Normal,
               "KxCameraCalibration::addToConfig() cannot add camera %s to null config",
               myCameraName.c_str());
    return;
  }
  const char *hint = "Editable:false";
  const KxPriority::Priority cal = KxPriority::CALIBRATION;
  char name[256];
  config->setSectionComment(
      sectionName, "Parameters that map each pixel within the camera image to a 3D ray in space.");
  makeConfigParamName(name, sizeof(name), "CameraSerialNumber");
  config->addParam(
      KxConfigArg(name, mySerialNumber, "Camera Serial Number", sizeof(mySerialNumber)),
      sectionName, cal, hint, KxConfigArg::NO_RESTART);
  config->addParam(KxConfigArg(KxConfigArg::SEPARATOR), sectionName, cal, nullptr,
                   KxConfigArg::NO_RESTART);
  makeConfigParamName(name, sizeof(name), "CameraCenterX");
  addRememberedParam(
      KxConfigArg(name, &myCenterX, "X coordinate of the center of the camera image.", 0, 640, 5),
      sectionName, cal, hint);
  makeConfigParamName(name, sizeof(name), "CameraCenterY");
  addRememberedParam(
      KxConfigArg(name, &myCenterY, "Y coordinate of the center of the camera image.", 0, 640, 5),
      sectionName, cal, hint);
  makeConfigParamName(name, sizeof(name), "PolynomialOrder");
  addRememberedParam(KxConfigArg(name, &myPolynomialOrder,
                                 "Order of polynomial used to calculate vertical angles", 2, 4),
                     sectionName, cal, hint);
  char description[256];
  for (int i = 0; i < 5; ++i)
  {
    snprintf(name, sizeof(name), "%sPolyCoefficient_%i", myParamPrefix.c_str(), i);
    snprintf(description, sizeof(description), "Coefficient at the %ith position in the polynomial",
             i);
    addRememberedParam(KxConfigArg(name, &myPoly[i], description, -HUGE_VAL, HUGE_VAL, 20),
                       sectionName, cal, hint);
  }
  makeConfigParamName(name, sizeof(name), "C");
  addRememberedParam(KxConfigArg(name, &myAffineC, "(0, 0) element of affine matrix"), sectionName,
                     cal, hint);
  makeConfigParamName(name, sizeof(name), "D");
  addRememberedParam(KxConfigArg(name, &myAffineD, "(0, 1) element of affine matrix"), sectionName,
                     cal, hint);
  makeConfigParamName(name, sizeof(name), "E");
  addRememberedParam(KxConfigArg(name, &myAffineE, "(1, 0) element of affine matrix"), sectionName,
                     cal, hint);
  makeConfigParamName(name, sizeof(name), "MeanError");
  config->addParam(KxConfigArg(name, &myMeanError, "Mean Error during reprojection"), sectionName,
                   cal, hint, KxConfigArg::NO_RESTART);
  makeConfigParamName(name, sizeof(name), "SumSquaredError");
  config->addParam(
      KxConfigArg(name, &mySumSquaredError, "Sum of Squared Error during reprojection"),
      sectionName, cal, hint, KxConfigArg::NO_RESTART);
  config->addParam(KxConfigArg(KxConfigArg::SEPARATOR), sectionName, cal, nullptr,
                   KxConfigArg::NO_RESTART);
  for (int i = 0; i < 9; ++i)
  {
    snprintf(name, sizeof(name), "%sIntrinsic_%i", myParamPrefix.c_str(), i);
    snprintf(description, sizeof(description), "Intrinsic %i", i);
    config->addParam(KxConfigArg(name, &myIntrinsic[i], description, -HUGE_VAL, HUGE_VAL, 15),
                     sectionName, cal, hint, KxConfigArg::NO_RESTART);
  }
  for (int i = 0; i < 5; ++i)
  {
    snprintf(name, sizeof(name), "%sDistortion_%i", myParamPrefix.c_str(), i);
    snprintf(description, sizeof(description), "Distortion %i", i);
    config->addParam(KxConfigArg(name, &myDistortion[i], description, -HUGE_VAL, HUGE_VAL, 15),
                     sectionName, cal, hint, KxConfigArg::NO_RESTART);
  }
  config->addProcessFileCB(&myProcessFileCB, 0);
}

void KxCameraCalibration::handleConfigDestroyed(KxConfig *config)
{
  if (config != nullptr && config == myConfig)
  {
    KxLog::log(KxLog::Normal, "KxCameraCalibration::handleConfigDestroyed() releasing config %p",
               static_cast<void *>(config));
    myConfig = nullptr;
  }
}

void KxCameraCalibration::setCenterOffset(int x, int y)
{
  if (x < 0 || y < 0)
  {
    KxLog::log(KxLog::Terse,
               "KxCameraCalibration::setCenterOffset(%i, %i) invalid values, ignoring", x, y);
    return;
  }
  myCenterOffsetX = x;
  myCenterOffsetY = y;
}

double KxCameraCalibration::calcPolynomial(double rho) const
{
  const int order = (myPolynomialOrder < 0) ? 0 : (myPolynomialOrder > 4 ? 4 : myPolynomialOrder);
  double sum = 0;
  double power = 1;
  for (int i = 0; i <= order; ++i)
  {
    sum += myPoly[i] * power;
    power *= rho;
  }
  return sum;
}

void KxCameraCalibration::setCenter(double x, double y)
{
  myCenterX = x;
  myCenterY = y;
}

void KxCameraCalibration::setPolynomial(int order, const double coefficients[5])
{
  myPolynomialOrder = order;
  for (int i = 0; i < 5; ++i)
    myPoly[i] = (coefficients != nullptr) ? coefficients[i] : 0;
}

void KxCameraCalibration::setAffine(double c, double d, double e)
{
  myAffineC = c;
  myAffineD = d;
  myAffineE = e;
}
