#ifndef FWEMAINSPLITTERPANE_H
#define FWEMAINSPLITTERPANE_H

#include <QPointer>
#include <QWidget>

class FWEEditFleetWindow;
class QFrame;

/// Base of the panes that map and fleet windows place in their splitters:
/// knows its owning edit window and follows robot id replacements.
class FWEMainSplitterPane : public QWidget
{
  Q_OBJECT

public:
  FWEMainSplitterPane(QWidget *ownerWindow, QWidget *parent, const char *name,
                      Qt::WindowFlags f = Qt::WindowFlags());
  ~FWEMainSplitterPane() override;

  virtual int robotId();
  QWidget *ownerWindow() const;
  /// The owning window as a fleet window, or null.
  FWEEditFleetWindow *fleetWindow() const;

public slots:
  virtual void replaceRobotId(int oldRobotId, int newRobotId);
  virtual void setInitialFocus() = 0;
  virtual void releaseFocus();

protected:
  virtual QFrame *createSeparatorLine();

private:
  QPointer<QWidget> myOwnerWindow;
  int myRobotId;
};

#endif // FWEMAINSPLITTERPANE_H
