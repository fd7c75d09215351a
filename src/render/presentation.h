#pragma once
// Drawing of the backdrop, the help, ending and farewell screens, and the
// quad batch of the 3D presentation.
#include <cstdint>

namespace zmx {

class Surface;

extern int32_t QuadCount;
extern int32_t QuadCapacity;

void DrawBackdrop(Surface& layer);
void DrawEnding(Surface& target);
void DrawFarewell(Surface& target);
// Appends the quads of one frame of picture `pictureIndex` (its number in
// the form's picture collection) with its top-left corner at (x, y).
void AddPictureQuads(int pictureIndex, int frame, int x, int y);
void FlushQuadBatch();
void DimScreen(Surface& target);

}  // namespace zmx
