// Whether the user's country takes metric paper sizes (A4) or Letter: decides
// the metric defaults of new settings records and of the printer-wide data.
#pragma once

// True (metric) unless the country code of the user's locale is 1 or 2, 50 to
// 59 except 55, or 500 to 599; a code that is not a positive number is metric
// too. A locale that cannot be read gives Letter (false).
bool IsMetricLocale();
