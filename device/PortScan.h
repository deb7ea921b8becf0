// What a scan of several ports does after one port's query failed, for every
// program that scans (the port monitor, the agent): go on with the next port,
// or end the scan and the login.
#pragma once

#include "SwitchError.h"

namespace device {

class CSwitchClient;

struct ScanVerdict {
    bool ends = false;        // the scan ends here, and the login with it
    bool askedAgain = false;  // the port that answered last was asked once more
    SwitchError ending;       // the failure that ends it
};

// A failure that keeps the login (LoginLost) lets the scan go on. One that
// loses it ends the scan, except a connect failure (2) or a time-out (3) after
// another port of the same scan answered (`lastAnswered`, 0 when none did):
// that may be the port's own trouble or the switch gone in the middle of the
// scan. The port that answered last is then asked once more (its answer is
// only that sign, never a sample), and the scan ends only when that fails
// too. So a switch that is gone costs one or two time-outs, not one per port.
// `failure` is taken as a copy: the client's LastError() changes when the
// port is asked again.
ScanVerdict AfterPortFailure(CSwitchClient& client, SwitchError failure, int lastAnswered);

}  // namespace device
