#ifndef KXQTOOLROBOTSAY_H
#define KXQTOOLROBOTSAY_H

#include "KxQCore/KxQHasModifiableRobotId.h"
#include "KxQGui/KxQTool.h"

#include <QWidget>

class KxQComboBox;
class KxQToolButton;
class QMainWindow;
class QToolBar;

/// Makes the robot speak a text: a "Say" button and an editable field that
/// keeps the last 20 texts spoken. Return in the field says the text.
class KxQToolRobotSay : public QWidget, public KxQTool, public KxQHasModifiableRobotId
{
  Q_OBJECT

public:
  enum
  {
    MAX_HISTORY = 20
  };

  KxQToolRobotSay(int robotId, QMainWindow *mainWindow, QToolBar *toolBar,
                  const char *name = nullptr, bool isRobotIdListener = false);
  ~KxQToolRobotSay() override;

  int robotId() const override;
  QString text() override;
  QPixmap pixmap() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

  KxQComboBox *textField() const { return myTextField; }
  KxQToolButton *sayButton() const { return mySayButton; }

public slots:
  void setRobotId(int robotId) override;
  virtual void handleSayTextChanged(const QString &text);
  virtual void handleSayButtonClicked();
  virtual void handleSayActivated(const QString &text);

private:
  int myRobotId;
  KxQComboBox *myTextField;
  KxQToolButton *mySayButton;
  bool myIsSayAvailable;
};

#endif // KXQTOOLROBOTSAY_H
