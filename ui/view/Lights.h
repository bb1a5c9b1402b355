#pragma once
#include <array>

// One of the view's four lights, in the order its values are sent to OpenGL.
// `number` counts from the first OpenGL light; the GL half adds GL_LIGHT0.
struct LightRecord {
    int number = 0;
    float ambient[4] = {0, 0, 0, 1};
    float diffuse[4] = {0, 0, 0, 1};
    float specular[4] = {0, 0, 0, 1};
    float position[4] = {0, 1, 0, 0};
    float spotDirection[3] = {0, 0, -1};
    float spotExponent = 0;
    float spotCutoff = 180;  // kept, never sent
    float constantAttenuation = 1;
    float linearAttenuation = 0;
    float quadraticAttenuation = 0;
    bool enabled = false;
};

constexpr int kLightCount = 4;
using Lights = std::array<LightRecord, kLightCount>;

// The defaults of light `number`: OpenGL's own, white for the first light.
LightRecord DefaultLight(int number);

// The lights as every (re)initialisation of the view sets them: grey ambient,
// white diffuse and specular, all four directional and fixed to the camera
// (lights 2 and 3 share a position), each on as `on` says. The window passes
// what its "Enable light" buttons show; without buttons lights 0 and 3 are on.
Lights InitialLights(const std::array<bool, kLightCount>& on = {true, false, false, true});
