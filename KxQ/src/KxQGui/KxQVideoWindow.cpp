#include "KxQGui/KxQVideoWindow.h"

#include "KxQCore/KxQEmitSignalEvent.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQRobot/KxQVideoData.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QTimer>
#include <QWheelEvent>
#include <QtDebug>

#include <cstring>

namespace
{
const char *UNIT = "KxQGui/KxQVideoWindow";
} // namespace

QSize KxQVideoWindow::tableSize(int size)
{
  static const QSize SIZES[] = {QSize(80, 60), QSize(160, 120), QSize(320, 240), QSize(640, 480),
                                QSize(1280, 960)};
  return size >= 0 && size < SIZE_FREE ? SIZES[size] : QSize(0, 0);
}

KxQVideoWindow::KxQVideoWindow(KxQVideoData *videoData, QWidget *parent, const char *name,
                               Qt::WindowFlags flags, VideoSize size, int initialWidth,
                               bool isResizable)
    : QWidget(parent, flags), KxQSystemEventFunctorImpl(this), myVideoSize(size),
      myRefreshTimer(nullptr), mySizeTimer(nullptr), myIsResizable(isResizable),
      myIsFocusFrameShown(true), myIsAxesShown(false), myIsBorderShown(false),
      myBorderColor(Qt::black), myIsLastKeyAutoRepeat(false)
{
  setObjectName(name != nullptr ? QString::fromLatin1(name) : QString());
  setAttribute(Qt::WA_OpaquePaintEvent);
  KXQ_ASSERT_TEXT(videoData != nullptr, "videoData != NULL", UNIT);
  if (videoData != nullptr)
    makeFramePixmap(videoData->getWidth(), videoData->getHeight());

  QPalette pal = palette();
  pal.setBrush(QPalette::All, backgroundRole(), QBrush(Qt::black));
  setPalette(pal);

  myRefreshTimer = new QTimer(this);
  myRefreshTimer->setObjectName(QStringLiteral("VideoRefreshTimer"));
  connect(myRefreshTimer, SIGNAL(timeout()), this, SLOT(refreshVideoData()));
  if (myIsResizable)
  {
    mySizeTimer = new QTimer(this);
    mySizeTimer->setObjectName(QStringLiteral("VideoSizeTimer"));
    connect(mySizeTimer, SIGNAL(timeout()), this, SLOT(updateResizable()));
  }
  setVideoSize(size);
  if (size == SIZE_FREE && initialWidth > 0)
  {
    myVideoSizePolicy = QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(initialWidth, heightForWidth(initialWidth));
    setMinimumSize(10, heightForWidth(10));
  }
  setFocusPolicy(Qt::StrongFocus);
  setVideoData(videoData);
}

KxQVideoWindow::~KxQVideoWindow()
{
  myRefreshTimer->stop();
  if (mySizeTimer != nullptr)
    mySizeTimer->stop();
}

int KxQVideoWindow::robotId() const
{
  return myVideoData.isNull() ? KxQ::NULL_ROBOT_ID : myVideoData->robotId();
}

QString KxQVideoWindow::cameraName()
{
  return myVideoData.isNull() ? QString() : myVideoData->cameraName();
}

bool KxQVideoWindow::isAutoRepeat()
{
  return myIsLastKeyAutoRepeat;
}

KxQVideoData *KxQVideoWindow::videoData()
{
  return myVideoData.data();
}

bool KxQVideoWindow::hasVideoSource()
{
  return !myVideoData.isNull() && myVideoData->getSource() != nullptr;
}

void KxQVideoWindow::makeFramePixmap(int width, int height)
{
  myFramePixmap = QPixmap(width, height);
  // A new pixmap holds whatever memory it got: black until a frame comes.
  if (!myFramePixmap.isNull())
    myFramePixmap.fill(Qt::black);
}

void KxQVideoWindow::setVideoData(KxQVideoData *videoData)
{
  if (videoData == myVideoData.data())
    return;
  if (hasVideoSource())
    myVideoData->pause();
  else if (videoData != nullptr && !myRefreshTimer->isActive())
  {
    myRefreshTimer->setSingleShot(false);
    myRefreshTimer->start(REFRESH_MSECS);
  }
  myVideoData = videoData;
  if (!myVideoData.isNull())
  {
    int width = 0;
    int height = 0;
    myVideoData->getSize(&width, &height);
    if (myFramePixmap.width() != width || myFramePixmap.height() != height)
      makeFramePixmap(width, height);
    if (hasVideoSource())
    {
      if (!isVisibleTo(window()))
        myVideoData->pause();
      else if (isVisible())
        myVideoData->resume();
    }
  }
  update();
}

KxQVideoWindow::VideoSize KxQVideoWindow::videoSize()
{
  return myVideoSize;
}

bool KxQVideoWindow::isFocusFrameShown()
{
  return myIsFocusFrameShown;
}

void KxQVideoWindow::setFocusFrameShown(bool isShown)
{
  myIsFocusFrameShown = isShown;
}

bool KxQVideoWindow::isAxesShown()
{
  return myIsAxesShown;
}

void KxQVideoWindow::setAxesShown(bool isShown)
{
  if (myIsAxesShown == isShown)
    return;
  myIsAxesShown = isShown;
  update();
}

bool KxQVideoWindow::isBorderShown()
{
  return myIsBorderShown;
}

void KxQVideoWindow::setBorderShown(bool isShown)
{
  if (myIsBorderShown == isShown)
    return;
  myIsBorderShown = isShown;
  update();
}

void KxQVideoWindow::setBorderColor(const QColor &color)
{
  myBorderColor = color;
}

QSizePolicy KxQVideoWindow::videoSizePolicy()
{
  return myVideoSizePolicy;
}

void KxQVideoWindow::resizeVideo(int width, int height)
{
  resize(width, height);
}

// ---------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------

void KxQVideoWindow::refreshVideoData()
{
  if (myVideoData.isNull() || !myVideoData->isFrameReady())
    return;
  int width = 0;
  int height = 0;
  myVideoData->getSize(&width, &height);
  if (width < 1 || height < 1)
    return;
  // Copied under the lock and decoded after it: the network thread can
  // store the next frame meanwhile. The buffer is reused frame to frame.
  myVideoData->lockForRead();
  const QByteArray format(myVideoData->getFormat());
  const int length = myVideoData->getLength();
  myFrameBytes.resize(length);
  if (length > 0)
    memcpy(myFrameBytes.data(), myVideoData->getData(), size_t(length));
  myVideoData->unlockForRead();
  if (!decodeFrame(format))
    qDebug("%sKxQVideoWindow:: Error loading data length = %i", KxQ::robotName(robotId()), length);
  update();
}

bool KxQVideoWindow::decodeFrame(const QByteArray &format)
{
  QBuffer buffer(&myFrameBytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // The header's size is the robot's word: a frame declaring more pixels
  // than a frame holds bytes is refused before anything is allocated.
  const QSize declared = reader.size();
  if (!declared.isValid() ||
      qint64(declared.width()) * qint64(declared.height()) > KxQVideoData::MAX_FRAME_LENGTH)
    return false;
  QImage image;
  if (!reader.read(&image) || image.isNull())
    return false;
  // Decoded into an image of its own: a bad frame leaves the last picture.
  return myFramePixmap.convertFromImage(image);
}

// ---------------------------------------------------------------------------
// Painting and size
// ---------------------------------------------------------------------------

void KxQVideoWindow::paintEvent(QPaintEvent *event)
{
  if (event->rect().isEmpty())
    return;
  QPainter painter(this);
  const QRect r = rect();
  const QRect frame(r.left(), r.top(), r.width() - 1, r.height() - 1);
  QPen pen(myBorderColor, 3.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
  const bool hasPicture = !myVideoData.isNull() && myVideoData->hasImage();
  if (hasPicture && !myFramePixmap.isNull())
  {
    painter.drawPixmap(r, myFramePixmap);
    if (myIsBorderShown)
    {
      painter.setPen(pen);
      painter.drawRect(frame);
    }
    if (myIsFocusFrameShown && hasFocus())
    {
      pen.setColor(QApplication::palette().color(QPalette::Highlight));
      painter.setPen(pen);
      painter.drawRect(frame);
    }
    if (myIsAxesShown)
    {
      painter.setPen(QPen(Qt::red, 1.0, Qt::SolidLine));
      painter.setBrush(Qt::NoBrush);
      const QPoint c = r.center();
      painter.drawLine(c.x(), r.top(), c.x(), r.bottom());
      painter.drawLine(r.left(), c.y(), r.right(), c.y());
    }
    return;
  }
  painter.fillRect(r, palette().color(backgroundRole()));
  if (myIsBorderShown)
  {
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
  }
}

int KxQVideoWindow::heightForWidth(int w) const
{
  double ratio = 0.75;
  KxQVideoData *data = myVideoData.data();
  if (data != nullptr)
  {
    int width = 0;
    int height = 0;
    data->getSize(&width, &height);
    if (width != 0)
      ratio = double(height) / double(width);
  }
  return int(double(w) * ratio);
}

QSize KxQVideoWindow::sizeHint() const
{
  if (myVideoSize != SIZE_FREE)
    return tableSize(myVideoSize);
  if (width() < 80 || height() < 60)
    return QSize(320, 240);
  return QSize(width(), heightForWidth(width()));
}

QSize KxQVideoWindow::minimumSizeHint() const
{
  return sizeHint();
}

void KxQVideoWindow::setVideoSize(VideoSize size)
{
  myVideoSize = size;
  if (size == SIZE_FREE)
  {
    myVideoSizePolicy = QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumSize(10, heightForWidth(10));
  }
  else
  {
    myVideoSizePolicy = QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QSize s = tableSize(size);
    resizeVideo(s.width(), s.height());
    setMinimumSize(s);
  }
  updateGeometry();
  if (myIsResizable && mySizeTimer != nullptr)
  {
    mySizeTimer->setSingleShot(true);
    mySizeTimer->start(SIZE_TIMER_MSECS);
  }
}

void KxQVideoWindow::updateResizable()
{
  if (!myIsResizable)
    return;
  setMinimumSize(10, heightForWidth(10));
  myVideoSizePolicy = QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  updateGeometry();
}

void KxQVideoWindow::resizeEvent(QResizeEvent *event)
{
  if (myIsResizable)
  {
    auto find = [](const QSize &s)
    {
      for (int i = 0; i < SIZE_FREE; ++i)
        if (tableSize(i) == s)
          return i;
      return int(SIZE_FREE);
    };
    const int oldSize = find(event->oldSize());
    const int newSize = find(event->size());
    if (oldSize != newSize && newSize == SIZE_FREE)
      myVideoSize = SIZE_FREE;
    updateGeometry();
  }
  QWidget::resizeEvent(event);
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

void KxQVideoWindow::customEvent(QEvent *event)
{
  if (event->type() == QEvent::Type(KxQEmitSignalEvent::EVENT_TYPE))
  {
    KxQEmitSignalEvent *signalEvent = static_cast<KxQEmitSignalEvent *>(event);
    if (signalEvent->mySignalCode == SIGNAL_INSUFFICIENT_RESOURCES)
    {
      emit insufficientResources();
      return;
    }
  }
  QObject::customEvent(event);
}

void KxQVideoWindow::mousePressEvent(QMouseEvent *event)
{
  QWidget::mousePressEvent(event);
  emit mousePressed(event->pos(), int(event->modifiers()), int(event->button()));
  event->accept();
}

void KxQVideoWindow::mouseReleaseEvent(QMouseEvent *event)
{
  QWidget::mouseReleaseEvent(event);
  emit mouseReleased(event->pos(), int(event->modifiers()), int(event->button()));
  event->accept();
}

void KxQVideoWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
  QWidget::mouseDoubleClickEvent(event);
  emit mouseDoubleClicked(event->pos(), int(event->modifiers()), int(event->button()));
  event->accept();
}

void KxQVideoWindow::mouseMoveEvent(QMouseEvent *event)
{
  QWidget::mouseMoveEvent(event);
  emit mouseMoved(event->pos(), int(event->modifiers()), int(event->buttons()));
  event->accept();
}

void KxQVideoWindow::wheelEvent(QWheelEvent *event)
{
  QWidget::wheelEvent(event);
  const QPointF at = event->position();
  const QPoint angle = event->angleDelta();
  emit wheeled(QPoint(int(at.x()), int(at.y())), int(event->modifiers()),
               angle.y() != 0 ? angle.y() : angle.x());
  event->accept();
}

void KxQVideoWindow::keyPressEvent(QKeyEvent *event)
{
  QWidget::keyPressEvent(event);
  myIsLastKeyAutoRepeat = event->isAutoRepeat();
  emit keyPressed(event->text(), int(event->modifiers()), event->key());
}

void KxQVideoWindow::keyReleaseEvent(QKeyEvent *event)
{
  QWidget::keyReleaseEvent(event);
  myIsLastKeyAutoRepeat = event->isAutoRepeat();
  emit keyReleased(event->text(), int(event->modifiers()), event->key());
}

void KxQVideoWindow::focusInEvent(QFocusEvent *event)
{
  QWidget::focusInEvent(event);
  if (myIsFocusFrameShown)
    update();
  emit focusChanged(true);
}

void KxQVideoWindow::focusOutEvent(QFocusEvent *event)
{
  QWidget::focusOutEvent(event);
  if (myIsFocusFrameShown)
    update();
  emit focusChanged(false);
}

void KxQVideoWindow::enterEvent(QEvent *event)
{
  QWidget::enterEvent(event);
  emit mouseEntered();
}

void KxQVideoWindow::leaveEvent(QEvent *event)
{
  QWidget::leaveEvent(event);
  emit mouseLeft();
}

void KxQVideoWindow::showEvent(QShowEvent *event)
{
  if (hasVideoSource())
    myVideoData->resume();
  QWidget::showEvent(event);
  emit shown();
}

void KxQVideoWindow::hideEvent(QHideEvent *event)
{
  QWidget::hideEvent(event);
  if (hasVideoSource())
    myVideoData->pause();
}
