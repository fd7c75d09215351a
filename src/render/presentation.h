#pragma once
// Drawing of the backdrop, the help, ending and farewell screens, and the
// quad batch of the 3D presentation.
#include <cstdint>
#include <vector>

#include "platform/quad_renderer.h"

namespace zmx {

class Surface;

// One textured quad of the batch.
struct Quad {
  int32_t sheet = 0;    // index into TextureSheets (the picture's index)
  int32_t texture = 0;  // index into that sheet's Textures
  QuadVertex vertices[4];  // top-left, top-right, bottom-left, bottom-right
  int32_t smooth = 0;   // 0 point sampling when magnified, 1 linear
};

// The quads of the frame being drawn: the first QuadCount records of
// QuadBatch. The array grows one record at a time and never shrinks;
// QuadCapacity is its size.
extern std::vector<Quad> QuadBatch;
extern int32_t QuadCount;
extern int32_t QuadCapacity;

void DrawBackdrop(Surface& layer);
void DrawEnding(Surface& target);
void DrawFarewell(Surface& target);
// Appends the quads of one frame of picture `pictureIndex` (its number in
// the form's picture collection) with its top-left corner at (x, y).
void AddPictureQuads(int pictureIndex, int frame, int x, int y);
// Texture 0 of a sheet stretched over the whole screen, filtered.
void AddScreenQuad(int sheet);
// The stage's floor tile repeated 10 x 8 times from (16, 20).
void AddBackdropQuad();
// Renders the batch in one scene onto the back buffer (3D presentation).
// Only the part of the picture that can differ from the last scene is
// drawn anew: where the back buffer began otherwise or the quads differ.
void FlushQuadBatch();
// Forgets the last scene, so that the next one is drawn whole.
void ForgetLastScene();
// The grid overlay behind dialogs: "setka" blitted 10 x 8 times, or one
// screen quad of "setka_3d" in the 3D presentation.
void DimScreen(Surface& target);

}  // namespace zmx
