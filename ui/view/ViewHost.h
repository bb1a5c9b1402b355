#pragma once
#include <string>

// What the 3D view reads from and shows in the window around it. The main
// window implements it; without one the view uses the defaults.
class ViewHost {
public:
    virtual ~ViewHost() = default;
    // The state of the "Enable light n" button (n 0 to 3).
    virtual bool LightButtonOn(int n) const { return n == 0 || n == 3; }
    // Called once when the host is attached: the tree's callback goes in
    // here, so the tree works before the view was ever drawn.
    virtual void InstallTreeCallback() {}
    // The path-length estimate of the drawn range, "Length: ... Hour.", each
    // time the program or its draw range changes.
    virtual void ShowLengthText(const std::string& /*text*/) {}
};
