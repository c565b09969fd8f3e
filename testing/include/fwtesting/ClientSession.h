#ifndef FWTESTING_CLIENTSESSION_H
#define FWTESTING_CLIENTSESSION_H

// A client of the core library logged in to the robot-server fixture, the
// way most network tests begin and end.

class KxClientBase;

namespace fwtest
{
class RobotServer;

/// Starts the server, logs the client in with the server's login settings
/// and runs the client's cycle on its own thread; false when any step fails.
bool startSession(RobotServer &server, KxClientBase &client);
/// Stops the client's cycle, disconnects it and stops the server.
void endSession(RobotServer &server, KxClientBase &client);
} // namespace fwtest

#endif
