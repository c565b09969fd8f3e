#include "FWEConfig/FWEEditConfigSearchOptions.h"

#include "FWECore/FWEEditSearchDialogUserPrefs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
QWidget *cfgOptRow(QWidget *parent, const char *name, QLabel *label,
                   const QList<QWidget *> &controls)
{
  QWidget *row = new QWidget(parent);
  row->setObjectName(QString::fromLatin1(name));
  QHBoxLayout *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
  layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
  for (QWidget *control : controls)
    layout->addWidget(control);
  return row;
}

template <class T>
T *cfgOptControl(const char *name, const QString &text, QWidget *parent)
{
  T *control = new T(text, parent);
  control->setObjectName(QString::fromLatin1(name));
  return control;
}
} // namespace

FWEEditConfigSearchOptions::FWEEditConfigSearchOptions(QWidget *parent)
    : FWEEditSearchOptionsBase(parent)
{
  setObjectName(QStringLiteral("FWEEditConfigSearchOptions"));
  setWindowTitle(tr("Form"));
  resize(1000, 300);
  QGridLayout *grid = new QGridLayout(this);
  grid->setObjectName(QStringLiteral("gridLayout"));
  grid->setContentsMargins(0, 0, 0, 0);
  QWidget *container = new QWidget(this);
  container->setObjectName(QStringLiteral("widgetContainer"));
  QHBoxLayout *containerLayout = new QHBoxLayout(container);
  containerLayout->setContentsMargins(0, 0, 0, 0);
  QWidget *left = new QWidget(container);
  left->setObjectName(QStringLiteral("widgetLeft"));
  left->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  QVBoxLayout *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);

  myRadioAll = cfgOptControl<QRadioButton>("radioButtonAll", tr("All Parameters"), left);
  myRadioNonDefault =
      cfgOptControl<QRadioButton>("radioButtonNonDefault", tr("Only Non-Default Parameters"), left);
  QButtonGroup *searchIn = new QButtonGroup(this);
  searchIn->addButton(myRadioAll);
  searchIn->addButton(myRadioNonDefault);
  myWidgetSearchIn = cfgOptRow(left, "widgetSearchIn", new QLabel(tr("Search In:"), left),
                               {myRadioAll, myRadioNonDefault});
  // The column texts of the find dialog.
  myCheckUserText = cfgOptControl<QCheckBox>("checkBoxUserText", sectionText(), left);
  myCheckParameter = cfgOptControl<QCheckBox>("checkBoxParameter", parameterText(), left);
  myCheckValue = cfgOptControl<QCheckBox>("checkBoxValue", valueText(), left);
  myCheckDescription = cfgOptControl<QCheckBox>("checkBoxDescription", descriptionText(), left);
  myWidgetMatch = cfgOptRow(left, "widgetMatch", new QLabel(tr("Match:"), left),
                            {myCheckUserText, myCheckParameter, myCheckValue, myCheckDescription});
  myRadioResults = cfgOptControl<QRadioButton>("radioButtonResults", tr("Results"), left);
  myRadioRows = cfgOptControl<QRadioButton>("radioButtonRows", tr("Rows"), left);
  QButtonGroup *navigation = new QButtonGroup(this);
  navigation->addButton(myRadioResults);
  navigation->addButton(myRadioRows);
  myWidgetNavigation = cfgOptRow(left, "widgetNavigation", new QLabel(tr("Navigation:"), left),
                                 {myRadioResults, myRadioRows});
  leftLayout->addWidget(myWidgetSearchIn);
  leftLayout->addWidget(myWidgetMatch);
  leftLayout->addWidget(myWidgetNavigation);
  leftLayout->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

  QWidget *right = new QWidget(container);
  right->setObjectName(QStringLiteral("widgetRight"));
  QVBoxLayout *rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  myWidgetShowAllNonDefault = new QWidget(right);
  myWidgetShowAllNonDefault->setObjectName(QStringLiteral("widgetShowAllNonDefault"));
  QHBoxLayout *showLayout = new QHBoxLayout(myWidgetShowAllNonDefault);
  showLayout->setContentsMargins(0, 0, 0, 0);
  showLayout->addSpacerItem(new QSpacerItem(60, 20));
  myCheckShowAllNonDefault =
      cfgOptControl<QCheckBox>("checkBoxShowAllNonDefault", tr("Show All Non-Default Parameters"),
                               myWidgetShowAllNonDefault);
  showLayout->addWidget(myCheckShowAllNonDefault);
  rightLayout->addWidget(myWidgetShowAllNonDefault);
  rightLayout->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

  containerLayout->addWidget(left);
  containerLayout->addWidget(right);
  grid->addWidget(container, 1, 0);
  grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);
  grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

  for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{
           myRadioAll, myRadioNonDefault, myRadioResults, myRadioRows, myCheckUserText,
           myCheckParameter, myCheckValue, myCheckDescription})
    connect(button, &QAbstractButton::clicked, this,
            &FWEEditConfigSearchOptions::handleOptionsChanged);
  connect(myCheckShowAllNonDefault, &QAbstractButton::clicked, this,
          &FWEEditConfigSearchOptions::checkBoxShowNonDefaultClicked);
}

FWEEditConfigSearchOptions::~FWEEditConfigSearchOptions() = default;

int FWEEditConfigSearchOptions::searchFlags()
{
  int flags = 0;
  const std::pair<QAbstractButton *, int> bits[] = {
      {myCheckParameter, PARAMETER},     {myCheckValue, VALUE},
      {myCheckDescription, DESCRIPTION}, {myRadioResults, STEP_RESULTS},
      {myRadioRows, STEP_ROWS},          {myCheckUserText, SECTION},
      {myRadioAll, ALL_PARAMETERS},      {myRadioNonDefault, NON_DEFAULT_PARAMETERS}};
  for (const auto &bit : bits)
    if (bit.first->isChecked())
      flags |= bit.second;
  flags |= myCheckShowAllNonDefault->isChecked() ? SHOW_ALL_NON_DEFAULT : NORMAL_SEARCH;
  return flags;
}

void FWEEditConfigSearchOptions::setSearchFlags(int flags)
{
  myCheckParameter->setChecked((flags & PARAMETER) != 0);
  myCheckValue->setChecked((flags & VALUE) != 0);
  myCheckDescription->setChecked((flags & DESCRIPTION) != 0);
  myRadioResults->setChecked((flags & STEP_RESULTS) != 0);
  myRadioRows->setChecked((flags & STEP_ROWS) != 0);
  myCheckUserText->setChecked((flags & SECTION) != 0);
  myCheckShowAllNonDefault->setChecked((flags & SHOW_ALL_NON_DEFAULT) != 0);
  myRadioAll->setChecked((flags & ALL_PARAMETERS) != 0);
  myRadioNonDefault->setChecked((flags & NON_DEFAULT_PARAMETERS) != 0);
}

void FWEEditConfigSearchOptions::loadOptions()
{
  if (myUserPrefsPtr.isNull())
    return;
  setSearchFlags(myUserPrefsPtr->optionsFlags());
  updateEnabling();
}

void FWEEditConfigSearchOptions::saveOptions()
{
  if (!myUserPrefsPtr.isNull() && myUserPrefsPtr->optionsFlags() != searchFlags())
    myUserPrefsPtr->setOptionsFlags(searchFlags());
}

void FWEEditConfigSearchOptions::handleOptionsChanged()
{
  updateEnabling();
  FWEEditSearchOptionsBase::handleOptionsChanged();
}

void FWEEditConfigSearchOptions::handleSearchTextChanged(const QString &text)
{
  if (!text.isEmpty())
    myCheckShowAllNonDefault->setChecked(false);
  handleOptionsChanged();
}

void FWEEditConfigSearchOptions::checkBoxShowNonDefaultClicked()
{
  if (myCheckShowAllNonDefault->isChecked())
    emit setSearchText(QString());
  handleOptionsChanged();
}

void FWEEditConfigSearchOptions::updateEnabling()
{
  if (myRadioAll->isChecked())
  {
    myCheckShowAllNonDefault->setChecked(false);
    myWidgetShowAllNonDefault->setEnabled(false);
    myWidgetMatch->setEnabled(true);
    myWidgetNavigation->setEnabled(true);
  }
  if (myRadioNonDefault->isChecked())
  {
    myWidgetMatch->setEnabled(true);
    myWidgetNavigation->setEnabled(true);
    myWidgetShowAllNonDefault->setEnabled(true);
  }
  if (myCheckShowAllNonDefault->isChecked())
  {
    myWidgetMatch->setEnabled(false);
    myWidgetNavigation->setEnabled(false);
    emit resetNavButtons();
  }
  else
  {
    myWidgetMatch->setEnabled(true);
    myWidgetNavigation->setEnabled(true);
  }
}
