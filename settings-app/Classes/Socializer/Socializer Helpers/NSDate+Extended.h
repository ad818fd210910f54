#pragma once
// Date arithmetic the social library uses. Dates are seconds since 1970.

// receiver - date, in seconds.
double secondsAfterDate(double receiver, double date);
