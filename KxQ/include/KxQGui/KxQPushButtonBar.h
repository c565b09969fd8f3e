#ifndef KXQPUSHBUTTONBAR_H
#define KXQPUSHBUTTONBAR_H

#include <QWidget>

class QChildEvent;
class QShowEvent;

/// The row (or column) that holds a dialog's buttons: an inner button widget
/// between stretches, so the buttons sit in the middle, or at the end.
class KxQPushButtonBar : public QWidget
{
  Q_OBJECT

public:
  enum
  {
    SPACING = 12,
    MARGIN = 6
  };

  KxQPushButtonBar(QWidget *parent = nullptr, const char *name = nullptr, bool horizontal = true,
                   bool isEndAligned = false);
  ~KxQPushButtonBar() override;

  /// The inner widget whose layout holds the buttons.
  virtual QWidget *buttonBar();
  virtual void addSpacing(int size);
  virtual void handleChildAdded(QChildEvent *event);
  virtual void handleShow(QShowEvent *event);
  virtual void sizeButtons();

  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool myIsHorizontal;
  bool myIsEndAligned;
  QWidget *myBar;
};

#endif // KXQPUSHBUTTONBAR_H
