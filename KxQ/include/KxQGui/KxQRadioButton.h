#ifndef KXQRADIOBUTTON_H
#define KXQRADIOBUTTON_H

#include "KxQGui/KxQRefreshablePixmapInfo.h"

#include <QRadioButton>

#include <memory>

/// Radio button whose icon can be named by file; it is reloaded when the
/// icon folder changes.
class KxQRadioButton : public QRadioButton
{
  Q_OBJECT

public:
  KxQRadioButton(const QString &text, QWidget *parent = nullptr, const char *name = nullptr);
  ~KxQRadioButton() override;

public slots:
  virtual void setPixmap(QPixmap pixmap);
  virtual void setPixmap(QString pixmapName, QString pixmapRelativePath);
  virtual void refreshPixmaps();

private:
  std::unique_ptr<KxQRefreshablePixmapInfo> myPixmapInfo;
};

#endif // KXQRADIOBUTTON_H
