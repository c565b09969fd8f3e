#ifndef KXQCONTEXTMENUEVENTFILTER_H
#define KXQCONTEXTMENUEVENTFILTER_H

#include <QObject>
#include <QPoint>
#include <QPointer>

class QMenu;
class QWidget;

/// Opens a menu when a mouse button (the right one by default) is released
/// over the watched widget; the release is consumed.
class KxQContextMenuEventFilter : public QObject
{
  Q_OBJECT

public:
  /// A null widget: every object the filter is installed on.
  KxQContextMenuEventFilter(QMenu *menu, QWidget *widget, QObject *parent = nullptr);
  ~KxQContextMenuEventFilter() override;

  virtual void setLogEvents(bool isLogEvents);
  /// The object whose release opened the menu that is open now; else null.
  virtual QObject *menuSource();

  void setMouseButton(Qt::MouseButton button) { myMouseButton = button; }
  /// Opens the menu at a fixed position of the watched widget.
  void setFixedPosition(const QPoint &position);

  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool myIsFixedPosition;
  QPoint myPosition;
  Qt::MouseButton myMouseButton;
  QPointer<QMenu> myMenu;
  QPointer<QWidget> myWidget;
  bool myIsWatchingAll;
  bool myIsLogEvents;
  QObject *myMenuSource;
};

#endif // KXQCONTEXTMENUEVENTFILTER_H
