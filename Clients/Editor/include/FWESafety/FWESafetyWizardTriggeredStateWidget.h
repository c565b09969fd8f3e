#ifndef FWESAFETYWIZARDTRIGGEREDSTATEWIDGET_H
#define FWESAFETYWIZARDTRIGGEREDSTATEWIDGET_H

#include <QPixmap>
#include <QWidget>

class QLabel;

/// Whether something was triggered: a mark and Yes, or No.
class FWESafetyWizardTriggeredStateWidget : public QWidget
{
  Q_OBJECT

public:
  explicit FWESafetyWizardTriggeredStateWidget(const QString &caption, QWidget *parent = nullptr);
  ~FWESafetyWizardTriggeredStateWidget() override;

  virtual void setTriggered(bool isTriggered);
  bool isTriggered() const { return myIsTriggered; }
  QLabel *textLabel() const { return myTextLabel; }

private:
  QPixmap myTriggeredPixmap;
  QPixmap myEmptyPixmap;
  QLabel *myTriggeredLabel;
  QLabel *myTextLabel;
  bool myIsTriggered;
};

#endif // FWESAFETYWIZARDTRIGGEREDSTATEWIDGET_H
