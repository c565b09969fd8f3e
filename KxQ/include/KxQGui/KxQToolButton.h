#ifndef KXQTOOLBUTTON_H
#define KXQTOOLBUTTON_H

#include "KxQGui/KxQRefreshableIconInfo.h"
#include "KxQGui/KxQRobotCommandBindable.h"

#include <QToolButton>

#include <memory>

/// Tool button with pictures named by file (reloaded when the icon folder
/// changes) and an optional robot-command binding.
class KxQToolButton : public QToolButton, public KxQRobotCommandBindable
{
  Q_OBJECT

public:
  KxQToolButton(const QIcon &icon, const QString &text, const QString &statusTip, QObject *receiver,
                const char *member, QWidget *parent, const char *name = nullptr);
  explicit KxQToolButton(QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQToolButton() override;

  virtual void setFixedIconSize(bool isFixed, const QSize &size);
  QSize sizeHint() const override;

public slots:
  virtual void setEnabled(bool b);
  virtual void setPixmap(QString pixmapName, QString pixmapRelativePath);
  virtual void setPixmap(QPixmap pixmap);
  virtual void setIconSet(QString iconName, QString iconRelativePath, bool hasOnPixmap);
  virtual void setIconSet(QIcon iconSet);
  virtual void refreshPixmaps();
  void bindRobotCommand(int robotId, int commandId) override;

protected slots:
  void handleCommandEnabledChanged(int robotId, int commandId, bool isCommandEnabled) override;

signals:
  void enabledChanged(bool enabled);

protected:
  void applyEnabled() override;

  std::unique_ptr<KxQRefreshableIconInfo> myPixmapInfo;
  bool myIsFixedIconSize;
  QSize myFixedIconSize;
};

#endif // KXQTOOLBUTTON_H
