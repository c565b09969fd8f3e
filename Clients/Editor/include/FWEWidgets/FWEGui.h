#ifndef FWEGUI_H
#define FWEGUI_H

#include <QString>
#include <QStringList>

class QWidget;

/// The application's own file dialogs (never the platform's), with the
/// application's older argument order. Each dialog carries the given object
/// name; each gives the chosen path(s), or an empty (null) result when the
/// user cancels.
namespace FWEGui
{
QString getOpenFileName(const QString &startFolder, const QString &filter, QWidget *parent,
                        const char *name, const QString &caption, QString *selectedFilter,
                        bool isResolveSymlinks);
/// Note: the filter comes before the start folder here.
QStringList getOpenFileNames(const QString &filter, const QString &startFolder, QWidget *parent,
                             const char *name, const QString &caption, QString *selectedFilter,
                             bool isResolveSymlinks);
/// Asks nothing about a file that exists: the caller does, for the name it
/// will actually write.
QString getSaveFileName(const QString &startFolder, const QString &filter, QWidget *parent,
                        const char *name, const QString &caption, QString *selectedFilter,
                        bool isResolveSymlinks);

/// The system beep of the task windows; counted, so that tests see it.
void beep();
/// How many times beep ran in this process.
int beepCount();
} // namespace FWEGui

#endif // FWEGUI_H
