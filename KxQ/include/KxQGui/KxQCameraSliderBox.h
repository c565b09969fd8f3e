#ifndef KXQCAMERASLIDERBOX_H
#define KXQCAMERASLIDERBOX_H

#include "KxQGui/KxQFeedbackSliderBox.h"

class KxQCameraData;
class KxQDataVisibleEventFilter;
class KxQLineEdit;

/// Pan, tilt and zoom sliders of one robot camera: the handles send
/// commands, the feedback markers show where the camera reports it is.
/// Sliders count in quarters of the camera's unit; tilt is mirrored.
class KxQCameraSliderBox : public KxQFeedbackSliderBox
{
  Q_OBJECT

public:
  enum
  {
    PAN_SLIDER = 0,
    TILT_SLIDER = 1,
    ZOOM_SLIDER = 2
  };

  KxQCameraSliderBox(KxQCameraData *cameraData, QWidget *parent = nullptr,
                     const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  ~KxQCameraSliderBox() override;

  bool isSliderFollowingValue(KxQFeedbackSlider *slider, int value) override;

  virtual KxQCameraData *cameraData();
  virtual void setCameraData(KxQCameraData *cameraData);
  virtual bool isDetailsVisible();

  bool isFollowingCamera() const { return myIsFollowingCamera; }
  KxQLineEdit *panEdit() const { return myPanEdit; }
  KxQLineEdit *tiltEdit() const { return myTiltEdit; }
  KxQLineEdit *zoomEdit() const { return myZoomEdit; }

public slots:
  virtual void clear();
  virtual void setDetailsVisible(bool isVisible);

protected slots:
  virtual void handleInitialized();
  virtual void handleSubjectChanged();
  virtual void handleDataDestroyed();
  virtual void handleSliderValueChanged(int v);
  virtual void handleZoomSliderValueChanged(int v);
  virtual void handleCameraCommandSent(int commandId, const QString &cameraName);

private:
  KxQLineEdit *addValueEdit(const char *name);
  void sendAbsolute();

  bool myIsDetailsVisible;
  bool myIsFollowingCamera;
  bool myIsUpdatingFromData;
  int myRobotId;
  /// Not owned; cleared by handleDataDestroyed.
  KxQCameraData *myCameraData;
  KxQDataVisibleEventFilter *myVisibleFilter;
  KxQLineEdit *myPanEdit;
  KxQLineEdit *myTiltEdit;
  KxQLineEdit *myZoomEdit;
  double myStepZoom;
  double myLastSentZoom;
  bool myIsCommandPending;
  bool myHasZoomRow;
};

#endif // KXQCAMERASLIDERBOX_H
