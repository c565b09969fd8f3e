#ifndef KXQCAMERABOX_H
#define KXQCAMERABOX_H

#include <QWidget>

class KxQCameraData;
class KxQDataVisibleEventFilter;
class KxQLineEdit;

/// The reported pan, tilt and zoom of one robot camera as text, for a
/// camera whose limits are not known.
class KxQCameraBox : public QWidget
{
  Q_OBJECT

public:
  KxQCameraBox(KxQCameraData *cameraData, QWidget *parent = nullptr, const char *name = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags(),
               Qt::Orientation orientation = Qt::Vertical);
  ~KxQCameraBox() override;

  virtual KxQCameraData *cameraData();
  virtual void setCameraData(KxQCameraData *cameraData);

  KxQLineEdit *panEdit() const { return myPanEdit; }
  KxQLineEdit *tiltEdit() const { return myTiltEdit; }
  KxQLineEdit *zoomEdit() const { return myZoomEdit; }

public slots:
  virtual void handleInitialized();
  virtual void handleSubjectChanged();
  virtual void handleDataDestroyed();
  virtual void clear();

protected:
  virtual void buildLayout(KxQCameraData *cameraData);

private:
  /// Not owned; cleared by handleDataDestroyed.
  KxQCameraData *myCameraData;
  KxQDataVisibleEventFilter *myVisibleFilter;
  Qt::Orientation myOrientation;
  KxQLineEdit *myPanEdit;
  KxQLineEdit *myTiltEdit;
  KxQLineEdit *myZoomEdit;
};

#endif // KXQCAMERABOX_H
