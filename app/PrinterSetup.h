#pragma once
#include "printer/PrinterSettings.h"
#include "process/Settings.h"

// The printer's share of the settings.
PrinterSettings MakePrinterSettings(const Settings& settings);
