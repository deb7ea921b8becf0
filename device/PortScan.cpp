/*
 * Decides after a failed port query whether the scan goes on, asking the last answering port again
 * when the failure alone does not settle it.
 */
#include "PortScan.h"

#include "SwitchClient.h"

namespace device {

ScanVerdict AfterPortFailure(CSwitchClient& client, SwitchError failure, int lastAnswered)
{
    ScanVerdict verdict;
    if (!LoginLost(failure))
        return verdict;
    verdict.ending = failure;
    if (lastAnswered == 0 || !SwitchNotReached(failure)) {
        verdict.ends = true;
        return verdict;
    }
    verdict.askedAgain = true;
    status::PORT_STATUS sign{};
    // A second failure that keeps the login does not end the scan.
    if (!client.GetPortState(lastAnswered, sign) && LoginLost(client.LastError())) {
        verdict.ends = true;
        verdict.ending = client.LastError();
    }
    return verdict;
}

}  // namespace device
