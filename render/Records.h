// Inside the render folder: the renderer's own records, which its files share. Other folders read
// them through graphicsState and textureState.
#pragma once

#include "render/Render.h"

namespace brelt {

extern GraphicsRecord graphics;
extern TextureRecord textures;

} // namespace brelt
