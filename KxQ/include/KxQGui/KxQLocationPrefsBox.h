#ifndef KXQLOCATIONPREFSBOX_H
#define KXQLOCATIONPREFSBOX_H

#include "KxQGui/KxQUserPrefsBox.h"

class KxQComboBox;
class KxQLabel;
class KxQLineEdit;
class KxQLocationUserPrefs;

/// The "Computer ID" page: a description of this computer and the goal
/// nearest to it, with which the client identifies itself to the robots.
class KxQLocationPrefsBox : public KxQUserPrefsBox
{
  Q_OBJECT

public:
  KxQLocationPrefsBox(KxQLocationUserPrefs *prefs, QWidget *parent = nullptr,
                      const char *name = nullptr);
  ~KxQLocationPrefsBox() override;

  QString title() override;
  void setUserPrefs(KxQUserPrefs *prefs) override;
  KxQUserPrefs *targetPrefs() override;
  virtual void setLocationPrefs(KxQLocationUserPrefs *prefs);
  virtual KxQLocationUserPrefs *locationPrefs();
  virtual void fillGoalNames();

  KxQLabel *introduction() const { return myIntroduction; }
  KxQLineEdit *computerNameField() const { return myComputerNameField; }
  KxQComboBox *nearestGoalBox() const { return myNearestGoalBox; }

public slots:
  void savePrefs() override;

protected:
  void showEvent(QShowEvent *event) override;

private:
  KxQLabel *myIntroduction;
  KxQLineEdit *myComputerNameField;
  KxQComboBox *myNearestGoalBox;
};

#endif // KXQLOCATIONPREFSBOX_H
