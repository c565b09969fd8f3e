#ifndef KXQCHECKBOX_H
#define KXQCHECKBOX_H

#include "KxQGui/KxQRefreshablePixmapInfo.h"

#include <QCheckBox>

#include <memory>

/// Check box with a picture named by file and a mode that leaves the arrow
/// keys to the parent.
class KxQCheckBox : public QCheckBox
{
  Q_OBJECT

public:
  KxQCheckBox(const QString &text, QWidget *parent = nullptr, const char *name = nullptr,
              bool isPassArrowKeys = false);
  explicit KxQCheckBox(QWidget *parent = nullptr, const char *name = nullptr,
                       bool isPassArrowKeys = false);
  ~KxQCheckBox() override;

public slots:
  virtual void setPixmap(QString pixmapName, QString pixmapRelativePath);
  virtual void setPixmap(QPixmap pixmap);
  virtual void refreshPixmaps();

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  void init(const char *name, bool isPassArrowKeys);

  std::unique_ptr<KxQRefreshablePixmapInfo> myPixmapInfo;
  bool myIsPassArrowKeys;
};

#endif // KXQCHECKBOX_H
