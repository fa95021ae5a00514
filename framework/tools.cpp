/*
 * Scales seconds linearly, so 60 seconds of music are 2048 rows.
 */
#include "tools.h"

double timeToRow(double seconds) {
    return seconds * rowsPerSecond;
}
