#ifndef KXQPUSHBUTTON_H
#define KXQPUSHBUTTON_H

#include "KxQGui/KxQRefreshableIconInfo.h"
#include "KxQGui/KxQRobotCommandBindable.h"

#include <QPushButton>

#include <memory>

/// Push button with pictures named by file (reloaded when the icon folder
/// changes), an optional robot-command binding, and a mode that leaves the
/// arrow keys to the parent. Made with a KxQPushButtonBar as parent, it sits
/// in the bar's button row.
class KxQPushButton : public QPushButton, public KxQRobotCommandBindable
{
  Q_OBJECT

public:
  KxQPushButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr,
                const char *name = nullptr, bool isPassArrowKeys = false);
  KxQPushButton(const QString &text, QWidget *parent = nullptr, const char *name = nullptr,
                bool isPassArrowKeys = false);
  explicit KxQPushButton(QWidget *parent = nullptr, const char *name = nullptr,
                         bool isPassArrowKeys = false);
  ~KxQPushButton() override;

  /// Makes a pixmap the button's icon.
  void setPixmapIcon(const QPixmap &pixmap) { setPixmap(pixmap); }

public slots:
  virtual void setEnabled(bool b);
  virtual void setPixmap(QString pixmapName, QString pixmapRelativePath);
  virtual void setPixmap(QPixmap pixmap);
  virtual void setIcon(QString iconName, QString iconRelativePath, bool hasOnPixmap);
  virtual void setIcon(QIcon icon);
  virtual void refreshPixmaps();
  void bindRobotCommand(int robotId, int commandId) override;

protected slots:
  void handleCommandEnabledChanged(int robotId, int commandId, bool isCommandEnabled) override;

signals:
  void enabledChanged(bool enabled);

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void applyEnabled() override;

private:
  void init(const char *name, bool isPassArrowKeys, QWidget *givenParent);

  std::unique_ptr<KxQRefreshableIconInfo> myPixmapInfo;
  bool myIsPassArrowKeys;
};

#endif // KXQPUSHBUTTON_H
