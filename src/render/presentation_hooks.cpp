#include "render/presentation.h"

// The backdrop, help, ending and farewell pictures and the 3D quad batch
// come with their screens; the shell already calls them in frame order.
namespace zmx {
int32_t QuadCount;
int32_t QuadCapacity;
void DrawBackdrop(Surface&) {}
void PrepareHelp() {}
void DrawHelp(Surface&) {}
void DrawEnding(Surface&) {}
void DrawFarewell(Surface&) {}
void FlushQuadBatch() {}
void DimScreen(Surface&) {}
}  // namespace zmx
