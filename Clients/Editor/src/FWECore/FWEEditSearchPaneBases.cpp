#include "FWECore/FWEEditSearchDialogUserPrefs.h"
#include "FWECore/FWEEditSearchOptionsBase.h"
#include "FWECore/FWEEditSearchResultsBase.h"
#include "FWECore/FWEEditWindow.h"

FWEEditSearchOptionsBase::FWEEditSearchOptionsBase(QWidget *parent) : QWidget(parent) {}

FWEEditSearchOptionsBase::~FWEEditSearchOptionsBase() = default;

void FWEEditSearchOptionsBase::setUserPrefs(QObject *prefs)
{
  myUserPrefsPtr = qobject_cast<FWEEditSearchDialogUserPrefs *>(prefs);
  loadOptions();
}

QString FWEEditSearchOptionsBase::sectionText()
{
  return tr("Section");
}

QString FWEEditSearchOptionsBase::parameterText()
{
  return tr("Parameter");
}

QString FWEEditSearchOptionsBase::valueText()
{
  return tr("Value");
}

QString FWEEditSearchOptionsBase::descriptionText()
{
  return tr("Description");
}

void FWEEditSearchOptionsBase::handleSearchTextChanged(const QString &)
{
  handleOptionsChanged();
}

void FWEEditSearchOptionsBase::handleOptionsChanged()
{
  saveOptions();
  emit optionsChanged();
}

FWEEditSearchResultsBase::FWEEditSearchResultsBase(QWidget *parent) : QWidget(parent) {}

FWEEditSearchResultsBase::~FWEEditSearchResultsBase() = default;

void FWEEditSearchResultsBase::setEditWindow(FWEEditWindow *window)
{
  myEditWindowPtr = window;
}

void FWEEditSearchResultsBase::setUserPrefs(QObject *prefs)
{
  myUserPrefsPtr = qobject_cast<FWEEditSearchDialogUserPrefs *>(prefs);
  applyUserPrefs();
}

FWEEditSearchDialogUserPrefs *FWEEditSearchResultsBase::userPrefs() const
{
  return myUserPrefsPtr.data();
}

FWEEditWindow *FWEEditSearchResultsBase::editWindow() const
{
  return myEditWindowPtr.data();
}
