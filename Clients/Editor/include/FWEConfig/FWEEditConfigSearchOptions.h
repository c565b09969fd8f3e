#ifndef FWEEDITCONFIGSEARCHOPTIONS_H
#define FWEEDITCONFIGSEARCHOPTIONS_H

#include "FWECore/FWEEditSearchOptionsBase.h"

class QCheckBox;
class QRadioButton;

/// Where a configuration search looks, what it matches and how it steps.
class FWEEditConfigSearchOptions : public FWEEditSearchOptionsBase
{
  Q_OBJECT

public:
  enum Flags
  {
    PARAMETER = 0x1,
    VALUE = 0x2,
    DESCRIPTION = 0x4,
    STEP_RESULTS = 0x8,
    STEP_ROWS = 0x10,
    SECTION = 0x40,
    NORMAL_SEARCH = 0x80,
    SHOW_ALL_NON_DEFAULT = 0x100,
    ALL_PARAMETERS = 0x400,
    NON_DEFAULT_PARAMETERS = 0x800
  };

  explicit FWEEditConfigSearchOptions(QWidget *parent = nullptr);
  ~FWEEditConfigSearchOptions() override;

  int searchFlags() override;
  void setSearchFlags(int flags) override;
  void loadOptions() override;
  void saveOptions() override;

public slots:
  void handleSearchTextChanged(const QString &text) override;

protected slots:
  virtual void checkBoxShowNonDefaultClicked();
  void handleOptionsChanged() override;

protected:
  virtual void updateEnabling();

private:
  QWidget *myWidgetSearchIn;
  QWidget *myWidgetMatch;
  QWidget *myWidgetNavigation;
  QWidget *myWidgetShowAllNonDefault;
  QRadioButton *myRadioAll;
  QRadioButton *myRadioNonDefault;
  QCheckBox *myCheckUserText;
  QCheckBox *myCheckParameter;
  QCheckBox *myCheckValue;
  QCheckBox *myCheckDescription;
  QRadioButton *myRadioResults;
  QRadioButton *myRadioRows;
  QCheckBox *myCheckShowAllNonDefault;
};

#endif // FWEEDITCONFIGSEARCHOPTIONS_H
