/*
 * Builds the lights as plain data, without calling OpenGL: InitialLights starts each record from
 * DefaultLight, then overrides its ambient, diffuse, specular, position and switch.
 */
#include "ui/view/Lights.h"

LightRecord DefaultLight(int number)
{
    LightRecord light;
    light.number = number;
    if (number == 0)
        for (int i = 0; i < 3; ++i)
            light.diffuse[i] = light.specular[i] = 1;
    return light;
}

Lights InitialLights(const std::array<bool, kLightCount>& on)
{
    static const float positions[kLightCount][4] = {
        {-100, 100, 200, 0}, {100, 100, 200, 0}, {100, -100, 200, 0}, {100, -100, 200, 0}};
    Lights lights;
    for (int i = 0; i < kLightCount; ++i) {
        LightRecord& light = lights[i];
        light = DefaultLight(i);
        for (int k = 0; k < 3; ++k) {
            light.ambient[k] = 0.2f;
            // This also whitens lights 1 to 3, which DefaultLight leaves with black diffuse and
            // specular.
            light.diffuse[k] = light.specular[k] = 1;
        }
        for (int k = 0; k < 4; ++k)
            light.position[k] = positions[i][k];
        light.enabled = on[i];
    }
    return lights;
}
