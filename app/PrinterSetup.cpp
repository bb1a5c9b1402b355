/*
 * Copies the settings the printer code uses into a struct of its own, field by field. A new
 * printer setting therefore needs a line here, or it keeps its default in PrinterSettings.
 */
#include "app/PrinterSetup.h"

PrinterSettings MakePrinterSettings(const Settings& s)
{
    PrinterSettings p;
    p.m_sPortName = s.m_sPortName;
    p.m_iSerialSpeed = s.m_iSerialSpeed;
    p.ValidateConnection = s.ValidateConnection;
    p.ReceivingBufferSize = s.ReceivingBufferSize;
    p.ReceivingBufferBytes = s.ReceivingBufferBytes;
    p.FileLogginEnabled = s.FileLogginEnabled;
    p.ClearLogfilesWhenPrintStarts = s.ClearLogfilesWhenPrintStarts;
    p.TempReadingEnabled = s.TempReadingEnabled;
    p.TempUpdateSpeed = s.TempUpdateSpeed;
    p.KeepLines = s.KeepLines;
    p.MinPrintSpeedXY = s.MinPrintSpeedXY;
    p.MaxPrintSpeedXY = s.MaxPrintSpeedXY;
    p.MinPrintSpeedZ = s.MinPrintSpeedZ;
    p.MaxPrintSpeedZ = s.MaxPrintSpeedZ;
    p.Use3DGcode = s.Use3DGcode;
    // Stops the build if the two button counts differ, before the lists are assigned.
    static_assert(PrinterSettings::CustomButtonCount == Settings::CustomButtonCount, "one list of custom buttons");
    p.CustomButtonTexts = s.CustomButtonTexts;
    return p;
}
