#include "render/presentation.h"

// The backdrop, help, ending and farewell pictures and the 3D quad batch
// come with their screens; the shell already calls them in frame order.
namespace zmx {
int32_t QuadCount;
int32_t QuadCapacity;
void AddPictureQuads(int, int, int, int) {}
void FlushQuadBatch() {}
void DimScreen(Surface&) {}
}  // namespace zmx
