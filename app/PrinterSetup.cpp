/*
 * Builds the printer's settings directly from the whole process settings.
 */
#include "app/PrinterSetup.h"

PrinterSettings MakePrinterSettings(const Settings& s)
{
    return PrinterSettings(s);
}
