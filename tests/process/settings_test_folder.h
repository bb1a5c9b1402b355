#pragma once
#include <string>

#include "../xml/XmlTestFiles.h"

// A private scratch folder per settings test, removed afterwards.
class SettingsFolder : public XmlScratchFolder {
protected:
    // A settings file holding one ProcessController element with these attributes.
    static std::string SettingsText(const std::string& attributes)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<root>\r\n"
               "\t<ProcessController " + attributes + "/>\r\n</root>\r\n";
    }
};
