#ifndef KXQSCREENSHOTSAVER_H
#define KXQSCREENSHOTSAVER_H

#include <QImage>
#include <QString>

/// Saves the screenshots a robot's server asks for. The server names the
/// file; the name is taken only as a plain file name, and the picture goes
/// into the user's own screenshot folder, never over an existing file.
class KxQScreenshotSaver
{
public:
  /// Not empty, no separator ('/' or '\\'), not "." or "..".
  static bool isPlainFileName(const QString &fileName);
  /// The user's screenshot folder (mode 0700), made when missing; empty when
  /// it cannot be made.
  static QString folder();
  /// Writes the picture under the name, or under "<base>-<n>.<suffix>" when
  /// the name is taken; the path written, or empty on failure (logged).
  /// The quality (0-100, -1 the format's default) goes to the encoder.
  static QString save(const QImage &image, const QString &fileName, int quality = -1);
};

#endif // KXQSCREENSHOTSAVER_H
