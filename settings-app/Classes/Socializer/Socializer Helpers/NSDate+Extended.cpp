/*
 * Subtracts one date from another; an earlier receiver gives a negative result.
 */
#include "NSDate+Extended.h"

double secondsAfterDate(double receiver, double date) { return receiver - date; }
