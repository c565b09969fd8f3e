#include "FWEWidgets/FWECoordEdit.h"

#include "FWECore/FWEMainWindowUserPrefs.h"
#include "FWEWidgets/FWEInchesValidator.h"
#include "FWECore/FWEMainWindowServices.h"
#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"

#include <QDoubleValidator>
#include <QIntValidator>

FWECoordEdit::FWECoordEdit(QWidget *parent, const char *name, int charWidth)
    : KxQLineEdit(parent, name, charWidth), myCoord(0), myIsEdited(false), myIsSetting(false),
      myCoordDisplay(KxQ::coordDisplay())
{
  updateValidator();
  connect(this, SIGNAL(textChanged(QString)), this, SLOT(handleTextChanged(QString)));
  // The unit lives in the main window's preferences; without a main window
  // (a box used on its own) the environment holds the same object.
  QObject *prefs = nullptr;
  if (FWEMainWindowServices *mainWindow = FWEMainWindowServices::existingIt())
    prefs = mainWindow->userPrefs();
  else
    prefs = KxQEnv::getIt()->coordDisplayPrefs();
  if (prefs != nullptr)
    connect(prefs, SIGNAL(prefsChanged()), this, SLOT(handleCoordDisplayChanged()));
}

FWECoordEdit::~FWECoordEdit() = default;

void FWECoordEdit::updateValidator()
{
  switch (KxQ::coordDisplay())
  {
  case KxQ::COORD_DISPLAY_MILLIMETERS:
    setValidator(new QIntValidator(this));
    break;
  case KxQ::COORD_DISPLAY_METERS:
    setValidator(new QDoubleValidator(this));
    break;
  case KxQ::COORD_DISPLAY_FEET_INCHES:
    setValidator(new FWEInchesValidator(this));
    break;
  default:
    // Inches: the validator of the previous mode stays.
    return;
  }
}

void FWECoordEdit::setCoord(int mm)
{
  myIsEdited = false;
  myIsSetting = true;
  myCoord = mm;
  myCoordDisplay = KxQ::coordDisplay();
  deselect();
  setText(KxQ::toCoordText(mm));
  myIsSetting = false;
}

void FWECoordEdit::handleTextChanged(const QString &)
{
  if (!myIsSetting)
    myIsEdited = true;
}

int FWECoordEdit::getCoord(bool *ok)
{
  bool localOk = false;
  bool *okFlag = ok != nullptr ? ok : &localOk;
  if (!myIsEdited)
  {
    *okFlag = true;
    return myCoord;
  }
  if (text().isEmpty())
  {
    *okFlag = false;
    return 0;
  }
  // The parser reads the current unit and only ever clears the flag.
  *okFlag = true;
  const int shownIn = myCoordDisplay;
  const int current = KxQ::coordDisplay();
  KxQ::setCoordDisplay(shownIn);
  const double mm = KxQ::fromLengthText(text(), okFlag);
  KxQ::setCoordDisplay(current);
  if (!*okFlag)
    return 0;
  myCoord = int(mm);
  myIsEdited = false;
  return myCoord;
}

void FWECoordEdit::handleCoordDisplayChanged()
{
  bool ok = false;
  getCoord(&ok);
  updateValidator();
  setCoord(myCoord);
}
