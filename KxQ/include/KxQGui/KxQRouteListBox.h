#ifndef KXQROUTELISTBOX_H
#define KXQROUTELISTBOX_H

#include <QPointer>
#include <QString>
#include <QWidget>

class KxQLabel;
class KxQListBox;
class KxQTaskData;
class KxQTaskListData;
class QVBoxLayout;

/// The routes (and other tasks) of a task list, by class name and sorted,
/// optionally under a first entry for all routes; follows the list as it
/// changes.
class KxQRouteListBox : public QWidget
{
  Q_OBJECT

public:
  KxQRouteListBox(const QString &labelText, int robotId, int listKind,
                  KxQTaskListData *routeListData, QWidget *parent = nullptr,
                  const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                  bool showAll = false);
  ~KxQRouteListBox() override;

  virtual QString currentRouteName();
  virtual KxQTaskListData *routeListData();
  /// The task of the current row; null for none and for the all entry.
  virtual KxQTaskData *currentRoute();
  virtual bool isAllSelected();
  virtual bool isShowAll();
  virtual bool setAllDisplayText(const QString &text);
  virtual QString allDisplayText();
  virtual KxQListBox *listBox();
  virtual KxQLabel *label();
  virtual void setLabelText(const QString &text);
  virtual void setRouteListData(KxQTaskListData *data);
  /// Makes the task's row current (true when it is listed); null picks the
  /// all entry when shown, else no row, and is always true.
  virtual bool setCurrentRoute(KxQTaskData *task);
  virtual void setShowAll(bool show);

  /// The task of that class name in the list, or null.
  KxQTaskData *findRoute(const QString &name);

  int robotId() const { return myRobotId; }
  int listKind() const { return myListKind; }

signals:
  void initialized();

public slots:
  virtual void handleInitialized();
  virtual void handleSubjectChanged();
  virtual void handleDataDestroyed();
  virtual void clear();

protected:
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  void connectData();
  void insertAllItem();

  int myRobotId;
  int myListKind;
  QPointer<KxQTaskListData> myRouteListData;
  QString myLabelText;
  bool myIsShowAll;
  QString myAllDisplayText;
  QVBoxLayout *myLayout;
  KxQLabel *myLabel;
  KxQListBox *myListBox;
};

#endif // KXQROUTELISTBOX_H
