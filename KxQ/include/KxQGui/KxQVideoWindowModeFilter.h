#ifndef KXQVIDEOWINDOWMODEFILTER_H
#define KXQVIDEOWINDOWMODEFILTER_H

#include <QCursor>
#include <QObject>
#include <QPointer>

class KxQVideoWindow;

/// Shows the point-camera cursor over a video window while Ctrl is held
/// alone, or while the point mode is forced on.
class KxQVideoWindowModeFilter : public QObject
{
  Q_OBJECT

public:
  explicit KxQVideoWindowModeFilter(KxQVideoWindow *videoWindow);
  ~KxQVideoWindowModeFilter() override;

  bool eventFilter(QObject *watched, QEvent *event) override;

  const QCursor &pointCursor() const { return myPointCursor; }

public slots:
  virtual void handleKeyboardPrefsChanged();
  virtual void setPointCursorOn(bool isOn);

private:
  QPointer<KxQVideoWindow> myVideoWindowPtr;
  int myModeKey;
  QCursor myPointCursor;
  QCursor myNormalCursor;
  bool myIsForcedOn;
};

#endif // KXQVIDEOWINDOWMODEFILTER_H
