#ifndef DERIVEDTOOLTIP_H
#define DERIVEDTOOLTIP_H

#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

/// The client's own tool tip: at most one tip label at a time, shown near the
/// pointer, following it while the text or area changes, and hidden after an
/// adjustable delay or at once on a click anywhere.
class DerivedToolTip
{
public:
  /// Shows, updates or (with an empty text) hides the tip after the delay.
  /// rect is the area of widget in which the tip stays; null for none.
  static void showTip(const QPoint &globalPos, const QString &text, QWidget *widget,
                      const QRect &rect);
  static void showTip(const QPoint &globalPos, const QString &text, QWidget *widget);
  /// Takes 1 to 999 ms; other values are refused.
  static void setHideDelay(int delay);
  static int hideDelay();
  static QPalette tipPalette();
};

#endif // DERIVEDTOOLTIP_H
