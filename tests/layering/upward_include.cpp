// Compiled as part of the process folder's library: the switch sits above
// it, so its sequencer's header must not be found. The build of this file
// is expected to fail; the test reads why.
#include "process_utils.h"
#include "switch_sequencer.h"

int LayeringProbe()
{
    return IsProcessRunning(nullptr);
}
