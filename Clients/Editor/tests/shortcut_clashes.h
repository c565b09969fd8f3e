#ifndef FWE_SHORTCUT_CLASHES_H
#define FWE_SHORTCUT_CLASHES_H

// Keys that two things of a window answer at once. Qt keeps one map of
// shortcuts: actions' keys, QShortcut objects, and the mnemonics that menu
// bars, buttons, buddy labels, tab bars and group boxes grab. When a key
// press finds two live entries, an action or a QShortcut among them is told
// the key is ambiguous and does nothing ("Ambiguous shortcut overload").
// This walks every entry of the application's widgets and decides, as Qt's
// own matcher does, which of them a key reaches with a given widget holding
// the focus. Two mnemonics alone are no fault: Qt moves between them.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QShortcut>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

#include <vector>

namespace fwetest
{
/// One entry of the shortcut map.
struct ShortcutEntry
{
  QKeySequence key;
  Qt::ShortcutContext context = Qt::WindowShortcut;
  QPointer<QAction> action;     ///< an action's key
  QPointer<QShortcut> shortcut; ///< a QShortcut
  QPointer<QWidget> widget;     ///< a grabbed mnemonic's owner
  QString label;                ///< what a reader of the report is told

  /// Whether the entry does nothing on an ambiguous key (rather than
  /// cycling, as mnemonics do).
  bool isCommand() const { return !action.isNull() || !shortcut.isNull(); }
};

/// Whether a widget's shortcut with that context is reached while the
/// active window is active and focus holds the focus (Qt's rule: visible and
/// enabled; in an MDI sub-window only while the focus is inside it).
inline bool isContextLive(Qt::ShortcutContext context, QWidget *w, QWidget *active, QWidget *focus)
{
  if (w == nullptr || !w->isVisible() || !w->isEnabled())
    return false;
  switch (context)
  {
  case Qt::ApplicationShortcut:
    return true;
  case Qt::WidgetShortcut:
    return w == focus;
  case Qt::WidgetWithChildrenShortcut:
  {
    QWidget *f = focus;
    while (f != nullptr && f != w &&
           (f->windowType() == Qt::Widget || f->windowType() == Qt::Popup ||
            f->windowType() == Qt::SubWindow))
      f = f->parentWidget();
    return f == w;
  }
  case Qt::WindowShortcut:
    break;
  }
  QWidget *sub = w;
  while (sub != nullptr && sub->windowType() != Qt::SubWindow && !sub->isWindow())
    sub = sub->parentWidget();
  if (sub != nullptr && sub->windowType() == Qt::SubWindow)
  {
    for (QWidget *f = focus; f != nullptr; f = f->parentWidget())
      if (f == sub)
        return true;
    return false;
  }
  return w->window() == active;
}

/// An action's key is live through any of its widgets; an action in a menu
/// counts where the menu's own entry is.
inline bool isActionLive(QAction *action, Qt::ShortcutContext context, QWidget *active,
                         QWidget *focus, int depth = 0)
{
  if (depth > 8)
    return false;
  for (QWidget *w : action->associatedWidgets())
  {
    if (auto *menu = qobject_cast<QMenu *>(w))
    {
      if (menu->menuAction() != action &&
          isActionLive(menu->menuAction(), context, active, focus, depth + 1))
        return true;
    }
    else if (isContextLive(context, w, active, focus))
      return true;
  }
  return false;
}

inline bool isEntryLive(const ShortcutEntry &e, QWidget *active, QWidget *focus)
{
  if (!e.action.isNull())
    return e.action->isEnabled() && e.action->isVisible() &&
           isActionLive(e.action, e.context, active, focus);
  if (!e.shortcut.isNull())
    return e.shortcut->isEnabled() &&
           isContextLive(e.context, e.shortcut->parentWidget(), active, focus);
  return isContextLive(e.context, e.widget, active, focus);
}

inline QString describeWidget(const QWidget *w)
{
  if (w == nullptr)
    return QStringLiteral("nothing");
  QString text = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty())
    text += QStringLiteral(" \"%1\"").arg(w->objectName());
  return text;
}

inline QString describeAction(QAction *action)
{
  QString text =
      QStringLiteral("action \"%1\"").arg(action->text().remove(QLatin1Char('&')).simplified());
  if (!action->objectName().isEmpty())
    text += QStringLiteral(" (%1)").arg(action->objectName());
  QStringList where;
  for (QWidget *w : action->associatedWidgets())
    where << describeWidget(w);
  return text + QStringLiteral(" in ") + where.join(QStringLiteral(", "));
}

/// Every entry of the map that belongs to a widget now alive.
inline std::vector<ShortcutEntry> shortcutEntries()
{
  std::vector<ShortcutEntry> entries;
  QSet<QAction *> seen;
  auto addMnemonic = [&entries](QWidget *owner, const QString &text, const QString &what)
  {
    const QKeySequence key = QKeySequence::mnemonic(text);
    if (key.isEmpty())
      return;
    ShortcutEntry e;
    e.key = key;
    e.widget = owner;
    e.label = QStringLiteral("mnemonic of %1 \"%2\" in %3")
                  .arg(what, QString(text).remove(QLatin1Char('&')), describeWidget(owner));
    entries.push_back(e);
  };
  for (QWidget *w : QApplication::allWidgets())
  {
    for (QAction *action : w->actions())
    {
      if (seen.contains(action))
        continue;
      seen.insert(action);
      for (const QKeySequence &key : action->shortcuts())
      {
        if (key.isEmpty())
          continue;
        ShortcutEntry e;
        e.key = key;
        e.context = action->shortcutContext();
        e.action = action;
        e.label = describeAction(action);
        entries.push_back(e);
      }
    }
    for (QShortcut *shortcut : w->findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly))
      if (!shortcut->key().isEmpty())
      {
        ShortcutEntry e;
        e.key = shortcut->key();
        e.context = shortcut->context();
        e.shortcut = shortcut;
        e.label = QStringLiteral("shortcut of %1").arg(describeWidget(w));
        entries.push_back(e);
      }
    if (auto *bar = qobject_cast<QMenuBar *>(w))
    {
      for (QAction *action : bar->actions())
        addMnemonic(bar, action->text(), QStringLiteral("menu"));
    }
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
    {
      if (!button->shortcut().isEmpty())
      {
        ShortcutEntry e;
        e.key = button->shortcut();
        e.widget = button;
        e.label = QStringLiteral("key of button \"%1\" (%2)")
                      .arg(button->text().remove(QLatin1Char('&')), describeWidget(button));
        entries.push_back(e);
      }
    }
    else if (auto *label = qobject_cast<QLabel *>(w))
    {
      if (label->buddy() != nullptr)
        addMnemonic(label, label->text(), QStringLiteral("label"));
    }
    else if (auto *box = qobject_cast<QGroupBox *>(w))
      addMnemonic(box, box->title(), QStringLiteral("group"));
    else if (auto *tabs = qobject_cast<QTabBar *>(w))
    {
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabEnabled(i) && tabs->isTabVisible(i))
          addMnemonic(tabs, tabs->tabText(i), QStringLiteral("tab"));
    }
  }
  return entries;
}

/// The widgets that may hold the focus in a window: each candidate is
/// tried, and the window itself for none of them.
inline QList<QWidget *> focusCandidates(QWidget *window)
{
  QList<QWidget *> candidates{window};
  for (QWidget *w : window->findChildren<QWidget *>())
    if (w->window() == window && w->isVisible() && w->isEnabled() &&
        w->focusPolicy() != Qt::NoFocus)
      candidates.append(w);
  return candidates;
}

/// The keys that reach two entries at once, one of them an action or a
/// QShortcut, with the focus on any widget of the window that can take it;
/// one line per key and set of entries: the key, then the entries.
inline QStringList shortcutClashes(QWidget *window)
{
  const std::vector<ShortcutEntry> entries = shortcutEntries();
  QMap<QString, QString> found;
  for (QWidget *focus : focusCandidates(window))
  {
    QMap<QString, QList<const ShortcutEntry *>> byKey;
    for (const ShortcutEntry &e : entries)
      if (isEntryLive(e, window, focus))
        byKey[e.key.toString(QKeySequence::PortableText)].append(&e);
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
    {
      if (it.value().size() < 2)
        continue;
      bool hasCommand = false;
      QStringList labels;
      for (const ShortcutEntry *e : it.value())
      {
        hasCommand = hasCommand || e->isCommand();
        labels << e->label;
      }
      if (!hasCommand)
        continue;
      labels.sort();
      const QString line = it.key() + QStringLiteral(": ") + labels.join(QStringLiteral(" | "));
      if (!found.contains(line))
        found.insert(line, describeWidget(focus));
    }
  }
  QStringList lines;
  for (auto it = found.cbegin(); it != found.cend(); ++it)
    lines << it.key() + QStringLiteral(" (focus on ") + it.value() + QStringLiteral(")");
  return lines;
}
} // namespace fwetest

#endif // FWE_SHORTCUT_CLASHES_H
