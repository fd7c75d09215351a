#pragma once
// The main menu's frames come again and again: between two steps of the
// flags' animation nothing on the menu changes. A frame is known to be the
// same as the one shown last when everything the menu's drawing reads is
// as it was then; the frame loop then shows the back buffer once more
// instead of drawing it anew.

namespace zmx {

class TSpriteEngine;

// True when the main menu's frame due now would be the same picture as the
// frame shown last, which the back buffer still holds. False outside the
// main menu, while the frame rate is shown, while a full redraw is asked
// for, while a controller's notice is over the menu (`noticeShown`) and
// after ForgetShownMenuFrame; the frame then drawn becomes the one that
// later frames are compared with (so the first frame after a notice went is
// drawn afresh too).
bool MenuFrameUnchanged(const TSpriteEngine& sprites, bool noticeShown);

// Forgets the frame shown last, so that the next one is drawn (the back
// buffer was made anew, or another game starts).
void ForgetShownMenuFrame();

}  // namespace zmx
