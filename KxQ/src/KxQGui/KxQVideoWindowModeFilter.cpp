#include "KxQGui/KxQVideoWindowModeFilter.h"

#include "KxQCore/KxQEnv.h"
#include "KxQCore/KxQGlobal.h"
#include "KxQCore/KxQKeyboardUserPrefs.h"
#include "KxQGui/KxQVideoWindow.h"

#include <QBitmap>
#include <QDir>
#include <QKeyEvent>
#include <QPixmap>

namespace
{
const char *UNIT = "KxQGui/KxQVideoWindowModeFilter";
} // namespace

KxQVideoWindowModeFilter::KxQVideoWindowModeFilter(KxQVideoWindow *videoWindow)
    : QObject(nullptr), myVideoWindowPtr(videoWindow), myModeKey(Qt::Key_Control),
      myNormalCursor(Qt::ArrowCursor), myIsForcedOn(false)
{
  const QDir folder(KxQEnv::getIt()->iconPath());
  QPixmap picture(folder.filePath(QStringLiteral("cursors/camera_point_cursor.bmp")));
  const QBitmap mask(folder.filePath(QStringLiteral("cursors/camera_point_cursor_mask.bmp")));
  if (!picture.isNull() && !mask.isNull() && mask.size() == picture.size())
    picture.setMask(mask);
  myPointCursor = picture.isNull() ? QCursor(Qt::CrossCursor) : QCursor(picture, 3, 6);
  KxQKeyboardUserPrefs *prefs = KxQEnv::getIt()->keyboardPrefs();
  if (KXQ_ASSERT_TEXT(prefs != nullptr, "keyboardPrefs != NULL", UNIT))
    connect(prefs, SIGNAL(prefsChanged()), this, SLOT(handleKeyboardPrefsChanged()));
}

KxQVideoWindowModeFilter::~KxQVideoWindowModeFilter() = default;

void KxQVideoWindowModeFilter::handleKeyboardPrefsChanged()
{
  KXQ_ASSERT_TEXT(KxQEnv::getIt()->keyboardPrefs() != nullptr, "keyboardPrefs != NULL", UNIT);
}

void KxQVideoWindowModeFilter::setPointCursorOn(bool isOn)
{
  KxQVideoWindow *w = myVideoWindowPtr.data();
  if (!KXQ_ASSERT_TEXT(w != nullptr, "myVideoWindowPtr", UNIT))
    return;
  myIsForcedOn = isOn;
  w->setCursor(isOn ? myPointCursor : myNormalCursor);
}

bool KxQVideoWindowModeFilter::eventFilter(QObject *watched, QEvent *event)
{
  if (!KXQ_ASSERT_TEXT(event != nullptr, "evt != NULL", UNIT))
    return false;
  KxQVideoWindow *w = myVideoWindowPtr.data();
  if (w == nullptr || watched != w || myIsForcedOn)
    return false;
  const bool isPress = event->type() == QEvent::KeyPress;
  if (!isPress && event->type() != QEvent::KeyRelease)
    return false;
  QKeyEvent *key = dynamic_cast<QKeyEvent *>(event);
  if (!KXQ_ASSERT_TEXT(key != nullptr, "keyEvt != NULL", UNIT) || key->isAutoRepeat())
    return false;
  if (key->key() == myModeKey)
  {
    // The Ctrl key itself reports Ctrl as held on its press.
    const Qt::KeyboardModifiers others = key->modifiers() & ~Qt::ControlModifier;
    w->setCursor(isPress && others == Qt::NoModifier ? myPointCursor : myNormalCursor);
    return false;
  }
  if (isPress && (key->key() == KxQKeyboardUserPrefs::modifierKey(Qt::AltModifier) ||
                  key->key() == KxQKeyboardUserPrefs::modifierKey(Qt::MetaModifier) ||
                  key->key() == KxQKeyboardUserPrefs::modifierKey(Qt::ShiftModifier)))
    w->setCursor(myNormalCursor);
  return false;
}
