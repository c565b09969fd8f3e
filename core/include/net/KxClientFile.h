#ifndef KXCLIENTFILE_H
#define KXCLIENTFILE_H

// What the robot file clients (get, put and delete) share with their users.

namespace KxClientFile
{
/// Time without a reply after which a transfer gives up.
const int DEFAULT_TIMEOUT_MSEC = 31000;
} // namespace KxClientFile

#endif
