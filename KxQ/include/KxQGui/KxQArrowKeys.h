#ifndef KXQARROWKEYS_H
#define KXQARROWKEYS_H

#include "KxQCore/KxQHasModifiableRobotId.h"

#include <QList>
#include <QObject>
#include <QPointer>

class KxQSystemEventFunctorImpl;
class QWidget;

/// The process-wide record of which widget handles the arrow keys in each
/// arrow-key mode, and the current mode, which follows the keyboard focus
/// among those widgets.
class KxQArrowKeys : public QObject, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum Mode
  {
    NO_MODE = 0,
    ROBOT_DRIVE_MODE = 1,
    CAMERA_MODE = 2,
    MAP_MODE = 3
  };

  /// The single registry, made on first use.
  static KxQArrowKeys *getIt();

  KxQArrowKeys();
  ~KxQArrowKeys() override;

  int robotId() const override;

  virtual int currentMode();
  /// The widget registered for a mode, or null.
  virtual QWidget *arrowKeyWidget(int modeId);
  /// False when the widget is no QWidget or the mode is taken.
  virtual bool addArrowKeyWidget(int modeId, KxQSystemEventFunctorImpl *widget);
  virtual bool removeArrowKeyWidget(int modeId);

signals:
  void modeChanged(int modeId);

public slots:
  virtual void setCurrentMode(int modeId, bool isChangeFocus);
  void setCurrentMode(int modeId);
  void setRobotId(int robotId) override;

protected slots:
  virtual void handleFocusChanged(bool hasFocus);

private:
  /// Index of a mode whose widget still exists; entries of destroyed
  /// widgets are dropped first, so their modes are free again.
  int indexOf(int modeId);
  void dropDestroyed();

  int myCurrentMode;
  int myRobotId;
  QList<int> myModes;
  QList<QPointer<QWidget>> myWidgets;
};

#endif // KXQARROWKEYS_H
