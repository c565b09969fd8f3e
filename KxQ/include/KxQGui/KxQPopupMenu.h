#ifndef KXQPOPUPMENU_H
#define KXQPOPUPMENU_H

#include <QMenu>
#include <QPointer>

/// The client's menu: remembers the widget it is being opened for, and has
/// the refreshPixmaps() hook that menus with named icons override.
class KxQPopupMenu : public QMenu
{
  Q_OBJECT

public:
  /// A null name gives the object name "KxQPopupMenu".
  explicit KxQPopupMenu(QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQPopupMenu() override;

  virtual QWidget *ownerWidget();
  virtual void setOwnerWidget(QWidget *widget);

public slots:
  virtual void refreshPixmaps();

private:
  QPointer<QWidget> myOwnerWidget;
};

#endif // KXQPOPUPMENU_H
