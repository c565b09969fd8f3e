#ifndef KXQVIDEOWINDOW_H
#define KXQVIDEOWINDOW_H

#include "KxQCore/KxQHasRobotId.h"
#include "KxQCore/KxQSystemEventFunctorImpl.h"
#include "KxQRobot/KxQHasCameraName.h"

#include <QByteArray>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QSizePolicy>
#include <QWidget>

class KxQVideoData;
class QTimer;

/// The live picture of one robot camera. Polls its video data every 75 ms
/// on the GUI thread, decodes the newest frame and paints it stretched,
/// with an optional border, focus frame and cross-hair axes. Pauses the
/// camera's producer while hidden, and signals every mouse, wheel, key and
/// focus event so that handlers can act on them.
class KxQVideoWindow : public QWidget,
                       public KxQHasRobotId,
                       public KxQHasCameraName,
                       public KxQSystemEventFunctorImpl
{
  Q_OBJECT

public:
  enum VideoSize
  {
    SIZE_80_60 = 0,
    SIZE_160_120 = 1,
    SIZE_320_240 = 2,
    SIZE_640_480 = 3,
    SIZE_1280_960 = 4,
    /// Follows the parent; the height comes from the width.
    SIZE_FREE = 5
  };
  enum
  {
    REFRESH_MSECS = 75,
    SIZE_TIMER_MSECS = 500,
    /// KxQEmitSignalEvent code that emits insufficientResources.
    SIGNAL_INSUFFICIENT_RESOURCES = 76945
  };

  KxQVideoWindow(KxQVideoData *videoData, QWidget *parent = nullptr, const char *name = nullptr,
                 Qt::WindowFlags flags = Qt::WindowFlags(), VideoSize size = SIZE_320_240,
                 int initialWidth = 0, bool isResizable = false);
  ~KxQVideoWindow() override;

  /// The table size of a fixed size; 0 x 0 for SIZE_FREE.
  static QSize tableSize(int size);

  int robotId() const override;
  QString cameraName() override;
  bool isAutoRepeat() override;

  virtual KxQVideoData *videoData();
  virtual void setVideoData(KxQVideoData *videoData);
  virtual VideoSize videoSize();
  virtual bool isFocusFrameShown();
  virtual void setFocusFrameShown(bool isShown);
  virtual bool isAxesShown();
  virtual void setAxesShown(bool isShown);
  virtual bool isBorderShown();
  virtual void setBorderShown(bool isShown);
  virtual void setBorderColor(const QColor &color);
  virtual QSizePolicy videoSizePolicy();
  virtual void resizeVideo(int width, int height);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int w) const override;

  /// The last picture decoded; null before the first.
  const QPixmap &framePixmap() const { return myFramePixmap; }

signals:
  void mousePressed(QPoint pt, int state, int button);
  void mouseReleased(QPoint pt, int state, int button);
  void mouseDoubleClicked(QPoint pt, int state, int button);
  void mouseMoved(QPoint pt, int state, int button);
  void wheeled(QPoint pt, int state, int delta);
  void keyPressed(const QString &text, int state, int key);
  void keyReleased(const QString &text, int state, int key);
  void mouseEntered();
  void mouseLeft();
  void shown();
  void focusChanged(bool hasFocus);
  void insufficientResources();

public slots:
  virtual void setVideoSize(VideoSize size);

protected slots:
  virtual void refreshVideoData();
  virtual void updateResizable();

protected:
  void customEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void enterEvent(QEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  /// Decodes the frame bytes into the picture; false (the picture kept)
  /// when they are no picture or declare one larger than a frame holds.
  bool decodeFrame(const QByteArray &format);
  /// A new picture of the data's frame size, black until a frame comes.
  void makeFramePixmap(int width, int height);
  bool hasVideoSource();

  QPointer<KxQVideoData> myVideoData;
  VideoSize myVideoSize;
  QPixmap myFramePixmap;
  /// The bytes of the frame being decoded, copied under the data's lock.
  QByteArray myFrameBytes;
  QTimer *myRefreshTimer;
  QTimer *mySizeTimer;
  QSizePolicy myVideoSizePolicy;
  bool myIsResizable;
  bool myIsFocusFrameShown;
  bool myIsAxesShown;
  bool myIsBorderShown;
  QColor myBorderColor;
  bool myIsLastKeyAutoRepeat;
};

#endif // KXQVIDEOWINDOW_H
