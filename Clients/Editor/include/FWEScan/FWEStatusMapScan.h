#ifndef FWESTATUSMAPSCAN_H
#define FWESTATUSMAPSCAN_H

#include <QLabel>
#include <QPixmap>

class QAction;
class QMenu;
class QTimer;

/// Permanent status-bar icon of the map scanner: idle, scanning or busy
/// with a request, with a small robot moving across it while a request
/// runs. A right click turns the animation off and on.
class FWEStatusMapScan : public QLabel
{
  Q_OBJECT

public:
  enum
  {
    PIXMAP_INACTIVE = 0,
    PIXMAP_ACTIVE = 1,
    PIXMAP_IN_PROGRESS = 2,
    PIXMAP_EXTRA_IN_PROGRESS = 3,
    PIXMAP_ROBOT = 4,
    PIXMAP_COUNT = 5
  };

  explicit FWEStatusMapScan(QWidget *parent = nullptr);
  ~FWEStatusMapScan() override;

  /// The pixmap shown (PIXMAP_INACTIVE .. PIXMAP_EXTRA_IN_PROGRESS).
  int shownPixmap() const { return myShownPixmap; }
  int request() const { return myRequest; }
  bool isRequestInProgress() const { return myIsRequestInProgress; }
  bool isShowAnimation() const { return myIsShowAnimation; }
  int position() const { return myPosition; }
  QTimer *animationTimer() const { return myAnimationTimer; }
  QMenu *contextMenu() const { return myContextMenu; }
  QAction *animationAction() const { return myAnimationAction; }

public slots:
  virtual void handleEditWindowActivated(QWidget *w);
  virtual void handleScanningChanged(bool isScanning);
  virtual void handleRequestInProgressChanged(int request, bool isInProgress);
  virtual void handleRequestComplete(int request, bool isSuccess, const QString &errorMsg);
  virtual void handleTimeout();

public:
  virtual void updatePixmap();

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void toggleAnimation();

  QWidget *myStatusBar;
  QPixmap myPixmaps[PIXMAP_COUNT];
  QTimer *myAnimationTimer = nullptr;
  bool myIsScanning = false;
  int myRequest = 0;
  bool myIsRequestInProgress = false;
  bool myIsMovingRight = true;
  int myPosition = 0;
  int myMaxPosition = 75;
  int myLineStartX = 8;
  int myLineY = 4;
  int myRobotX = 0;
  int myRobotY = 0;
  QMenu *myContextMenu = nullptr;
  bool myIsShowAnimation = true;
  QAction *myAnimationAction = nullptr;
  int myShownPixmap = PIXMAP_INACTIVE;
};

#endif // FWESTATUSMAPSCAN_H
