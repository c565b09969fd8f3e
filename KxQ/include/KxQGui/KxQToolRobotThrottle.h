#ifndef KXQTOOLROBOTTHROTTLE_H
#define KXQTOOLROBOTTHROTTLE_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQTool.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

class KxQLabel;
class KxQPixmapSlider;
class KxQRobotCommanderUserPrefs;
class QMainWindow;

/// The "Speed" tool: a slider from 0 to 100 that sets the key throttle
/// ratio of the application's robot command preferences, enabled while the
/// robot drives by ratio. Every Speed tool shows the same, shared ratio.
class KxQToolRobotThrottle : public QWidget, public KxQTool, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  KxQToolRobotThrottle(int robotId, const QString &text, const QIcon &icon, QMainWindow *mainWindow,
                       QWidget *parent = nullptr, const char *name = nullptr,
                       bool isRobotIdListener = false);
  ~KxQToolRobotThrottle() override;

  int robotId() const override;
  QString text() override;
  QPixmap pixmap() override;

  KxQPixmapSlider *slider() const { return mySlider; }
  KxQLabel *label() const { return myLabel; }

public slots:
  void setRobotId(int robotId) override;
  virtual void handleSliderValueChanged(int v);
  virtual void handlePrefsChanged();
  virtual void setToolButtonStyle(Qt::ToolButtonStyle style);

private:
  int myRobotId;
  QPointer<KxQRobotCommanderUserPrefs> myCmdPrefsPtr;
  QString myText;
  QIcon myIcon;
  KxQPixmapSlider *mySlider;
  KxQLabel *myLabel;
  bool myIsUpdatingFromPrefs;
  int myLabelHeight;
};

#endif // KXQTOOLROBOTTHROTTLE_H
