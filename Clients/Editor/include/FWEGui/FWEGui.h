#ifndef FWEGUI_H
#define FWEGUI_H

#include <QString>
#include <QStringList>

class QWidget;

/// File dialogs with the application's older argument order in front of the
/// platform's. Each gives what the dialog gives: the chosen path(s), or an
/// empty result when the user cancels. The name argument is not used.
namespace FWEGui
{
QString getOpenFileName(const QString& startFolder, const QString& filter, QWidget* parent,
                        const char* name, const QString& caption, QString* selectedFilter,
                        bool isResolveSymlinks);
/// Note: the filter comes before the start folder here.
QStringList getOpenFileNames(const QString& filter, const QString& startFolder, QWidget* parent,
                             const char* name, const QString& caption, QString* selectedFilter,
                             bool isResolveSymlinks);
QString getSaveFileName(const QString& startFolder, const QString& filter, QWidget* parent,
                        const char* name, const QString& caption, QString* selectedFilter,
                        bool isResolveSymlinks);

/// The system beep of the task windows; counted, so that tests see it.
void beep();
/// How many times beep ran in this process.
int beepCount();
} // namespace FWEGui

#endif // FWEGUI_H
