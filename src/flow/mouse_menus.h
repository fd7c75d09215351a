#pragma once
// The mouse in the menus: pointing at an item of a menu page selects it and
// the left button chooses it (a volume bar takes the volume clicked, a
// number steps up, the right button steps it down); on the control set-up
// pointing at a cell moves the cursor there and a click is Enter; a click on
// the password box enters the password. The right button elsewhere goes
// back as Esc does. Positions are pixels of the 640 x 480 picture.
namespace zmx {

// The item (from 1) of menu page `page` at pixel (x, y); 0 for none.
int MenuItemAt(int page, int x, int y);
// The control set-up's cell at (x, y): its column (1 to 4) and row (the
// who-plays row, or an action 1 to 6); false for none.
bool ControlCellAt(int x, int y, int& column, int& row);

void MenuMouseMove(int x, int y);
void MenuMouseDown(int button, int x, int y);

}  // namespace zmx
