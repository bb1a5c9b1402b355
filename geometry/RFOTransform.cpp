#include <cmath>
#include <string>

#include "common/Diagnostics.h"
#include "common/NumberFormat.h"
#include "geometry/RFO.h"
#include "xml/XmlElement.h"

namespace {

// 'm' followed by the row and the column digit: "m12".
std::string ElementKey(int row, int column)
{
    return std::string("m") + static_cast<char>('0' + row) + static_cast<char>('0' + column);
}

}  // namespace

bool RFO_Transform3D::Read(const XmlElement& element, std::string& error)
{
    DiagWrite("RFO_Transform3D::Read");
    const auto& rows = element.Children();
    DiagPrintf("Root element has %u children.\r\n", static_cast<unsigned>(rows.size()));
    for (size_t i = 0; i < rows.size() && i < 4; ++i) {
        XmlElement& row = *rows[i];
        if (row.GetName() != "row") {
            error = "Malformed xml:Transform3D children not named \"row\" ";
            return false;
        }
        // Row i of the file holds elements 4i to 4i + 3 in storage order; an
        // element whose attribute is missing keeps its value.
        for (int j = 0; j < 4; ++j)
            if (const XmlAttribute* a = row.FindAttribute(ElementKey(static_cast<int>(i), j))) {
                const float value = a->GetFloat();
                // A model placed at NaN or infinity has no place at all.
                if (!std::isfinite(value)) {
                    error = "Transform3D entry " + ElementKey(static_cast<int>(i), j) + " is " +
                            (std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf") + ", not a finite number";
                    return false;
                }
                transform.m[4 * i + j] = value;
            }
    }
    return true;
}

void RFO_Transform3D::Write(XmlElement& parent) const
{
    XmlElement* element = parent.FindElement("transform3D");
    for (int i = 0; i < 4; ++i) {
        XmlElement* row = element->AddElement("row");
        for (int j = 0; j < 4; ++j) row->AddAttribute(ElementKey(i, j), FormatFloat(transform.m[4 * i + j]));
    }
}
