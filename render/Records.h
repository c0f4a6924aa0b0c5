// Inside the render folder: the renderer's own records, which its files share. Other folders read
// them through graphicsState and textureState.
#pragma once

#include "render/Render.h"

namespace brelt {

extern GraphicsRecord graphics;
extern TextureRecord textures;

// Frees what is made for the picture's and the scene's sizes (the scene target, the image between
// two passes, the blur's, the frame's, the aiming mark), to be made again for new ones.
void releaseSizedTargets();

} // namespace brelt
