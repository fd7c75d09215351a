#include "flow/screens.h"


// Screen logic and drawing that the stage flow, menus, passwords and the
// control set-up fill in. The shell calls each at its place in the tick.
namespace zmx {
}  // namespace zmx
