/*
 * Multiplies seconds by the row rate: 1.5 s is row 51.2.
 */
#include "show_clock.h"

double timeToRow(double seconds) {
    return seconds * showclock::rowsPerSecond;
}
