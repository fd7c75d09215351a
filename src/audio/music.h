#pragma once
// Music entry points the shell calls.
namespace zmx {
void LoadModule();
void RenderMusic();
}  // namespace zmx
