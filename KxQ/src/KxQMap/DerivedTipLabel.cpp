#include "KxQMap/DerivedTipLabel.h"

#include "KxQCore/KxQPlainText.h"
#include "KxQMap/DerivedToolTip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QTextDocument>
#include <QTimerEvent>
#include <QtDebug>

namespace
{
DerivedTipLabel *ourCurrent = nullptr;
/// The label last hidden, kept for the next tip over its widget (a child of
/// it, it goes with it).
QPointer<DerivedTipLabel> ourKept;
const int BASE_DISPLAY_MS = 10000;
const int MS_PER_EXTRA_CHAR = 40;
const int FREE_CHARS = 100;
} // namespace

DerivedTipLabel::DerivedTipLabel(const QString &text, QWidget *widget) : QLabel(widget, Qt::ToolTip)
{
  delete ourCurrent;
  delete ourKept.data();
  ourCurrent = this;
  setForegroundRole(QPalette::ToolTipText);
  setBackgroundRole(QPalette::ToolTipBase);
  setPalette(DerivedToolTip::tipPalette());
  ensurePolished();
  setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
  setFrameStyle(QFrame::NoFrame);
  setAlignment(Qt::AlignLeft);
  setIndent(1);
  // Tips show tags, descriptions and values from map files and robots:
  // never interpret them as markup.
  KxQ::showAsPlainText(this);
  setWindowOpacity(style()->styleHint(QStyle::SH_ToolTipLabel_Opacity, nullptr, this) / 255.0);
  setMouseTracking(true);
  setFont(QApplication::font("QTipLabel"));
  takeText(text);
}

void DerivedTipLabel::takeText(const QString &text)
{
  setWordWrap(Qt::mightBeRichText(text));
  setTipText(text);
}

// The clicks, keys and focus changes that end a tip are watched while it
// shows (the window's own activation as it is made comes before).
void DerivedTipLabel::showEvent(QShowEvent *event)
{
  qApp->installEventFilter(this);
  QLabel::showEvent(event);
}

void DerivedTipLabel::hideEvent(QHideEvent *event)
{
  qApp->removeEventFilter(this);
  QLabel::hideEvent(event);
}

DerivedTipLabel::~DerivedTipLabel()
{
  if (ourCurrent == this)
    ourCurrent = nullptr;
}

DerivedTipLabel *DerivedTipLabel::current()
{
  return ourCurrent;
}

DerivedTipLabel *DerivedTipLabel::showAgainOrMake(const QString &text, QWidget *widget)
{
  DerivedTipLabel *kept = ourKept.data();
  if (kept == nullptr || ourCurrent != nullptr || kept->parentWidget() != widget)
    return new DerivedTipLabel(text, widget);
  ourKept.clear();
  ourCurrent = kept;
  kept->takeText(text);
  return kept;
}

int DerivedTipLabel::displayTime(int textLength)
{
  return BASE_DISPLAY_MS + MS_PER_EXTRA_CHAR * qMax(0, textLength - FREE_CHARS);
}

void DerivedTipLabel::restartHideTimer(int ms)
{
  myHideTimer.start(ms, this);
}

void DerivedTipLabel::setTipRect(QWidget *widget, const QRect &rect)
{
  if (!myTipRect.isNull() && widget == nullptr)
  {
    qWarning("DerivedToolTip::setTipRect: Cannot pass null widget if rect is set");
    return;
  }
  myTipWidget = widget;
  myTipRect = rect;
}

void DerivedTipLabel::setTipText(const QString &text)
{
  setText(text);
  const QFontMetrics metrics(QApplication::font("QTipLabel"));
  QSize extra(1, 0);
  if (metrics.descent() == 2 && metrics.ascent() >= 11)
    extra.setHeight(1);
  resize(sizeHint() + extra);
  restartHideTimer(displayTime(this->text().size()));
}

void DerivedTipLabel::placeNearCursor(const QPoint &globalPos, QWidget *widget)
{
  QScreen *screen = QGuiApplication::screenAt(globalPos);
  if (screen == nullptr && widget != nullptr)
    screen = widget->screen();
  if (screen == nullptr)
    screen = QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->geometry() : QRect();
  const int right = area.x() + area.width();
  const int bottom = area.y() + area.height();
  QPoint p = globalPos + QPoint(2, 16);
  if (p.x() + width() > right)
    p.rx() -= width() + 4;
  if (p.y() + height() > bottom)
    p.ry() -= height() + 24;
  if (p.y() < area.y())
    p.setY(area.y());
  if (p.x() + width() > right)
    p.setX(right - width());
  if (p.x() < area.x())
    p.setX(area.x());
  if (p.y() + height() > bottom)
    p.setY(bottom - height());
  move(p);
}

bool DerivedTipLabel::isTipDifferent(const QPoint &localPos, const QString &text, QObject *widget)
{
  return text != this->text() || widget != myTipWidget.data() ||
         (!myTipRect.isNull() && !myTipRect.contains(localPos));
}

void DerivedTipLabel::hideAndKeep()
{
  myHideTimer.stop();
  hide();
  if (ourCurrent != this)
  {
    if (ourKept.data() != this)
      deleteLater();
    return;
  }
  ourCurrent = nullptr;
  if (ourKept.data() != this)
    delete ourKept.data();
  ourKept = this;
}

bool DerivedTipLabel::eventFilter(QObject *watched, QEvent *event)
{
  switch (event->type())
  {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseButtonDblClick:
  case QEvent::FocusIn:
  case QEvent::FocusOut:
  case QEvent::WindowActivate:
  case QEvent::WindowDeactivate:
  case QEvent::Wheel:
    hideAndKeep();
    break;
  case QEvent::MouseMove:
    if (watched == myTipWidget.data() && !myTipRect.isNull() &&
        !myTipRect.contains(static_cast<QMouseEvent *>(event)->pos()))
      restartHideTimer(DerivedToolTip::hideDelay());
    break;
  case QEvent::Leave:
    restartHideTimer(DerivedToolTip::hideDelay());
    break;
  default:
    break;
  }
  return false;
}

void DerivedTipLabel::timerEvent(QTimerEvent *event)
{
  if (event->timerId() != myHideTimer.timerId())
    return;
  myHideTimer.stop();
  hideAndKeep();
}

void DerivedTipLabel::mouseMoveEvent(QMouseEvent *event)
{
  if (myTipRect.isNull())
    return;
  QPoint pos = event->globalPos();
  if (myTipWidget != nullptr)
    pos = myTipWidget->mapFromGlobal(pos);
  if (!myTipRect.contains(pos))
    restartHideTimer(DerivedToolTip::hideDelay());
  QLabel::mouseMoveEvent(event);
}

void DerivedTipLabel::paintEvent(QPaintEvent *event)
{
  {
    QStylePainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_PanelTipLabel, option);
  }
  QLabel::paintEvent(event);
}

void DerivedTipLabel::resizeEvent(QResizeEvent *event)
{
  QStyleHintReturnMask frameMask;
  QStyleOption option;
  option.initFrom(this);
  if (style()->styleHint(QStyle::SH_ToolTip_Mask, &option, this, &frameMask))
    setMask(frameMask.region);
  QLabel::resizeEvent(event);
}
