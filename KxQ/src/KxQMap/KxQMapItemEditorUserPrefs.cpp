#include "KxQMap/KxQMapItemEditorUserPrefs.h"

#include "KxQCore/KxQGlobal.h"

namespace
{
const char *const UNIT = "KxQMap/KxQMapItemEditorUserPrefs";
} // namespace

KxQMapItemEditorUserPrefs::KxQMapItemEditorUserPrefs(KxQMapItemUserPrefs *normalPrefs,
                                                     bool isReadState, QObject *parent)
    : KxQMapItemUserPrefs(normalPrefs != nullptr ? normalPrefs->settingsGroup() : QString(),
                          isReadState, parent),
      myCurrentState(0)
{
  for (auto *&prefs : myItemPrefsArray)
  {
    prefs = new KxQMapItemUserPrefs(QString(), false, this);
    if (normalPrefs != nullptr)
      prefs->setPrefs(normalPrefs);
  }
}

KxQMapItemEditorUserPrefs::~KxQMapItemEditorUserPrefs() = default;

KxQMapItemUserPrefs *KxQMapItemEditorUserPrefs::current()
{
  KxQMapItemUserPrefs *prefs = myItemPrefsArray[myCurrentState];
  KXQ_ASSERT_TEXT(prefs != nullptr, "myItemPrefsArray[myCurrentState] != NULL", UNIT);
  return prefs;
}

bool KxQMapItemEditorUserPrefs::setPrefs(const KxQUserPrefs *other)
{
  const auto *editor = qobject_cast<const KxQMapItemEditorUserPrefs *>(other);
  if (editor == nullptr)
    return false;
  for (int i = 0; i < STATE_COUNT; ++i)
    if (myItemPrefsArray[i] != nullptr && editor->myItemPrefsArray[i] != nullptr)
      myItemPrefsArray[i]->setPrefs(editor->myItemPrefsArray[i]);
  emit prefsChanged();
  return true;
}

KxQUserPrefs *KxQMapItemEditorUserPrefs::clone()
{
  KxQMapItemUserPrefs *normal = myItemPrefsArray[0];
  if (!KXQ_ASSERT_TEXT(normal != nullptr, "normalPrefs != NULL", UNIT))
    return nullptr;
  auto *copy = new KxQMapItemEditorUserPrefs(normal, false);
  copy->setPrefs(this);
  return copy;
}

KxQUserPrefs *KxQMapItemEditorUserPrefs::createDefault()
{
  KxQMapItemUserPrefs *normal = myItemPrefsArray[0];
  if (!KXQ_ASSERT_TEXT(normal != nullptr, "normalPrefs != NULL", UNIT))
    return nullptr;
  return new KxQMapItemEditorUserPrefs(normal, false);
}

QString KxQMapItemEditorUserPrefs::settingsGroup()
{
  return QString();
}

void KxQMapItemEditorUserPrefs::doSaveState(QSettings *) {}

void KxQMapItemEditorUserPrefs::doReadState(QSettings *) {}

QColor KxQMapItemEditorUserPrefs::color(int colorId)
{
  KxQMapItemUserPrefs *prefs = current();
  return prefs != nullptr ? prefs->color(colorId) : QColor(Qt::black);
}

int KxQMapItemEditorUserPrefs::brushStyle()
{
  KxQMapItemUserPrefs *prefs = current();
  return prefs != nullptr ? prefs->brushStyle() : int(Qt::SolidPattern);
}

int KxQMapItemEditorUserPrefs::penStyle()
{
  KxQMapItemUserPrefs *prefs = current();
  return prefs != nullptr ? prefs->penStyle() : int(Qt::SolidLine);
}

int KxQMapItemEditorUserPrefs::dimension()
{
  KxQMapItemUserPrefs *prefs = current();
  return prefs != nullptr ? prefs->dimension() : 0;
}

int KxQMapItemEditorUserPrefs::currentState()
{
  return myCurrentState;
}

void KxQMapItemEditorUserPrefs::setCurrentState(int state)
{
  if (state < 0 || state >= STATE_COUNT)
    return;
  myCurrentState = state;
  emit prefsChanged();
}

KxQMapItemUserPrefs *KxQMapItemEditorUserPrefs::itemPrefs(int state)
{
  return state >= 0 && state < STATE_COUNT ? myItemPrefsArray[state] : nullptr;
}

void KxQMapItemEditorUserPrefs::setColor(int colorId, QColor color)
{
  if (KxQMapItemUserPrefs *prefs = current())
    prefs->setColor(colorId, color);
}

void KxQMapItemEditorUserPrefs::setBrushStyle(Qt::BrushStyle brush)
{
  if (KxQMapItemUserPrefs *prefs = current())
    prefs->setBrushStyle(brush);
}

void KxQMapItemEditorUserPrefs::setPenStyle(Qt::PenStyle pen)
{
  if (KxQMapItemUserPrefs *prefs = current())
    prefs->setPenStyle(pen);
}

void KxQMapItemEditorUserPrefs::setDimension(int dim)
{
  if (KxQMapItemUserPrefs *prefs = current())
    prefs->setDimension(dim);
}
