#pragma once

// Reads one number the way strtof does (optional sign, digits with an optional
// point, optional exponent; also inf and nan), starting at p and stopping at
// end. On success p moves past the number. The common short forms that STL
// exporters write take an exact fast path; everything else goes to the
// library's correctly rounded conversion, so the result always equals strtof's.
bool ParseDecimalFloat(const char*& p, const char* end, float& out);
