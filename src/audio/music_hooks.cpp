#include "audio/music.h"

// The module player and the mixer are not part of the build yet; the shell
// already calls them at the points where music is loaded and rendered.
namespace zmx {
void LoadModule() {}
void RenderMusic() {}
}  // namespace zmx
