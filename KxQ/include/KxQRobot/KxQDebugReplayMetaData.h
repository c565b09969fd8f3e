#ifndef KXQDEBUGREPLAYMETADATA_H
#define KXQDEBUGREPLAYMETADATA_H

#include <QString>

/// What a debug replay's packet says about the recording.
struct KxQDebugReplayMetaData
{
  /// Length of the replay in seconds.
  int duration = 0;
  /// When the recording started, in seconds since 1970.
  uint startTime = 0;
  /// A further value of the packet, kept as received.
  int number = 0;
  /// The source robot server's version.
  QString text1;
  QString text2;
  QString text3;
  /// The source's IP address.
  QString text4;
  QString text5;
  /// The replay file's name.
  QString text6;
};

#endif // KXQDEBUGREPLAYMETADATA_H
