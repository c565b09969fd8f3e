#include "FWEGui/FWEEditSearchDialogUserPrefs.h"
#include "FWEGui/FWEEditSearchOptionsBase.h"
#include "FWEGui/FWEEditSearchResultsBase.h"
#include "FWEGui/FWEEditWindow.h"

FWEEditSearchOptionsBase::FWEEditSearchOptionsBase(QWidget* parent) : QWidget(parent)
{
}

FWEEditSearchOptionsBase::~FWEEditSearchOptionsBase() = default;

void FWEEditSearchOptionsBase::setUserPrefs(FWEEditSearchDialogUserPrefs* prefs)
{
  myUserPrefsPtr = prefs;
  loadFromPrefs();
}

void FWEEditSearchOptionsBase::handleSearchTextChanged(const QString&)
{
  handleOptionsChanged();
}

void FWEEditSearchOptionsBase::handleOptionsChanged()
{
  saveToPrefs();
  emit optionsChanged();
}

FWEEditSearchResultsBase::FWEEditSearchResultsBase(QWidget* parent) : QWidget(parent)
{
}

FWEEditSearchResultsBase::~FWEEditSearchResultsBase() = default;

void FWEEditSearchResultsBase::setEditWindow(FWEEditWindow* window)
{
  myEditWindowPtr = window;
}

FWEEditWindow* FWEEditSearchResultsBase::editWindow() const
{
  return myEditWindowPtr.data();
}
