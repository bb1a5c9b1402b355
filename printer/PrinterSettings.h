#pragma once
#include <array>
#include <string>

// The settings the printer connection and the print controls use, named like
// their keys in the settings file. A plain value: the application makes it
// from its settings and hands a fresh copy to the connection whenever they
// change, so the printer library needs nothing of the slicing side.
struct PrinterSettings {
    static constexpr int CustomButtonCount = 20;

    std::string m_sPortName;
    int m_iSerialSpeed = 19200;
    bool ValidateConnection = true;
    // Lines and bytes the firmware may hold unanswered; whichever is reached first.
    int ReceivingBufferSize = 4;
    int ReceivingBufferBytes = 63;
    bool FileLogginEnabled = true;
    bool ClearLogfilesWhenPrintStarts = true;
    bool TempReadingEnabled = true;
    float TempUpdateSpeed = 3.0f;  // seconds between temperature polls with a window
    int KeepLines = 1000;

    float MinPrintSpeedXY = 2300.0f;
    float MaxPrintSpeedXY = 2300.0f;
    float MinPrintSpeedZ = 70.0f;
    float MaxPrintSpeedZ = 70.0f;
    bool Use3DGcode = false;
    std::array<std::string, CustomButtonCount> CustomButtonTexts;
};
