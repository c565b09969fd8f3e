#include "FWEScan/FWEStatusMapScan.h"

#include "FWECore/FWEMainWindowServices.h"
#include "FWEScan/FWEEditScanWindow.h"
#include "FWEScan/FWEMapScanner.h"
#include "KxQCore/KxQEnv.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>

namespace
{
const int SCAN_ANIMATION_MS = 150;
}

FWEStatusMapScan::FWEStatusMapScan(QWidget *parent) : QLabel(parent), myStatusBar(parent)
{
  static const char *const FILES[PIXMAP_COUNT] = {
      "status_inactive.png", "status_active.png", "status_in_progress.png",
      "status_extra_in_progress.png", "status_robot.png"};
  for (int i = 0; i < PIXMAP_COUNT; ++i)
    myPixmaps[i] = KxQEnv::getIt()->pixmap(QLatin1String(FILES[i]), QStringLiteral("scan/"));

  FWEMapScanner *scanner = FWEMapScanner::getIt();
  connect(scanner, &FWEMapScanner::scanningChanged, this, &FWEStatusMapScan::handleScanningChanged);
  connect(scanner, &FWEMapScanner::requestInProgressChanged, this,
          &FWEStatusMapScan::handleRequestInProgressChanged);
  connect(scanner, &FWEMapScanner::requestComplete, this, &FWEStatusMapScan::handleRequestComplete);
  FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
  if (mainWindow != nullptr)
    connect(mainWindow->mainWindow(), SIGNAL(editWindowActivated(QWidget *)), this,
            SLOT(handleEditWindowActivated(QWidget *)));

  auto *statusBar = qobject_cast<QStatusBar *>(parent);
  if (statusBar != nullptr)
    statusBar->addPermanentWidget(this, 0);
  updatePixmap();
  setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setMinimumWidth(75);
  adjustSize();
  const QPixmap &robot = myPixmaps[PIXMAP_ROBOT];
  myMaxPosition = width() - robot.width() - 2;
  myLineY = robot.height() - 5;
  myRobotX = 1;
  myAnimationTimer = new QTimer(this);
  connect(myAnimationTimer, &QTimer::timeout, this, &FWEStatusMapScan::handleTimeout);
}

FWEStatusMapScan::~FWEStatusMapScan() = default;

void FWEStatusMapScan::handleEditWindowActivated(QWidget *w)
{
  if (qobject_cast<FWEEditScanWindow *>(w) != nullptr)
    show();
  else if (!myIsScanning && !myIsRequestInProgress)
    hide();
}

void FWEStatusMapScan::handleScanningChanged(bool isScanning)
{
  myIsScanning = isScanning;
  updatePixmap();
  if (!isScanning)
  {
    FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
    handleEditWindowActivated(mainWindow != nullptr ? mainWindow->activeEditWindow() : nullptr);
  }
}

void FWEStatusMapScan::handleRequestInProgressChanged(int request, bool isInProgress)
{
  qDebug("FWEStatusMapScan::handleRequestInProgressChanged(%s, %i)",
         qPrintable(FWEMapScanner::requestName(request)), int(isInProgress));
  myRequest = request;
  myIsRequestInProgress = isInProgress;
  updatePixmap();
  if (isInProgress && myIsShowAnimation)
  {
    myPosition = 0;
    myAnimationTimer->start(SCAN_ANIMATION_MS);
  }
  else
  {
    myAnimationTimer->stop();
  }
  if (!isInProgress)
  {
    FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt();
    handleEditWindowActivated(mainWindow != nullptr ? mainWindow->activeEditWindow() : nullptr);
  }
}

void FWEStatusMapScan::handleRequestComplete(int request, bool, const QString &)
{
  if (request == myRequest)
  {
    handleRequestInProgressChanged(request, false);
    return;
  }
  qDebug("FWEStatusMapScan::handleRequestComplete() received %i my %i in-progress %i", request,
         myRequest, int(myIsRequestInProgress));
}

void FWEStatusMapScan::handleTimeout()
{
  myPosition += myIsMovingRight ? 1 : -1;
  if (myPosition > myMaxPosition)
    myIsMovingRight = false;
  else if (myPosition < 0)
    myIsMovingRight = true;
  if (myIsRequestInProgress)
  {
    // Keeps the progress up even when something else cleared it.
    auto *statusBar = qobject_cast<QStatusBar *>(myStatusBar);
    if (statusBar != nullptr)
      statusBar->showMessage(FWEMapScanner::getIt()->statusMessage(), 0);
  }
  repaint();
}

void FWEStatusMapScan::updatePixmap()
{
  if (myIsRequestInProgress)
    myShownPixmap = myRequest == FWEMapScanner::POST_PROCESSING_REQUEST ? PIXMAP_EXTRA_IN_PROGRESS
                                                                        : PIXMAP_IN_PROGRESS;
  else
    myShownPixmap = myIsScanning ? PIXMAP_ACTIVE : PIXMAP_INACTIVE;
  setPixmap(myPixmaps[myShownPixmap]);
  repaint();
}

void FWEStatusMapScan::paintEvent(QPaintEvent *event)
{
  QLabel::paintEvent(event);
  if (!myIsRequestInProgress)
    return;
  QPainter painter(this);
  QPen pen(Qt::blue);
  pen.setCosmetic(true);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawLine(myLineStartX, myLineY, myLineStartX + myPosition, myLineY);
  painter.drawPixmap(myRobotX + myPosition, myRobotY, myPixmaps[PIXMAP_ROBOT]);
}

void FWEStatusMapScan::mousePressEvent(QMouseEvent *event)
{
  if (event->button() != Qt::RightButton)
    return;
  if (myContextMenu == nullptr)
  {
    myContextMenu = new QMenu(this);
    myAnimationAction = myContextMenu->addAction(tr("Show animation"));
    myAnimationAction->setCheckable(true);
    connect(myAnimationAction, &QAction::triggered, this, &FWEStatusMapScan::toggleAnimation);
  }
  myAnimationAction->setChecked(myIsShowAnimation);
  // The menu does not hold up the GUI thread.
  myContextMenu->popup(event->globalPos());
}

void FWEStatusMapScan::toggleAnimation()
{
  myIsShowAnimation = !myIsShowAnimation;
  myAnimationAction->setChecked(myIsShowAnimation);
  handleRequestInProgressChanged(myRequest, myIsRequestInProgress);
}
